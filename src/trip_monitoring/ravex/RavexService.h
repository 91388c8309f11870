#pragma once

#include "trip_monitoring/MonitoringService.h"

namespace trip_monitoring::ravex {

// Layout 'X': the invoiced trip of a load manifest, and the company's runs before and after routing
// (orders and vehicles registered, routes returned and cancelled).
class RavexService : public MonitoringService {
public:
    MonitoringLayout layout() const override { return MonitoringLayout::Ravex; }
    QString name() const override { return QStringLiteral("Ravex"); }
    bool offers(TripAction) const override { return true; }
    ServiceAuthentication authentication() const override { return ServiceAuthentication::FormToken; }
    bool readsManifestOnOpen() const override { return false; }
    bool readsCrewOnOpen() const override { return false; }
    void validate(ValidationCheck& check) const override;
    bool operate(ServiceCall& call, TripAction action) const override;

private:
    bool operateRun(ServiceCall& call, TripAction action) const;
};

} // namespace trip_monitoring::ravex
