#pragma once

#include <QString>

namespace platform {
class Dialogs;
}
class QAbstractItemView;

// Grid export: asks for the file, writes .xls or .xlsx from the grid's rows.
QString EscolheArquivoExportacao(platform::Dialogs& dialogs);
void ExportaGridExcel(QAbstractItemView& grid, platform::Dialogs& dialogs);
