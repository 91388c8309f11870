#pragma once

#include "ui/WorkbookExport.h"

#include <QString>

namespace platform {
class Dialogs;
}
class QAbstractItemView;

// What a window adds to the plain grid export: a file name to offer, the check boxes left out, a
// last row of totals.
struct GridExportOptions {
    QString proposedName;
    platform::WorkbookExport::Options workbook;
};

// Grid export: asks for the file, writes .xls or .xlsx from the grid's rows.
QString EscolheArquivoExportacao(platform::Dialogs& dialogs, const QString& proposedName = {});
void ExportaGridExcel(QAbstractItemView& grid, platform::Dialogs& dialogs, const GridExportOptions& options = {});
