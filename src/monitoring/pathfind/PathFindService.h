#pragma once

#include "monitoring/MonitoringService.h"

namespace monitoring::pathfind {

// Layout 'P': the trip release of one load manifest, one step of it per press.
class PathFindService : public MonitoringService {
public:
    MonitoringLayout layout() const override { return MonitoringLayout::PathFind; }
    QString name() const override { return QStringLiteral("PathFind"); }
    bool offers(TripAction action) const override;
    qint64 apiOf(const MonitoringParameters& parameters) const override { return parameters.idApiCargaPathfind.value_or(0); }
    ServiceAuthentication authentication() const override { return ServiceAuthentication::JsonToken; }
    void validate(ValidationCheck& check) const override;
    bool operate(ServiceCall& call, TripAction action) const override;
};

} // namespace monitoring::pathfind
