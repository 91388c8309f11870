/*
 * Writes the REMESSA_CLIENTE file for one company. It has no record layout of its own: it takes
 * the one of registroClienteRemessa, asked for with true, so a change to that layout also changes
 * this file.
 */
#include "routing_export/U_ExportacaoRoadnetClientes.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"
#include "routing_export/U_ExportacaoPathFindClientes.h"

QString ExportarClientesRoadnet(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& clientes)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "),
        [&]() {
            reopenWithCompany(clientes, company);
            const DatasetRows rows(clientes);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_CLIENTE"),
                                                  platform::RecordFormatter(registroClienteRemessa(true), rows));
            // The statement is closed before the success message, so its rows are not held open
            // while the message shows.
            clientes.close();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { clientes.close(); });
}
