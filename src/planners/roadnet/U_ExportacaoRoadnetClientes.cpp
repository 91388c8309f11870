/*
 * Writes the customer file with the record shared with the PathFind export, asking for comma
 * coordinates, so a stored -23.5 goes out as -23,5, and for an announcement at the end.
 */
#include "planners/roadnet/U_ExportacaoRoadnetClientes.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"
#include "planners/pathfind/U_ExportacaoPathFindClientes.h"

QString ExportarClientesRoadnet(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& clientes)
{
    return writeDatasetRemittance(context, QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "), folder, QStringLiteral("REMESSA_CLIENTE"),
                                  registroClienteRemessa(true), clientes, company, RemittanceEnd::Announce);
}
