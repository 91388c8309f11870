/*
 * Splits the planner's work between two targets: route returns, vehicles and orders go through the
 * monitoring service, while dispatch and initial-load files are delegated to the PathFind
 * functions. Each service call is a callback run by the context's monitoring log, which supplies
 * the log to write to and passes back the outcome. The planner keeps no state of its own.
 */
#include "planners/ravex/RavexPlanner.h"

#include "planners/RoutingContext.h"
#include "planners/pathfind/PathFindPlanner.h"
#include "planners/MonitoringLogView.h"
#include "monitoring/ravex/RavexRuns.h"

const PlannerCapabilities& RavexPlanner::capabilities() const
{
    // Built once, on the first call, and shared by reference afterwards; a capability not set here
    // keeps the default of PlannerCapabilities.
    static const PlannerCapabilities capabilities = [] {
        PlannerCapabilities c;
        c.windowCaption = QStringLiteral("Integração Pedidos Ravex 2.0");
        c.name = QStringLiteral("Ravex 2.0");
        c.sendsToMonitoring = true;
        c.gerarCaption = QStringLiteral("Enviar");
        c.gerarCargaVeiculosCaption = QStringLiteral("Enviar");
        c.hideProdutosAndClientes = true;
        c.showRavexIdColumn = true;
        c.processarRetorno = c.roteirizados = c.cargaInicial = true;
        // Goes with importReturn, which reads only the company from the request and no file path.
        c.returnSource = ReturnSource::Monitoring;
        c.undoesReturn = false;
        c.produtosTab = c.clientesTab = false;
        return c;
    }();
    return capabilities;
}

void RavexPlanner::writeDispatch(DispatchRun& run, const DispatchSelection& selection) const
{
    pathfind::writeDispatch(run, selection);
}

// The result carries just the monitoring flag and the outcome of the run; its other members keep
// their defaults.
ImportResult RavexPlanner::importReturn(RoutingContext& context, const ImportRequest& request) const
{
    ImportResult imported;
    imported.viaMonitoring = true;
    const qint64 company = request.company;
    imported.monitoringCompleted = context.monitoringLog().show(company, [&](monitoring::MonitoringLog& log) {
        return monitoring::ravex::returnRoutes(context.session(), log, company);
    });
    return imported;
}

// The returned value holds the outcome, so a failed run is a present false; test the value itself
// and not merely whether there is one.
std::optional<bool> RavexPlanner::sendInitialVehicles(RoutingContext& context, qint64 company,
                                                      const QList<qint64>& vehicles) const
{
    return context.monitoringLog().show(company, [&](monitoring::MonitoringLog& log) {
        return monitoring::ravex::registerVehicles(context.session(), log, company, vehicles);
    });
}

// No initial load of its own: a load asked of it anyway writes PathFind's files, as it always has.
QString RavexPlanner::writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const
{
    return pathfind::writeInitialProducts(context, folder, company, produtos);
}

QString RavexPlanner::writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const
{
    return pathfind::writeInitialCustomers(context, folder, company, clientes);
}

QString RavexPlanner::writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const
{
    return pathfind::writeInitialVehicles(context, folder, veiculos);
}

namespace ravex {

// This is the way to the service for orders; writeDispatch does not call it and writes files
// instead.
bool sendOrders(RoutingContext& context, qint64 company, const QList<qint64>& orders)
{
    return context.monitoringLog().show(company, [&](monitoring::MonitoringLog& log) {
        return monitoring::ravex::registerOrders(context.session(), log, company, orders);
    });
}

} // namespace ravex
