#pragma once

#include "db/Value.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Query;
class Session;
}
namespace platform {
class AnsiFileWriter;
class Dialogs;
class Progress;
}

// What a remittance file writer reports to: the session (server date), the dialogs and the progress panel.
struct RemittanceContext {
    db::Session& session;
    platform::Dialogs& dialogs;
    platform::Progress& progress;
};

// Fixed-width field: trimmed, then blanks appended (kind 'A') or zeros prepended (kind 'N') up to
// the width, then cut to the width when `cut` is set. A numeric text longer than its width therefore
// loses its rightmost characters.
QString FormatarCampo(const QString& text, char kind, int width, bool cut = true);

// Accented letters of the planners' list replaced by their plain letter; with removeSpecial, the
// punctuation and symbols the planners refuse are removed as well.
QString NormalizarTexto(const QString& text, bool removeSpecial);

// A column value as the host's field access renders it: whole numbers without decimals, null empty.
QString textoCampo(const db::Value& value);

// Right/left alignment of the in-memory records: filled with blanks to n, then cut to n.
QString alinharDireita(const QString& text, int width);
QString alinharEsquerda(const QString& text, int width);

// Creates the export folder with its parents; a blank folder or one that cannot be created is an error.
void criarPastaExportacao(const QString& folder);
// folder + separator + name, without doubling a separator the folder already ends with.
QString caminhoNaPasta(const QString& folder, const QString& name);

// A new remittance file: <folder>/<base>-dd-mm-yyyy.txt with the server date, "_1", "_2", ... before
// ".txt" while the name is taken, so that an existing file is never overwritten. Lines are buffered and
// written in windows-1252, each ended by CR LF.
class RemittanceFile {
public:
    RemittanceFile(db::Session& session, const QString& folder, const QString& baseName);
    // A file at exactly this path, which must not exist yet.
    explicit RemittanceFile(const QString& path);
    ~RemittanceFile();
    RemittanceFile(const RemittanceFile&) = delete;
    RemittanceFile& operator=(const RemittanceFile&) = delete;

    QString path() const { return m_path; }
    // Appends text to the current line.
    void write(const QString& text) { m_buffer += text; }
    // Ends the current line.
    void endLine();
    // Writes what is buffered and closes the file; errors are raised.
    void close();

    // The free name for base in folder on the server's current date.
    static QString nomeLivre(db::Session& session, const QString& folder, const QString& baseName);

private:
    void flushBuffer();

    QString m_path;
    std::unique_ptr<platform::AnsiFileWriter> m_writer;
    QString m_buffer;
};

// Progress of a writer over its rows: the position and a repaint at most every 100 rows or 50 ms.
class RemittanceProgress {
public:
    RemittanceProgress(platform::Progress& progress, int rows, const QString& path);
    // For a panel whose maximum and label are set already.
    explicit RemittanceProgress(platform::Progress& progress);
    void rowWritten(int written);
    // The last position, shown at once.
    void finished(int written);

private:
    platform::Progress& m_progress;
    QElapsedTimer m_sinceRefresh;
    int m_lastRefreshRow = 0;
};

// A file of one line per row, record(row) each, with the progress panel; returns the file's path.
template <class Record>
QString writeRecordLines(const RemittanceContext& context, const QString& folder, const QString& baseName, int rows,
                         const Record& record)
{
    RemittanceFile file(context.session, folder, baseName);
    RemittanceProgress progress(context.progress, rows, file.path());
    for (int row = 0; row < rows; ++row) {
        progress.rowWritten(row);
        file.write(record(row));
        file.endLine();
    }
    progress.finished(rows);
    file.close();
    return file.path();
}

// Runs a writer: any failure while opening, naming or writing is shown as failurePrefix followed by
// its own text, cleanup runs, and the result is empty so that the caller registers nothing.
QString writeRemittance(const RemittanceContext& context, const QString& failurePrefix,
                        const std::function<QString()>& body, const std::function<void()>& cleanup);

// Closes the writer's dataset, binds CODIGO_EMPRESA when a company is given and opens it again.
void reopenWithCompany(db::Query& dataset, std::optional<double> company);
