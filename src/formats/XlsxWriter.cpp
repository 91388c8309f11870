/*
 * Turns an in-memory workbook into an .xlsx file with libxlsxwriter. Saving first checks the
 * format's size limits, then builds the complete file in a temporary folder, reads it back as
 * bytes and only then opens the target path. One FormatCache serves all sheets of a workbook,
 * since formats belong to the workbook and not to a sheet. Error codes from column widths, cell
 * writes and closing go through check, so the resulting norva::Error names the user's path and not
 * the scratch file.
 */
#include "formats/XlsxWriter.h"

#include "core/Error.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>

namespace platform {

namespace {

// Runs when an exception leaves buildFile before the workbook is closed. On the normal path the
// handle has been released to workbook_close, which frees the workbook itself, so this must not
// free it a second time.
struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason));
}

void check(lxw_error error, const QString& path)
{
    if (error != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(error)));
}

// One libxlsxwriter format per distinct number format and weight.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* workbook) : m_workbook(workbook) {}

    // Returns null for a cell with neither number format nor bold, which libxlsxwriter takes as
    // the default format. The returned pointer is owned by the workbook, so callers must not free
    // it or use it after closing.
    lxw_format* formatFor(const WorkbookCell& cell)
    {
        if (cell.numberFormat.isEmpty() && !cell.bold)
            return nullptr;
        // The prefix keeps weights apart: "0.00" is cached as "b:0.00" when bold and as "n:0.00"
        // otherwise.
        const QString key = (cell.bold ? QStringLiteral("b:") : QStringLiteral("n:")) + cell.numberFormat;
        if (lxw_format* known = m_formats.value(key))
            return known;
        lxw_format* format = workbook_add_format(m_workbook);
        if (!cell.numberFormat.isEmpty())
            format_set_num_format(format, cell.numberFormat.toUtf8().constData());
        if (cell.bold)
            format_set_bold(format);
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook* m_workbook;
    QHash<QString, lxw_format*> m_formats;
};

lxw_error writeCell(lxw_worksheet* sheet, int row, int column, const WorkbookCell& cell,
                    FormatCache& formats)
{
    // Both casts rely on the limit check in save: lxw_col_t has only 16 bits, so a column beyond
    // the limits could wrap round.
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_format* format = formats.formatFor(cell);
    switch (cell.kind) {
    case WorkbookCell::Kind::Empty:
        // An empty cell is written only when it is bold; a number format alone leaves nothing in
        // the file.
        return cell.bold ? worksheet_write_blank(sheet, r, c, format) : LXW_NO_ERROR;
    case WorkbookCell::Kind::Text:
        return worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), format);
    case WorkbookCell::Kind::Number:
        return worksheet_write_number(sheet, r, c, cell.number, format);
    case WorkbookCell::Kind::Date:
        // A date without a serial number is stored as text instead of failing the save.
        if (const std::optional<double> serial = toSpreadsheetSerial(cell.dateTime))
            return worksheet_write_number(sheet, r, c, *serial, format);
        return worksheet_write_string(sheet, r, c, dateFallbackText(cell.dateTime).toUtf8().constData(),
                                      format);
    }
    return LXW_NO_ERROR;
}

void fillSheet(lxw_workbook* workbook, const Worksheet& source, FormatCache& formats,
               const QString& path)
{
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, source.name().toUtf8().constData());
    if (!sheet)
        fail(path, QStringLiteral("nome de planilha inválido \"%1\"").arg(source.name()));
    for (const auto& [column, width] : source.columnWidths()) {
        if (column >= XlsxWriter::kMaxColumns)
            continue; // no cell can be there either
        const auto c = static_cast<lxw_col_t>(column);
        check(worksheet_set_column(sheet, c, c, width, nullptr), path);
    }
    for (int row = 0; row < source.rowCount(); ++row) {
        const std::vector<WorkbookCell>& cells = source.row(row);
        for (size_t column = 0; column < cells.size(); ++column)
            check(writeCell(sheet, row, static_cast<int>(column), cells[column], formats), path);
    }
}

QByteArray buildFile(const Workbook& workbook, const QString& path)
{
    // The library writes to a file name only: build in a private folder, then copy over.
    QTemporaryDir folder;
    if (!folder.isValid())
        fail(path, QStringLiteral("pasta temporária indisponível (%1)").arg(folder.errorString()));
    const QString scratchPath = folder.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray scratch = QFile::encodeName(scratchPath);
    QByteArray tmpdir = QFile::encodeName(folder.path());

    lxw_workbook_options options{};
    // Sends the library's own temporary files to the private folder too, so they are removed
    // together with it.
    options.tmpdir = tmpdir.data();
    WorkbookHandle handle(workbook_new_opt(scratch.constData(), &options));
    if (!handle)
        fail(path, QStringLiteral("memória insuficiente"));

    FormatCache formats(handle.get());
    for (int index = 0; index < workbook.sheetCount(); ++index)
        fillSheet(handle.get(), workbook.sheet(index), formats, path);
    // A workbook without sheets still gets one empty sheet under the fallback name.
    if (workbook.sheetCount() == 0)
        workbook_add_worksheet(handle.get(), Workbook::kFallbackSheetName.toUtf8().constData());

    // Closing writes the file and frees the workbook, also when it fails.
    check(workbook_close(handle.release()), path);

    // Can be read only now, because the library writes the file while closing.
    QFile built(scratchPath);
    if (!built.open(QIODevice::ReadOnly))
        fail(path, built.errorString());
    return built.readAll();
}

} // namespace

void XlsxWriter::save(const Workbook& workbook, const QString& path)
{
    const QString tooLarge = workbook.limitProblem(kMaxRows, kMaxColumns);
    if (!tooLarge.isEmpty())
        fail(path, tooLarge);

    const QByteArray bytes = buildFile(workbook, path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw norva::Error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(path, file.errorString()));
    // QSaveFile replaces the target at commit. After a short write commit is skipped, and an
    // existing file keeps its old content.
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(path, file.errorString());
}

} // namespace platform
