#pragma once

#include "trip_monitoring/TripQueries.h"

#include <QString>

namespace trip_monitoring {

class MonitoringSession;

// What ValidaParametrizacao read on its way: the trip state and the manifest's points of interest,
// which the operations go on with.
struct TripValidation {
    bool allowed = true;
    int status = 0;
    QList<RoutePoint> points;
};

// Whether the operation named by the session's actionLabel() may go on for the layout letter: each
// refusal is a red line, 999 and refused() (MonitoringSession::refuse). A refusal does not skip the later
// checks, except those that only make sense when an earlier one passed, so several lines can appear.
TripValidation ValidaParametrizacao(MonitoringSession& monitoring, TripQueries& queries,
                                    const MonitoringParameters& parameters, const QString& layoutLetter);

} // namespace trip_monitoring
