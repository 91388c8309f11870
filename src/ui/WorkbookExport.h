#pragma once

#include "formats/Workbook.h"

#include <QString>

class QAbstractItemView;

namespace platform {

// A grid's current view as a worksheet: a bold caption row, then every row of the view in view
// order with the cells in their native types and display formats.
class WorkbookExport {
public:
    enum class Format { Xls, Xlsx };

    static inline const QString kSheetName = QStringLiteral("Dados");

    static Workbook fromView(const QAbstractItemView& view, const QString& sheetName = kSheetName);
    // Display format of the grid ("##,##0.00", "dd/mm/yyyy hh:nn") as a spreadsheet format code.
    static QString spreadsheetFormat(const QString& displayFormat, bool isDate);
    static void save(const Workbook& workbook, const QString& path, Format format);
    static void exportView(const QAbstractItemView& view, const QString& path, Format format);
};

} // namespace platform
