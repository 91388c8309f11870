/*
 * Implements the check command: it reads the pending list of a period, runs the pre-dispatch check
 * on the chosen orders and prints the findings grouped by order. Named orders missing from that
 * list get a finding of their own, made here. The command is entered in the registry by the object
 * at the end, which run() relies on to find it by name.
 */
#include "cli/CliCommand.h"
#include "db/Query.h"
#include "planners/CompanyParameters.h"
#include "planners/OrderLists.h"
#include "planners/PreDispatchCheck.h"

#include <QSet>

namespace {

// Drops repeated codes and keeps the first position: "7,3,7" gives 7, 3. A repeat would otherwise
// print its findings twice.
QList<qint64> namedOrders(const cli::Context& context)
{
    QList<qint64> orders;
    for (const qint64 order : context.keys(QStringLiteral("orders")))
        if (!orders.contains(order))
            orders.append(order);
    return orders;
}

// The pre-dispatch check of the orders of the pending list (--all) or of the orders named: one line
// per finding, nothing written. Exit status 0 when nothing was found, 1 otherwise.
int runCheck(cli::Context& context)
{
    const qint64 company = context.listedCompany();
    const QDate from = context.date(QStringLiteral("from"));
    const QDate to = context.date(QStringLiteral("to"));
    const bool all = context.flag(QStringLiteral("all"));
    // The two sides are equal when both options are given or neither is, so one test refuses both
    // cases.
    if (all == context.options.contains(QStringLiteral("orders")))
        throw cli::UsageError{QStringLiteral("informe --all ou --orders")};
    const QList<qint64> named = all ? QList<qint64>() : namedOrders(context);

    CompanyParameters parameters(context.session);
    parameters.load(company);

    // With no orders set the request covers the whole period; named orders narrow it to those.
    OrderListRequest listRequest{company, from, to, OrderTab::Pendentes, std::nullopt};
    if (!all)
        listRequest.orders = named;
    db::Query list(context.session, orderListStatement(OrderTab::Pendentes));
    openOrderList(list, listRequest);
    QList<qint64> listed;
    const int pedido = list.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    for (int row = 0; row < list.rowCount(); ++row)
        listed.append(list.value(row, pedido).toInt());

    // With --all the orders are the list itself, so none can be out of it; named orders keep the
    // sequence in which they were typed.
    const QList<qint64> orders = all ? listed : named;
    const QSet<qint64> pending(listed.begin(), listed.end());
    QList<CheckFinding> findings;
    for (const CheckFinding& finding : checkOrders(context.session, company, parameters.layout(), orders)) {
        findings.append(finding);
    }
    // A named order the pending list of the period does not hold is one that "Gerar" would not send.
    QList<CheckFinding> outOfList;
    for (qint64 order : orders)
        if (!pending.contains(order))
            outOfList.append(CheckFinding{order, QStringLiteral("Pendentes"),
                                          QStringLiteral("O pedido não está na lista \"Pendentes\" do período.")});
    // One pass per order keeps its lines together, the missing-from-list finding first, whatever
    // order checkOrders returned its findings in.
    for (qint64 order : orders) {
        for (const CheckFinding& finding : outOfList)
            if (finding.pedido == order)
                context.out << findingLine(finding) << Qt::endl;
        for (const CheckFinding& finding : findings)
            if (finding.pedido == order)
                context.out << findingLine(finding) << Qt::endl;
    }
    return findings.isEmpty() && outOfList.isEmpty() ? 0 : 1;
}

// Built during static initialisation, so the command is registered before main starts.
const cli::Registrar registrar(QStringLiteral("check"),
                               QStringLiteral("check --company N --from DD/MM/AAAA --to DD/MM/AAAA (--all | --orders A,B,C)"),
                               {QStringLiteral("company"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("all"),
                                QStringLiteral("orders")},
                               runCheck);

} // namespace
