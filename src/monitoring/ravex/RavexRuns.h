#pragma once

#include <QList>

namespace db {
class Session;
}

namespace monitoring {

class MonitoringLog;

// The company's Ravex runs around routing, for a caller that has no monitoring window: the runs of one
// request share one console, as they share one window on the screen, and every step goes to `log`.
// True when every run ended without a refusal and without a failed call.
namespace ravex {

// "Envia Pedidos" for each order, in the order given.
bool registerOrders(db::Session& session, MonitoringLog& log, qint64 company, const QList<qint64>& orders);
// "Envia Carga" for each vehicle, in the order given.
bool registerVehicles(db::Session& session, MonitoringLog& log, qint64 company, const QList<qint64>& vehicles);
// "Processa Retorno": the routes planned since the route query's pointer.
bool returnRoutes(db::Session& session, MonitoringLog& log, qint64 company);

} // namespace ravex
} // namespace monitoring
