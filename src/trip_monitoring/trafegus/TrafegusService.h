#pragma once

#include "trip_monitoring/MonitoringService.h"

namespace trip_monitoring::trafegus {

// Layout 'T': the trip of one load manifest inserted, made effective or cancelled.
class TrafegusService : public MonitoringService {
public:
    MonitoringLayout layout() const override { return MonitoringLayout::Trafegus; }
    QString name() const override { return QStringLiteral("Trafegus"); }
    bool offers(TripAction action) const override;
    bool sendsApplicationHeader() const override { return true; }
    void validate(ValidationCheck& check) const override;
    bool operate(ServiceCall& call, TripAction action) const override;
};

} // namespace trip_monitoring::trafegus
