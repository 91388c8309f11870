/*
 * Runs the Ravex actions without a window: each function opens one MonitoringConsole on the
 * company, positions it on an order or vehicle where the run needs one, and runs the matching
 * TripAction. An empty list runs nothing and returns true.
 */
#include "monitoring/ravex/RavexRuns.h"

#include "monitoring/TripOperations.h"

namespace monitoring::ravex {

bool registerOrders(db::Session& session, MonitoringLog& log, qint64 company, const QList<qint64>& orders)
{
    MonitoringConsole console(session, log);
    console.open({company, 0, {}, 0, 0, 0});
    bool completed = true;
    for (const qint64 order : orders) {
        console.positionOn(order, 0);
        // The run stands before the && so that an earlier failure does not skip the remaining
        // orders; the result still stays false.
        completed = console.run(TripAction::EnviaPedido).completed && completed;
    }
    return completed;
}

bool registerVehicles(db::Session& session, MonitoringLog& log, qint64 company, const QList<qint64>& vehicles)
{
    MonitoringConsole console(session, log);
    console.open({company, 0, {}, 0, 0, 0});
    bool completed = true;
    for (const qint64 vehicle : vehicles) {
        console.positionOn(0, vehicle);
        completed = console.run(TripAction::EnviaCarga).completed && completed;
    }
    return completed;
}

bool returnRoutes(db::Session& session, MonitoringLog& log, qint64 company)
{
    MonitoringConsole console(session, log);
    console.open({company, 0, {}, 0, 0, 0});
    return console.run(TripAction::ProcessaRetorno).completed;
}

} // namespace monitoring::ravex
