/*
 * Keeps the state behind the routing window, namely company, periods, active page and one query
 * per list, and starts dispatches from it. setCompany and setPeriod do not load any order list;
 * refresh does that for the active page, so it has to follow a change that should become visible.
 * Lists are opened for m_selectedCompany, while operations take the company from the current row
 * of m_empresa, and setCompany keeps the two in step. Each operation gets its own RoutingContext
 * from context.
 */
#include "ui/RoutingConsole.h"

#include "core/Progress.h"
#include "core/Error.h"
#include "db/SharedRoutines.h"
#include "planners/MonitoringLogView.h"
#include "planners/RoutingContext.h"
#include "planners/ravex/RavexPlanner.h"

#include <tuple>

namespace {

// Pages without an order list give no tab, and refresh then skips the order query. A page added
// here also needs a query in orderDataset, whose result refresh dereferences unchecked.
std::optional<OrderTab> tabOf(RoutingConsole::Page page)
{
    switch (page) {
    case RoutingConsole::Page::Pendentes: return OrderTab::Pendentes;
    case RoutingConsole::Page::Inconsistentes: return OrderTab::Inconsistentes;
    case RoutingConsole::Page::Enviados: return OrderTab::Enviados;
    default: return std::nullopt;
    }
}

} // namespace

// The result follows the order of the rows passed in, not that of the dataset: with rows 4 and 1
// both ticked and passed as {4, 1}, the order of row 4 comes first. A closed list or a missing
// column gives an empty result, and row numbers outside the list are skipped.
QList<qint64> RoutingConsole::tickedOrders(const db::Dataset& list, const QList<int>& rowsInViewOrder)
{
    QList<qint64> orders;
    if (!list.isOpen())
        return orders;
    const int selecionado = list.columnIndex(QStringLiteral("SELECIONADO"));
    const int pedido = list.columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    if (selecionado < 0 || pedido < 0)
        return orders;
    for (int row : rowsInViewOrder)
        if (row >= 0 && row < list.rowCount() && list.value(row, selecionado).toInt() == 1)
            orders.append(list.value(row, pedido).toInt());
    return orders;
}

RoutingConsole::RoutingConsole(db::Session& session, platform::Progress& progress)
    : m_session(session),
      m_progress(progress),
      m_empresa(session, companyListStatement()),
      m_parameters(session),
      m_pedidos(session, orderListStatement(OrderTab::Pendentes)),
      m_pedidosInconsistente(session, orderListStatement(OrderTab::Inconsistentes)),
      m_pedidosEnviados(session, orderListStatement(OrderTab::Enviados)),
      m_retorno(session, returnListStatement())
{
}

const PlannerCapabilities& RoutingConsole::initialise()
{
    // The company list must be open before setCompany, which positions the current row only in an
    // open list.
    m_empresa.reopen();
    setCompany(EmpresaAtual(m_session));

    const QDate today = DataHoraServidor(m_session).date();
    // Both periods end on the date from DataHoraServidor. For 31 March the ordinary one starts on
    // 1 March, 30 days earlier.
    setPeriod(today.addDays(-30), today);
    setInitialLoadPeriod(today.addDays(-360), today);

    m_activePage = Page::Pendentes;
    m_progress.hidePanel();
    return capabilities();
}

void RoutingConsole::setCompany(qint64 code)
{
    // Rows ticked in another company's list would go out for this one.
    if (code != m_selectedCompany) {
        for (db::Query* list : {&m_pedidos, &m_pedidosInconsistente, &m_pedidosEnviados, &m_retorno})
            list->close();
    }
    m_selectedCompany = code;
    // currentCompanyRowCode reads this row, so without the move an operation would run for the
    // company chosen before.
    if (m_empresa.isOpen())
        m_empresa.setCurrentRow(m_empresa.locate(QStringLiteral("CODIGO_EMPRESA"), db::Value(double(code))));
    // Loaded even when the code is unchanged, so choosing the same company again picks up edited
    // parameters.
    m_parameters.load(code);
}

void RoutingConsole::setPeriod(const QDate& start, const QDate& end)
{
    m_periodStart = start;
    m_periodEnd = end;
}

void RoutingConsole::setInitialLoadPeriod(const QDate& start, const QDate& end)
{
    m_initialLoadStart = start;
    m_initialLoadEnd = end;
}

// Zero stands for no company; callers test for it instead of getting an error.
qint64 RoutingConsole::currentCompanyRowCode() const
{
    if (!m_empresa.isOpen() || m_empresa.currentRow() < 0)
        return 0;
    return m_empresa.current(QStringLiteral("CODIGO_EMPRESA")).toInt();
}

