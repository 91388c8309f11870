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

void RoutingContext::reopenReturnList()
{
    db::Query& list = qryRetorno();
    list.close();
    list.bind(QStringLiteral("data_inicial"), periodStart());
    list.bind(QStringLiteral("data_final"), periodEnd());
    list.bind(QStringLiteral("codigo_empresa"), qint64(selectedCompany()));
    list.open();
    if (!list.isEmpty())
        list.setCurrentRow(0);
}
