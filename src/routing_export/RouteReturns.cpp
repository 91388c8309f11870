/*
 * Processing a return shows a warning and touches no data; the other commands return at once, and
 * hasStoredFile answers false whatever the row.
 */
#include "routing_export/RouteReturns.h"

#include "platform/Dialogs.h"
#include "routing_export/RoutingContext.h"

// Placeholder until the route returns land.
void RouteReturns::B_ProcessarRetornoClick() { m_console.dialogs().warning(QStringLiteral("Processamento de retorno ainda não disponível.")); }
void RouteReturns::VisualizarDetalhes() {}
void RouteReturns::ExcluirRota() {}
void RouteReturns::VisualizarArquivoRetorno() {}
bool RouteReturns::hasStoredFile() { return false; }
void RouteReturns::reopenList() {}
