#pragma once

#include "monitoring/MonitoringCall.h"
#include "monitoring/TripQueries.h"

namespace monitoring {

class MonitoringSession;

// The PathFind trip-release calls. Each success moves the manifest's STATUS_MONITORAMENTO:
// 0 -(confirm)-> 1 -(release request)-> 2 -(query answers DONE)-> 3 -(revert answers REVERTED)-> 0.
namespace pathfind {

// The confirmation body: one object in brackets, the first point's route and every point, all texts.
QByteArray confirmationBody(const QList<RoutePoint>& points);

MonitoringCall confirmarCarregamento(TripQueries& queries, const QList<RoutePoint>& points, const QString& key);
// resource: "consultarliberacaoViagem" on the Envia path, "liberarViagem" on the Resolve path.
MonitoringCall liberarViagem(TripQueries& queries, const QString& resource, const QString& routeId, const QString& key);
MonitoringCall consultarLiberacaoViagem(MonitoringSession& monitoring, TripQueries& queries, const QString& routeId,
                                        const QString& key);
MonitoringCall reverterLiberacaoViagem(MonitoringSession& monitoring, TripQueries& queries, const QString& routeId,
                                       const QString& key);

} // namespace pathfind
} // namespace monitoring
