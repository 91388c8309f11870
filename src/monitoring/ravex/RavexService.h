#pragma once

#include "monitoring/MonitoringService.h"

namespace monitoring::ravex {

// Layout 'X': the invoiced trip of a load manifest, and the company's runs before and after routing
// (orders and vehicles registered, routes returned and cancelled).
class RavexService : public MonitoringService {
public:
    MonitoringLayout layout() const override { return MonitoringLayout::Ravex; }
    QString name() const override { return QStringLiteral("Ravex"); }
    bool offers(TripAction) const override { return true; }
    qint64 apiOf(const MonitoringParameters& parameters) const override { return parameters.idApiRavex.value_or(0); }
    ServiceAuthentication authentication() const override { return ServiceAuthentication::FormToken; }
    bool readsManifestOnOpen() const override { return false; }
    bool readsCrewOnOpen() const override { return false; }
    void validate(ValidationCheck& check) const override;
    bool operate(ServiceCall& call, TripAction action) const override;

private:
    bool operateRun(ServiceCall& call, TripAction action) const;
};

} // namespace monitoring::ravex
