#pragma once

#include "db/Query.h"
#include "planners/CompanyParameters.h"
#include "planners/OrderDispatch.h"
#include "planners/OrderLists.h"
#include "planners/Planner.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class MonitoringLogView;
class RoutingContext;
namespace platform {
class Dialogs;
class Progress;
}

// The state of the routing-integration window without its widgets: the company list, the chosen
// company with its parameters row, the periods, the active page and the lists it shows. The window
// keeps it in step with its controls and builds the operations' requests from it.
class RoutingConsole {
public:
    enum class Page { Pendentes, Inconsistentes, Enviados, Roteirizados, CargaInicial };

    RoutingConsole(db::Session& session, platform::Progress& progress);
    virtual ~RoutingConsole();

    // Show-time start: company list, current company, its parameters and the periods from the
    // server's date; the settings of the layout of the company shown first.
    const PlannerCapabilities& initialise();

    // Moves the company list to the company and reopens its parameters row. Another company than the
    // one chosen empties the order and return lists until the next refresh.
    void setCompany(qint64 code);
    void setPeriod(const QDate& start, const QDate& end);
    void setInitialLoadPeriod(const QDate& start, const QDate& end);
    void setActivePage(Page page) { m_activePage = page; }
    // Refresh of the "Carga Inicial" page, run by refresh() while that page is active.
    void setInitialLoadRefresh(std::function<void()> refresh) { m_initialLoadRefresh = std::move(refresh); }

    // The refresh command: reopens the active order list and the return register list.
    virtual void refresh();

    // What "&Gerar" does for the chosen company: hand the current order to the monitoring window
    // (Ravex 2.0), dispatch the selection of "Pendentes" or "Enviados", or nothing on the other pages.
    enum class GerarCommand { Nenhum, EnviarRavex, RemessaPendentes, RemessaEnviados };
    GerarCommand gerarCommand() const;
    // "Enviar" of the Ravex 2.0 layout: the current pending order goes to the monitoring window; the
    // lists are refreshed afterwards.
    void enviarPedidosRavex(platform::Dialogs& dialogs);

    // The dispatch of the tab's selected orders for the chosen company, with the rows in the order the
    // grid shows them; the lists are refreshed as the user expects to see them afterwards. With
    // blockedBySefaz given, the messages describe the dispatch (DispatchRequest::describeOutcome).
    DispatchResult dispatch(platform::Dialogs& dialogs, DispatchTab tab, const QList<int>& rowsInViewOrder,
                            std::optional<int> blockedBySefaz = std::nullopt);
    // The orders of the list's ticked rows among the rows given, in their order.
    static QList<qint64> tickedOrders(const db::Dataset& list, const QList<int>& rowsInViewOrder);

    // The context of an operation run from the window: its session, progress and parameters, the
    // dialogs given and the window's view of the monitoring log.
    RoutingContext context(platform::Dialogs& dialogs);
    void setMonitoringLog(std::unique_ptr<MonitoringLogView> view);
    MonitoringLogView* monitoringLog() { return m_monitoringLog.get(); }

    db::Session& session() { return m_session; }
    platform::Progress& progress() { return m_progress; }
    CompanyParameters& parameters() { return m_parameters; }
    RoutingLayout layout() const { return m_parameters.layout(); }
    // What the planner of the chosen company offers: captions, commands and tabs.
    const PlannerCapabilities& capabilities() const { return plannerFor(layout()).capabilities(); }

    qint64 selectedCompany() const { return m_selectedCompany; }
    // CODIGO_EMPRESA of the company list's current row, 0 when none.
    qint64 currentCompanyRowCode() const;
    QDate periodStart() const { return m_periodStart; }
    QDate periodEnd() const { return m_periodEnd; }
    QDate initialLoadStart() const { return m_initialLoadStart; }
    QDate initialLoadEnd() const { return m_initialLoadEnd; }
    Page activePage() const { return m_activePage; }

    db::Query& Q_Pedidos() { return m_pedidos; }              // "Pendentes"
    db::Query& Q_PedidosInconsistente() { return m_pedidosInconsistente; } // "Inconsistentes"
    db::Query& Q_PedidosEnviados() { return m_pedidosEnviados; }      // "Enviados"
    db::Query& Q_Parametros() { return m_parameters.row(); }
    db::Query& Q_Empresa() { return m_empresa; }
    db::Query& qryRetorno() { return m_retorno; }
    // Order dataset of an order page, null for the other pages.
    db::Query* orderDataset(Page page);

    // Reopens the return register list for the selected company and period.
    void reopenReturnList();

private:
    db::Session& m_session;
    platform::Progress& m_progress;

    db::Query m_empresa;
    CompanyParameters m_parameters;
    db::Query m_pedidos;
    db::Query m_pedidosInconsistente;
    db::Query m_pedidosEnviados;
    db::Query m_retorno;

    qint64 m_selectedCompany = 0;
    QDate m_periodStart;
    QDate m_periodEnd;
    QDate m_initialLoadStart;
    QDate m_initialLoadEnd;
    Page m_activePage = Page::Pendentes;
    // The period each order list was last opened for: the dispatch reads its orders under that list.
    QMap<Page, std::pair<QDate, QDate>> m_listedPeriod;
    std::function<void()> m_initialLoadRefresh;
    std::unique_ptr<MonitoringLogView> m_monitoringLog;
};
