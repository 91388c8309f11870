/*
 * Turns dataset rows into text records and writes them to files in an export folder, with progress
 * and error reporting. writeDatasetRemittance shows the full path: it reopens the query, wraps it
 * in DatasetRows, and writeRecordLines creates the file, writes it in batches and closes it. The
 * campo functions build the field descriptions that the layouts consist of. A file has its final
 * path only after close(), so the path must be read after that. Failures reach the user through
 * writeRemittance, which returns an empty path.
 */
#include "planners/RemittanceFiles.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "formats/TextNormalization.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Rows formatted and written at a time: few writes, and the progress panel moves between them.
constexpr int kRowsPerWrite = 100;
// Either limit alone is enough to trigger a repaint.
constexpr int kRefreshRows = 100;
constexpr qint64 kRefreshMilliseconds = 50;

} // namespace

// Kind 'N' is numeric and anything else is treated as text. A value that overflows its field
// raises an error before it can be formatted; "valor" is just a column name to fill the
// description.
QString FormatarCampo(const QString& text, char kind, int width, bool cut)
{
    platform::RecordField shape = kind == 'N' ? campo::numerico("valor", width) : campo::alfa("valor", width);
    if (!cut)
        shape.transforms |= platform::RecordField::Uncut;
    if (shape.overflows(text))
        throw norva::Error(QStringLiteral("O valor %1 não cabe nas %2 posições do arquivo.").arg(text.trimmed()).arg(width));
    return shape.format(text);
}

QString NormalizarTexto(const QString& text, bool removeSpecial) { return platform::normalizeText(text, removeSpecial); }

// A number with no fraction is written without decimals, 12.0 as "12", while 12.5 takes the
// value's own text. The limit of 1e15 keeps the conversion to a 64-bit integer exact.
QString textoCampo(const db::Value& value)
{
    if (value.kind() == db::Value::Kind::Number) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return value.toString();
}

// With width 3, "7" becomes two blanks and "7", while "12345" becomes "123": the cut drops the
// right end even though the text is aligned right.
QString alinharDireita(const QString& text, int width)
{
    return text.rightJustified(width, u' ', true);
}

QString alinharEsquerda(const QString& text, int width)
{
    return text.leftJustified(width, u' ', true);
}

namespace campo {

using platform::RecordField;

// Trim is added to whatever transforms the caller passes, so it cannot be switched off here.
RecordField alfa(const char* column, int width, unsigned transforms)
{
    return {QString::fromLatin1(column), RecordField::Align::Left, width, RecordField::Trim | transforms, {}};
}

RecordField numerico(const char* column, int width)
{
    return {QString::fromLatin1(column), RecordField::Align::Right, width, RecordField::Trim | RecordField::ZeroFill, {}};
}

// With no column there is no value to show, so the field is pure filling; zeros works the same
// way.
RecordField brancos(int width) { return alfa("", width); }

RecordField zeros(int width) { return numerico("", width); }

RecordField literal(const char* text) { return {{}, RecordField::Align::Left, 0, RecordField::None, QString::fromLatin1(text)}; }

// No Trim here or in esquerda: blanks already in the text count towards the width.
RecordField direita(const char* column, int width)
{
    return {QString::fromLatin1(column), RecordField::Align::Right, width, RecordField::None, {}};
}

RecordField esquerda(const char* column, int width)
{
    return {QString::fromLatin1(column), RecordField::Align::Left, width, RecordField::None, {}};
}

RecordField livre(const char* column) { return {QString::fromLatin1(column), RecordField::Align::Left, 0, RecordField::None, {}}; }

} // namespace campo

int DatasetRows::rowCount() const { return m_rows.rowCount(); }

int DatasetRows::requireColumn(const QString& name) const { return m_rows.requireColumn(name); }

QString DatasetRows::text(int row, int column) const { return textoCampo(m_rows.value(row, column)); }

void criarPastaExportacao(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        throw norva::Error(QStringLiteral("A pasta de exportação não foi informada."));
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    // Reached when the path is no folder. If something else has that name, mkpath is not even
    // tried.
    if (info.exists() || !QDir().mkpath(folder))
        throw norva::Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
}

QString caminhoNaPasta(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + QDir::separator() + name;
}

