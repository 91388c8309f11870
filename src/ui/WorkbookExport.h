#pragma once

#include "formats/Workbook.h"

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemView;

namespace platform {

// A grid's current view as a worksheet: a bold caption row, then every row of the view in view
// order with the cells in their native types and display formats.
// A cell of a last, bold row under a model column: a number (with its format) or a text.
struct WorkbookFooterCell {
    int column = -1;
    QVariant value;
    QString format;
};

struct WorkbookExportOptions {
    bool withoutCheckBoxes = false; // leave out the columns of check boxes
    QList<WorkbookFooterCell> footer;
};

class WorkbookExport {
public:
    enum class Format { Xls, Xlsx };
    using FooterCell = WorkbookFooterCell;
    using Options = WorkbookExportOptions;

    static inline const QString kSheetName = QStringLiteral("Dados");

    static Workbook fromView(const QAbstractItemView& view, const QString& sheetName = kSheetName,
                             const WorkbookExportOptions& options = {});
    // Display format of the grid ("##,##0.00", "dd/mm/yyyy hh:nn") as a spreadsheet format code.
    static QString spreadsheetFormat(const QString& displayFormat, bool isDate);
    static void save(const Workbook& workbook, const QString& path, Format format);
    static void exportView(const QAbstractItemView& view, const QString& path, Format format, const WorkbookExportOptions& options = {});
};

} // namespace platform
