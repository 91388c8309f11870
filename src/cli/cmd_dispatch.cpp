/*
 * Implements the dispatch command, which sends orders by one of two routes chosen by the company's
 * planner. Planners that send to monitoring get the orders one at a time, with the log printed as
 * it is written. For the others the list of the chosen tab is read, pending orders pass the
 * registration check, and the remaining ones go out in a single request whose files are printed.
 * Both routes take either --all or --orders, never both, and refuse named orders missing from a
 * list they read.
 */
#include "cli/CliCommand.h"
#include "cli/ConsoleCustomerCheck.h"
#include "cli/ConsoleMonitoring.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "db/Query.h"
#include "planners/CompanyParameters.h"
#include "planners/OrderDispatch.h"
#include "planners/RoutingContext.h"
#include "planners/Planner.h"
#include "planners/ravex/RavexPlanner.h"

#include <QSet>

namespace {

// Keeps the typed sequence without repeats: "7,3,7" gives 7, 3, so no order is sent twice.
QList<qint64> namedOrders(const cli::Context& context)
{
    QList<qint64> orders;
    QSet<qint64> seen; // thousands of orders: a list search per order would be quadratic
    for (const qint64 order : context.keys(QStringLiteral("orders"))) {
        if (!seen.contains(order)) {
            seen.insert(order);
            orders.append(order);
        }
    }
    return orders;
}

// The orders of the list, in list order (the named orders' list holds those alone); a named order
// missing from the list stops the command before anything is sent.
QList<qint64> listedOrders(cli::Context& context, const db::Query& list, const QList<qint64>& named, const QString& tab)
{
    const int pedido = list.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    QList<qint64> listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed.append(list.value(row, pedido).toInt());
    // Only named orders are tested against this set; with --all the named list is empty and
    // nothing can stop the command here.
    const QSet<qint64> found(listed.begin(), listed.end());
    for (qint64 order : named) {
        if (!found.contains(order)) {
            context.dialogs.error(QStringLiteral("O pedido %1 não está na lista \"%2\".").arg(order).arg(tab));
            throw norva::Abort();
        }
    }
    return listed;
}

// The registration check of the listed pending orders; it takes the orders it blocks out of the list's
// selection, and the orders left are returned in list order.
QList<qint64> checkedOrders(cli::Context& context, qint64 company, db::Query& list)
{
    const int selecionado = list.requireColumn(QStringLiteral("SELECIONADO"));
    const int pedido = list.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    // The check works on the selected rows and there is no window to tick them in, so every listed
    // order is selected first. Rows still holding 1 after the check are the ones to send.
    for (int row = 0; row < list.rowCount(); ++row)
        list.setValue(row, selecionado, 1);
    checkCustomersOnConsole(context.session, company, list, context.out);
    QList<qint64> left;
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.value(row, selecionado).toInt() == 1)
            left.append(list.value(row, pedido).toInt());
    return left;
}

// Ravex 2.0: each order in turn goes to the monitoring console as the window sends its current order;
// the orders named, or with a period the pending orders of that period (named or all), in list order.
int sendToRavex(cli::Context& context, qint64 company, CompanyParameters& parameters)
{
    // This route makes the period optional, so its options are tested here and not by the rules of
    // the file dispatch.
    const bool all = context.flag(QStringLiteral("all"));
    // Either date alone counts as a period; reading the other one below then raises the usage
    // error for a missing option.
    const bool period = context.options.contains(QStringLiteral("from")) || context.options.contains(QStringLiteral("to"));
    // Refuses both or neither of --all and --orders, and --all without a period, which would leave
    // no list to take the orders from.
    if (all == context.options.contains(QStringLiteral("orders")) || (all && !period))
        throw cli::UsageError{QStringLiteral("informe --orders, ou --all com --from e --to")};
    QList<double> orders;
    // A period makes the pending list decide: orders go in list order and a named one missing from
    // it stops the command. Without a period, "--orders 8,5" is sent as typed, 8 then 5, and no
    // list is read.
    if (period) {
        OrderListRequest listRequest{company, context.date(QStringLiteral("from")), context.date(QStringLiteral("to")),
                                     OrderTab::Pendentes, std::nullopt};
        const QList<qint64> named = all ? QList<qint64>() : namedOrders(context);
        if (!all)
            listRequest.orders = named;
        db::Query list(context.session, orderListStatement(OrderTab::Pendentes));
        openOrderList(list, listRequest);
        for (const qint64 order : listedOrders(context, list, named, QStringLiteral("Pendentes")))
            orders.append(double(order));
    } else {
        for (const qint64 order : namedOrders(context))
            orders.append(double(order));
    }
    platform::Progress progress;
    // Declared before the operation that keeps its address, so it is still alive for as long as
    // the operation exists.
    cli::ConsoleMonitoringLogView monitoringLog(context.out);
    RoutingContext operation(context.session, context.dialogs, progress, parameters);
    operation.withMonitoringLog(&monitoringLog);
    // Turns false when an order fails and stays false. The send stands to the left of && so that
    // it runs for each order even after a failure; the other way round, the first failure would
    // skip the rest.
    bool completed = true;
    // One console per order, as the window opens one monitoring window per "Enviar".
    for (const double order : orders)
        completed = ravex::sendOrders(operation, company, {qint64(order)}) && completed;
    return completed ? 0 : 1;
}