db::Query* RoutingConsole::orderDataset(Page page)
{
    switch (page) {
    case Page::Pendentes: return &m_pedidos;
    case Page::Inconsistentes: return &m_pedidosInconsistente;
    case Page::Enviados: return &m_pedidosEnviados;
    default: return nullptr;
    }
}

void RoutingConsole::reopenReturnList()
{
    openReturnList(m_retorno, {m_selectedCompany, m_periodStart, m_periodEnd});
}

void RoutingConsole::refresh()
{
    // The initial load page has its own refresh, and the return list and progress panel are left
    // alone there.
    if (m_activePage == Page::CargaInicial) {
        if (m_initialLoadRefresh)
            m_initialLoadRefresh();
        return;
    }
    if (const std::optional<OrderTab> tab = tabOf(m_activePage)) {
        openOrderList(*orderDataset(m_activePage), {m_selectedCompany, m_periodStart, m_periodEnd, *tab, std::nullopt});
        // Remembers the period this list was really opened with, because setPeriod can change the
        // dates while the old rows stay on show.
        m_listedPeriod.insert(m_activePage, {m_periodStart, m_periodEnd});
    }
    reopenReturnList();
    m_progress.hidePanel();
    platform::processPendingEvents();
}

DispatchResult RoutingConsole::dispatch(platform::Dialogs& dialogs, DispatchTab tab, const QList<int>& rowsInViewOrder,
                                        std::optional<int> blockedBySefaz)
{
    const Page page = tab == DispatchTab::Pendentes ? Page::Pendentes : Page::Enviados;
    DispatchRequest request;
    request.company = currentCompanyRowCode();
    // The orders are sent with the period they were listed under, not the one now set. A page not
    // listed yet gives two null dates.
    std::tie(request.from, request.to) = m_listedPeriod.value(page);
    request.ordersInViewOrder = tickedOrders(*orderDataset(page), rowsInViewOrder);
    request.tab = tab;
    // The optional carries two facts: no value turns the outcome description off, while a value of
    // 0 keeps it on with nothing blocked.
    request.describeOutcome = blockedBySefaz.has_value();
    request.blockedBySefaz = blockedBySefaz.value_or(0);
    RoutingContext context = this->context(dialogs);
    DispatchResult result;
    try {
        // An Abort goes straight to the caller without touching the lists; other exceptions
        // refresh them first and are then passed on unchanged.
        result = dispatchOrders(context, request);
    } catch (const norva::Abort&) {
        throw;
    } catch (...) {
        // A register that failed may have recorded some orders: the lists show where it stopped.
        refresh();
        throw;
    }
    // "Pendentes" is refreshed after every dispatch; "Enviados" when its orders were registered again.
    if (tab == DispatchTab::Pendentes || result.registered > 0)
        refresh();
    return result;
}

RoutingConsole::GerarCommand RoutingConsole::gerarCommand() const
{
    // Checked before the page, so a planner that sends to monitoring gets the same command on
    // every page.
    if (capabilities().sendsToMonitoring)
        return GerarCommand::EnviarRavex;
    switch (m_activePage) {
    case Page::Pendentes: return GerarCommand::RemessaPendentes;
    case Page::Enviados: return GerarCommand::RemessaEnviados;
    default: return GerarCommand::Nenhum;
    }
}

void RoutingConsole::enviarPedidosRavex(platform::Dialogs& dialogs)
{
    // The panel is hidden on both ways out, also when the sending throws; the lists are refreshed
    // only after a success.
    m_progress.showPanel();
    RoutingContext operation = context(dialogs);
    try {
        // The list's current order; with none the monitoring says that the order was not found.
        const qint64 order = m_pedidos.isOpen() && m_pedidos.currentRow() >= 0
            ? qint64(m_pedidos.current(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble())
            : 0;
        ravex::sendOrders(operation, currentCompanyRowCode(), {order});
    } catch (...) {
        m_progress.hidePanel();
        throw;
    }
    m_progress.hidePanel();
    refresh();
}

RoutingContext RoutingConsole::context(platform::Dialogs& dialogs)
{
    RoutingContext operation(m_session, dialogs, m_progress, m_parameters);
    // The context gets a plain pointer and the console keeps ownership, so a context must not be
    // used after the console is gone.
    operation.withMonitoringLog(m_monitoringLog.get());
    return operation;
}

// Assigning destroys the previous view, so it must not be replaced while an operation still holds
// a context pointing to it.
void RoutingConsole::setMonitoringLog(std::unique_ptr<MonitoringLogView> view) { m_monitoringLog = std::move(view); }

RoutingConsole::~RoutingConsole() = default;
