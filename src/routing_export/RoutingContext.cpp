#include "routing_export/RoutingContext.h"

#include "db/Query.h"

db::Value RoutingContext::parametro(const QString& column)
{
    db::Query& parameters = Q_Parametros();
    if (!parameters.isOpen() || parameters.isEmpty())
        return {};
    return parameters.value(0, column);
}

int RoutingContext::layout()
{
    return int(parametro(QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt());
}
