/*
 * Turns a grid into a workbook in memory and writes it as xls or xlsx. fromView takes the visible
 * columns and lays out captions, rows and footer; writeCell chooses number, date or text for each
 * cell, with spreadsheetFormat translating the grid's format. exportView is fromView followed by
 * save.
 */
#include "ui/WorkbookExport.h"

#include "ui/DatasetGrid.h"
#include "core/Error.h"
#include "ui/GridRoles.h"
#include "formats/XlsWriter.h"
#include "formats/XlsxWriter.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

// Returns 0 for a view that is neither table nor tree; fromView then uses its default width.
int columnPixels(const QAbstractItemView& view, int column)
{
    if (auto* table = qobject_cast<const QTableView*>(&view))
        return table->columnWidth(column);
    if (auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->columnWidth(column);
    return 0;
}

// Booleans count as numbers and are written as 1 or 0.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

void writeCell(Worksheet& sheet, int row, int column, const QModelIndex& index)
{
    // The typed value is preferred, with the edit value as fallback. If neither holds anything,
    // the cell is left unwritten.
    QVariant value = index.data(TypedValueRole);
    if (!value.isValid())
        value = index.data(Qt::EditRole);
    if (!value.isValid() || value.isNull())
        return;
    const QString format = index.data(DisplayFormatRole).toString();
    if (isNumber(value)) {
        sheet.setNumber(row, column, value.toDouble(), WorkbookExport::spreadsheetFormat(format, false));
    } else if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const QDateTime moment = value.toDateTime();
        QString code = WorkbookExport::spreadsheetFormat(format, true);
        // Without a usable format the time decides: exactly midnight is shown as a date alone, any
        // other moment with its time.
        if (code.isEmpty())
            code = moment.time() == QTime(0, 0) ? Worksheet::kDefaultDateFormat : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        sheet.setDateTime(row, column, moment, code);
    } else {
        sheet.setText(row, column, value.toString().left(Workbook::kMaxCellTextLength));
    }
}

} // namespace

QString WorkbookExport::spreadsheetFormat(const QString& displayFormat, bool isDate)
{
    // A numeric format needs at least one 0 or # placeholder; anything else gives no format.
    if (!isDate) {
        const bool numeric = displayFormat.contains(u'0') || displayFormat.contains(u'#');
        return numeric ? displayFormat : QString();
    }
    // A numeric format on a date is dropped, so writeCell picks a date format itself.
    if (displayFormat.contains(u'0') || displayFormat.contains(u'#'))
        return {};
    // The grid writes minutes as "nn"; spreadsheets read "mm" after an hour as minutes.
    QString code = displayFormat;
    // "dd/mm/yyyy hh:nn" becomes "dd/mm/yyyy hh:mm".
    return code.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
}

Workbook WorkbookExport::fromView(const QAbstractItemView& view, const QString& sheetName, const Options& options)
{
    Workbook workbook;
    Worksheet& sheet = workbook.addSheet(sheetName);
    const QAbstractItemModel* model = view.model();
    // A view without a model gives a workbook with one empty sheet.
    if (!model)
        return workbook;
    // Holds model columns; the position in this list is the sheet column.
    QList<int> columns = visibleViewColumns(view);
    // Check boxes are recognised by the flags of the first row, so an empty model keeps all its
    // columns.
    if (options.withoutCheckBoxes && model->rowCount() > 0)
        columns.removeIf([model](int column) { return model->flags(model->index(0, column)) & Qt::ItemIsUserCheckable; });
    for (int i = 0; i < columns.size(); ++i) {
        sheet.setText(0, i, model->headerData(columns[i], Qt::Horizontal).toString(), true);
        // 140 pixels give a width of 20; 14 pixels would give 2 and are raised to 4, and 1400
        // would give 200 and are cut to 100.
        const int pixels = columnPixels(view, columns[i]);
        // Roughly seven pixels per character of the default font.
        sheet.setColumnWidth(i, pixels > 0 ? std::clamp(pixels / 7.0, 4.0, 100.0) : 12.0);
    }
    // Counts top-level rows, so children in a tree are not exported.
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < columns.size(); ++i)
            writeCell(sheet, row + 1, i, model->index(row, columns[i]));
    // Footer cells name model columns, translated here to sheet columns; those under a column left
    // out are skipped. With 3 data rows the captions are row 0, the data rows 1 to 3 and the
    // footer row 4.
    for (const FooterCell& cell : options.footer) {
        const int i = int(columns.indexOf(cell.column));
        if (i < 0 || !cell.value.isValid())
            continue;
        if (isNumber(cell.value))
            sheet.setNumber(rows + 1, i, cell.value.toDouble(), spreadsheetFormat(cell.format, false));
        else
            sheet.setText(rows + 1, i, cell.value.toString(), true);
    }
    return workbook;
}

void WorkbookExport::save(const Workbook& workbook, const QString& path, Format format)
{
    if (format == Format::Xls)
        XlsWriter::save(workbook, path);
    else
        XlsxWriter::save(workbook, path);
}

void WorkbookExport::exportView(const QAbstractItemView& view, const QString& path, Format format, const Options& options)
{
    save(fromView(view, kSheetName, options), path, format);
}

} // namespace platform
