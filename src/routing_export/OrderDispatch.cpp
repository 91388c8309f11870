#include "routing_export/OrderDispatch.h"

#include "platform/Dialogs.h"
#include "routing_export/RoutingContext.h"

// Placeholder until the dispatch flows land.
void OrderDispatch::B_GerarClick() { m_console.dialogs().warning(QStringLiteral("Geração de remessa ainda não disponível.")); }
void OrderDispatch::GerarRemessaPendentes() { B_GerarClick(); }
void OrderDispatch::GerarRemessaEnviados() { B_GerarClick(); }
