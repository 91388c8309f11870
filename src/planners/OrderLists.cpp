/*
 * Gives the SQL of the console's lists and opens the order and return lists on a caller's query.
 * The order SQL comes from OrderStatements; the return and company SQL is written here. Both open
 * functions close the query, replace its text if it differs, bind by name and open, so one query
 * object can serve different tabs and periods in turn.
 */
#include "planners/OrderLists.h"

#include "db/Query.h"
#include "planners/OrderStatements.h"
#include "planners/SqlArrays.h"

namespace {

// An editor without a date binds null, which lists nothing.
db::Value dateValue(const QDate& day) { return day.isValid() ? db::Value(day) : db::Value(); }

} // namespace

QString orderListStatement(OrderTab tab, bool named)
{
    switch (tab) {
    case OrderTab::Pendentes: return named ? OrderStatements::pendentesNomeados() : OrderStatements::pendentes();
    case OrderTab::Enviados: return named ? OrderStatements::enviadosNomeados() : OrderStatements::enviados();
    case OrderTab::Inconsistentes: break;
    }
    return OrderStatements::inconsistentes();
}

void openOrderList(db::Query& list, const OrderListRequest& request)
{
    list.close();
    // An orders list that is present but empty still selects the named form; leaving it absent
    // asks for the whole tab.
    const QString sql = orderListStatement(request.tab, request.orders.has_value());
    if (list.sql() != sql)
        list.setSql(sql);
    list.bind(QStringLiteral("CODIGO_EMPRESA"), request.company);
    list.bind(QStringLiteral("DATA_INICIAL"), dateValue(request.from));
    list.bind(QStringLiteral("DATA_FINAL"), dateValue(request.to));
    if (request.orders) {
        QStringList numbers;
        for (qint64 order : *request.orders)
            numbers.append(QString::number(order));
        list.bind(QStringLiteral("PEDIDOS"), arrayLiteral(numbers));
    }
    list.open();
}

// A period of 1 to 3 March takes imports from 1 March 00:00 up to, but not including, 4 March
// 00:00. A situacao other than P or F leaves situacaoDesc null.
QString returnListStatement()
{
    // Whole days of the period, written so that the (company, import date) index serves it.
    return QStringLiteral(
        "SELECT r.codigo_empresa, r.id_retorno_roteirizador, r.data_importacao,\n"
        "       CASE r.situacao WHEN 'P' THEN 'Pendente' WHEN 'F' THEN 'Finalizado' END situacaoDesc,\n"
        "       r.situacao, r.arquivo, r.nome_arquivo, r.inconsistencias\n"
        "  FROM norva_ven.retorno_roteirizador r\n"
        " WHERE r.data_importacao >= CAST(:data_inicial AS date)\n"
        "   AND r.data_importacao < CAST(:data_final AS date) + 1\n"
        "   AND r.codigo_empresa = :codigo_empresa\n"
        " ORDER BY ID_RETORNO_ROTEIRIZADOR");
}

void openReturnList(db::Query& list, const ReturnListRequest& request)
{
    list.close();
    if (list.sql() != returnListStatement())
        list.setSql(returnListStatement());
    list.bind(QStringLiteral("data_inicial"), request.from);
    list.bind(QStringLiteral("data_final"), request.to);
    list.bind(QStringLiteral("codigo_empresa"), request.company);
    list.open();
    if (!list.isEmpty())
        list.setCurrentRow(0);
}

// Sorting is on the combined text of code and name, so company 3 (" 03 - ...") comes before
// company 12, whatever their names.
QString companyListStatement()
{
    // to_char(n, '09') keeps the sign position, so codes below 100 read " 03".
    return QStringLiteral(
        "SELECT /*PRG #9009*/ * FROM (SELECT CODIGO_EMPRESA, TO_CHAR(CODIGO_EMPRESA,'09')||' - '||RAZAO_SOCIAL RAZAO_SOCIAL\n"
        "FROM NORVA_FIS.EMPRESA WHERE NORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1) EMPRESAS\n"
        "ORDER BY RAZAO_SOCIAL");
}