int runDispatch(cli::Context& context)
{
    const qint64 company = context.listedCompany();
    {
        // The layout is read before any date is asked for, because the monitoring route accepts
        // orders without a period. This copy serves only that decision and that route; the file
        // route loads its own below.
        CompanyParameters parameters(context.session);
        parameters.load(company);
        if (plannerFor(parameters.layout()).capabilities().sendsToMonitoring)
            return sendToRavex(context, company, parameters);
    }
    const QDate from = context.date(QStringLiteral("from"));
    const QDate to = context.date(QStringLiteral("to"));
    const bool all = context.flag(QStringLiteral("all"));
    if (all == context.options.contains(QStringLiteral("orders")))
        throw cli::UsageError{QStringLiteral("informe --all ou --orders")};
    const QList<qint64> named = all ? QList<qint64>() : namedOrders(context);
    // The false keeps "inconsistentes" from being offered, so a tab that is not Pendentes is
    // Enviados from here on.
    const OrderTab tab = cli::tabOf(context, false);
    const bool pendentes = tab == OrderTab::Pendentes;

    CompanyParameters parameters(context.session);
    parameters.load(company);

    OrderListRequest listRequest{company, from, to, tab, std::nullopt};
    if (!all)
        listRequest.orders = named;
    db::Query list(context.session, orderListStatement(tab));
    // The list must be open before the registration check, which marks and reads its rows.
    openOrderList(list, listRequest);
    const QList<qint64> listed =
        listedOrders(context, list, named, pendentes ? QStringLiteral("Pendentes") : QStringLiteral("Enviados"));

    DispatchRequest request;
    request.company = company;
    request.from = from;
    request.to = to;
    request.tab = pendentes ? DispatchTab::Pendentes : DispatchTab::Enviados;
    // Only pending orders go through the registration check, and those it blocks are left out;
    // orders of the sent list go again exactly as listed.
    request.ordersInViewOrder = pendentes ? checkedOrders(context, company, list) : listed;

    platform::Progress progress;
    RoutingContext operation(context.session, context.dialogs, progress, parameters);
    const DispatchResult result = ::dispatchOrders(operation, request);
    for (const QString& path : result.files)
        context.out << "arquivo: " << path << Qt::endl;
    // Reached whenever the dispatch returns, even with no files to print; another status can only
    // come from an exception, which the command runner translates.
    return 0;
}

// The line break and two blanks inside the usage text align the second form with the first, since
// the general usage indents each command by two.
const cli::Registrar registrar(
    QStringLiteral("dispatch"),
    QStringLiteral("dispatch --company N --from DD/MM/AAAA --to DD/MM/AAAA (--all | --orders A,B,C) "
                   "[--tab pendentes|enviados] [--yes]\n"
                   "  dispatch --company N --orders A,B,C (Ravex 2.0: cada pedido ao monitoramento)"),
    {QStringLiteral("company"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("all"), QStringLiteral("orders"),
     QStringLiteral("tab")},
    runDispatch);

} // namespace
