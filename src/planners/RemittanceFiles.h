#pragma once

#include "db/Value.h"
#include "formats/RecordLayout.h"
#include "formats/WholeFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Dataset;
class Query;
class Session;
}
namespace platform {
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

// Fields of the planners' record layouts, by the kinds their files know.
namespace campo {
// Kind A: trimmed, blanks appended, cut to the width; with extra transforms such as Normalize.
platform::RecordField alfa(const char* column, int width, unsigned transforms = platform::RecordField::None);
// Kind N: trimmed, zeros prepended, cut to the width (a longer number loses its right end).
platform::RecordField numerico(const char* column, int width);
platform::RecordField brancos(int width);
platform::RecordField zeros(int width);
platform::RecordField literal(const char* text);
// Blanks before (direita) or after (esquerda) the text as it is, cut to the width.
platform::RecordField direita(const char* column, int width);
platform::RecordField esquerda(const char* column, int width);
// The text as it is.
platform::RecordField livre(const char* column);
} // namespace campo

// The rows of a dataset as texts of textoCampo.
class DatasetRows : public platform::RecordRows {
public:
    explicit DatasetRows(const db::Dataset& rows) : m_rows(rows) {}
    int rowCount() const override;
    int requireColumn(const QString& name) const override;
    QString text(int row, int column) const override;

private:
    const db::Dataset& m_rows;
};

// Creates the export folder with its parents; a blank folder or one that cannot be created is an error.
void criarPastaExportacao(const QString& folder);
// folder + separator + name, without doubling a separator the folder already ends with.
QString caminhoNaPasta(const QString& folder, const QString& name);
// Whether anything has the path, a link to nothing included: no file can be given that name.
bool caminhoOcupado(const QString& path);

// A new remittance file that appears whole: written under a hidden temporary name in the export folder
// and given its name only when complete, never over an existing file. One that is not closed leaves
// nothing behind.
class RemittanceFile {
public:
    // A free path in the folder at the moment it is asked; asked again should the file find its name
    // taken when it is complete.
    using FreeName = std::function<QString()>;

    // <folder>/<base>-dd-mm-yyyy.txt with the server date, read once, and "_1", "_2", ... before ".txt"
    // while the name is taken. The folder is created when missing.
    RemittanceFile(db::Session& session, const QString& folder, const QString& baseName);
    explicit RemittanceFile(const FreeName& freeName);

    // The path the file is written for; after close(), the path it has.
    QString path() const { return m_path; }
    void write(const QByteArray& bytes) { m_file.write(bytes); }
    // Completes the file and gives it its name; errors are raised.
    void close();

    // The first free name for base in folder on the date.
    static QString nomeLivre(const QString& folder, const QString& baseName, const QDate& date);

private:
    FreeName m_freeName;
    QString m_path;
    platform::WholeFile m_file;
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

// Writes the formatter's lines into the file with the progress panel, then closes the file.
void writeLines(RemittanceFile& file, const platform::RecordFormatter& lines, RemittanceProgress& progress);

// A file of one line per row of the formatter, with the progress panel; returns the file's path.
QString writeRecordLines(const RemittanceContext& context, const QString& folder, const QString& baseName,
                         const platform::RecordFormatter& lines);

// Runs a writer: any failure while opening, naming or writing is shown as failurePrefix followed by
// its own text, cleanup runs, and the result is empty so that the caller registers nothing.
QString writeRemittance(const RemittanceContext& context, const QString& failurePrefix,
                        const std::function<QString()>& body, const std::function<void()>& cleanup);

// Closes the writer's dataset, binds CODIGO_EMPRESA when a company is given and opens it again.
void reopenWithCompany(db::Query& dataset, std::optional<double> company);

// How a writer of one file leaves the panel: as it is (more files follow), hidden, or hidden with the
// success box.
enum class RemittanceEnd { KeepPanel, HidePanel, Announce };

// A writer of one file with one record per row of its dataset: the dataset reopened (for the company
// when given) and closed again, its rows in the layout, the failure message of writeRemittance.
QString writeDatasetRemittance(const RemittanceContext& context, const QString& failurePrefix, const QString& folder,
                               const QString& baseName, const platform::RecordLayout& layout, db::Query& dataset,
                               std::optional<double> company, RemittanceEnd end);
