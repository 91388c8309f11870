#pragma once

#include "monitoring/TripQueries.h"

#include <QString>

namespace monitoring {

class MonitoringSession;

// What ValidaParametrizacao read on its way: the trip state and the manifest's points of interest,
// which the operations go on with.
struct TripValidation {
    bool allowed = true;
    int status = 0;
    QList<RoutePoint> points;
};

// A validation as it goes: what it reads with and what it has found so far.
struct ValidationCheck {
    MonitoringSession& monitoring;
    TripQueries& queries;
    const MonitoringParameters& parameters;
    TripValidation result;
    QString action;   // the label of the operation
    QString romaneio; // the load manifest's digits

    bool envia() const { return action == QLatin1String("Envia"); }
    bool resolve() const { return action == QLatin1String("Resolve"); }
    bool cancela() const { return action == QLatin1String("Cancela"); }
    // A red line, 999 and refused() (MonitoringSession::refuse); the operation does not go on.
    void refuse(const QString& recurso, const QString& identificador, const QString& message);
    void refuseWithoutApi();
    // The trip states that Envia and Resolve cannot go from, with the service's own texts.
    void checkTripState(const QString& recurso, const QString& whenDone, const QString& whenUnderway);
};

// Whether the operation named by the session's actionLabel() may go on for the layout letter: each
// refusal is a red line, 999 and refused() (MonitoringSession::refuse). A refusal does not skip the later
// checks, except those that only make sense when an earlier one passed, so several lines can appear.
// What follows a refusal that lists its possible causes: " Motivo: " and the one that applies; empty
// when none is known.
QString withReason(const QString& reason);

TripValidation ValidaParametrizacao(MonitoringSession& monitoring, TripQueries& queries,
                                    const MonitoringParameters& parameters, const QString& layoutLetter);

} // namespace monitoring
