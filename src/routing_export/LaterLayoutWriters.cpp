/*
 * Both Ravex steps end in indisponivel, which names the layout in an error box and throws
 * norva::Abort, so no code after the call in the dispatch runs.
 */
#include "routing_export/LaterLayoutWriters.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "routing_export/RoutingContext.h"

void LaterLayoutWriters::indisponivel(RoutingContext& console, const QString& layout)
{
    console.dialogs().error(QStringLiteral("Layout de exportação ainda não disponível: %1.").arg(layout));
    throw norva::Abort();
}

void LaterLayoutWriters::EnviarPedidosRavex(RoutingContext& console)
{
    indisponivel(console, QStringLiteral("Ravex 2.0"));
}

void LaterLayoutWriters::EnviarCargaRavex(RoutingContext& console, db::Dataset&)
{
    indisponivel(console, QStringLiteral("Ravex 2.0"));
}
