/*
 * Lets the user pick a workbook file and writes a grid view to it, in the format that the file
 * name's extension asks for. ExportaGridExcel takes the name from EscolheArquivoExportacao and
 * ends quietly when it is empty. The closing message comes after exportView returns, so an
 * exception from the export skips it.
 */
#include "ui/GridExport.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "ui/WorkbookExport.h"

#include <QAbstractItemView>
#include <QFileInfo>

// An empty result means a cancelled dialog or a refused overwrite; the caller cannot tell which.
QString EscolheArquivoExportacao(platform::Dialogs& dialogs, const QString& proposedName)
{
    const QString title = QStringLiteral("Exportar dados do grid");
    const QString filter = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
    const QString fileName = proposedName.isEmpty() ? dialogs.saveFile(title, filter, QString())
                                                    : dialogs.saveFileNamed(title, filter, QString(), proposedName);
    if (fileName.isEmpty())
        return {};
    if (QFileInfo::exists(fileName) && !dialogs.question(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return fileName;
}

void ExportaGridExcel(QAbstractItemView& grid, platform::Dialogs& dialogs, const GridExportOptions& options)
{
    const QString fileName = EscolheArquivoExportacao(dialogs, options.proposedName);
    if (fileName.isEmpty())
        return;
    // Upper case makes "dados.xls" and "dados.XLS" equal; a name without a suffix gives "." and
    // ends in the error.
    const QString extension = QLatin1Char('.') + QFileInfo(fileName).suffix().toUpper();
    platform::WorkbookExport::Format format;
    if (extension == QLatin1String(".XLS"))
        format = platform::WorkbookExport::Format::Xls;
    else if (extension == QLatin1String(".XLSX"))
        format = platform::WorkbookExport::Format::Xlsx;
    else
        throw norva::Error(QStringLiteral("Extensão de arquivo não suportada!"));
    platform::WorkbookExport::exportView(grid, fileName, format, options.workbook);
    dialogs.information(QStringLiteral("Exportação do grid concluída."));
}