// exists() follows links and is false for one whose target is gone, hence the second test.
bool caminhoOcupado(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Tries base-dd-MM-yyyy.txt, then the same with _1, _2 and so on. The name is free just at the
// moment of the test and is not reserved, which is why close() may ask again.
QString RemittanceFile::nomeLivre(const QString& folder, const QString& baseName, const QDate& date)
{
    const QString day = date.toString(QStringLiteral("dd-MM-yyyy"));
    for (int counter = 0;; ++counter) {
        const QString suffix = counter == 0 ? QString() : QStringLiteral("_%1").arg(counter);
        const QString path = caminhoNaPasta(folder, QStringLiteral("%1-%2%3.txt").arg(baseName, day, suffix));
        if (!caminhoOcupado(path))
            return path;
    }
}

namespace {

// The free names of base in the folder, which is created first when missing, on the server's date
// of now: one file keeps one date, whatever the clock does while it is written.
RemittanceFile::FreeName nomesDoDia(db::Session& session, const QString& folder, const QString& baseName)
{
    criarPastaExportacao(folder);
    const QDate date = DataHoraServidor(session).date();
    // Captured by value because the function is kept in the file object and called again after
    // this one has returned.
    return [folder, baseName, date]() { return RemittanceFile::nomeLivre(folder, baseName, date); };
}

} // namespace

RemittanceFile::RemittanceFile(db::Session& session, const QString& folder, const QString& baseName)
    : RemittanceFile(nomesDoDia(session, folder, baseName))
{
}

// The members are initialised in their declared order: the path needs m_freeName and the file
// needs the path. Reordering them in the class would break this.
RemittanceFile::RemittanceFile(const FreeName& freeName)
    : m_freeName(freeName), m_path(m_freeName()), m_file(m_path)
{
}

void RemittanceFile::close()
{
    // The name chosen at the start may have been taken meanwhile: the file takes the next free one.
    while (!m_file.placeAt(m_path))
        m_path = m_freeName();
}

// The label shows the path chosen at the start, which close() may still change.
RemittanceProgress::RemittanceProgress(platform::Progress& progress, int rows, const QString& path)
    : m_progress(progress)
{
    m_progress.setLabel(QStringLiteral("..."));
    m_progress.setMaximum(rows);
    m_progress.refresh();
    m_progress.setLabel(QStringLiteral("Gerando arquivo %1...").arg(path));
    m_progress.setPosition(0);
    m_sinceRefresh.start();
}

RemittanceProgress::RemittanceProgress(platform::Progress& progress) : m_progress(progress)
{
    // The timer must run before the first rowWritten, which reads its elapsed time.
    m_sinceRefresh.start();
}

// Skips the repaint while fewer than 100 rows and less than 50 ms have passed since the last one.
// Row 30 is thus shown if 60 ms have gone by, and row 100 in any case.
void RemittanceProgress::rowWritten(int written)
{
    if (written - m_lastRefreshRow < kRefreshRows && m_sinceRefresh.elapsed() < kRefreshMilliseconds)
        return;
    m_progress.setPosition(written);
    m_progress.refresh();
    m_lastRefreshRow = written;
    m_sinceRefresh.restart();
}

void RemittanceProgress::finished(int written)
{
    m_progress.setPosition(written);
    m_progress.refresh();
}

// For 250 rows the batches start at 0, 100 and 200, and the last ends at 250. Progress is reported
// before each batch, so it counts rows already written. Without rows the file is still closed and
// gets its name.
void writeLines(RemittanceFile& file, const platform::RecordFormatter& lines, RemittanceProgress& progress)
{
    const int rows = lines.rowCount();
    for (int first = 0; first < rows; first += kRowsPerWrite) {
        progress.rowWritten(first);
        file.write(lines.lines(first, std::min(first + kRowsPerWrite, rows)));
    }
    progress.finished(rows);
    file.close();
}

QString writeRecordLines(const RemittanceContext& context, const QString& folder, const QString& baseName,
                         const platform::RecordFormatter& lines)
{
    RemittanceFile file(context.session, folder, baseName);
    RemittanceProgress progress(context.progress, lines.rowCount(), file.path());
    writeLines(file, lines, progress);
    // Read after writeLines has closed the file, when the name is final.
    return file.path();
}

// Cleanup runs on failure alone, so a body that succeeds must release its own resources. Abort
// goes on to the caller without an error box; other exceptions end here, with cleanup done before
// the box opens.
QString writeRemittance(const RemittanceContext& context, const QString& failurePrefix,
                        const std::function<QString()>& body, const std::function<void()>& cleanup)
{
    try {
        return body();
    } catch (const norva::Abort&) {
        cleanup();
        throw;
    } catch (const std::exception& failure) {
        cleanup();
        context.dialogs.error(failurePrefix + norva::messageOf(failure));
        return {};
    }
}

// Without a company the parameter keeps whatever binding it had.
void reopenWithCompany(db::Query& dataset, std::optional<double> company)
{
    dataset.close();
    if (company)
        dataset.bind(QStringLiteral("CODIGO_EMPRESA"), *company);
    dataset.open();
}

// The rows are read from the open dataset while the lines are written, so it is closed only
// afterwards. The success box comes last, once the panel is hidden.
QString writeDatasetRemittance(const RemittanceContext& context, const QString& failurePrefix, const QString& folder,
                               const QString& baseName, const platform::RecordLayout& layout, db::Query& dataset,
                               std::optional<double> company, RemittanceEnd end)
{
    return writeRemittance(
        context, failurePrefix,
        [&]() {
            reopenWithCompany(dataset, company);
            const DatasetRows rows(dataset);
            const QString path = writeRecordLines(context, folder, baseName, platform::RecordFormatter(layout, rows));
            dataset.close();
            if (end != RemittanceEnd::KeepPanel)
                context.progress.hidePanel();
            if (end == RemittanceEnd::Announce)
                context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { dataset.close(); });
}
