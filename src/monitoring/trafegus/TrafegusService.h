#pragma once

#include "monitoring/MonitoringService.h"

namespace monitoring::trafegus {

// Layout 'T': the trip of one load manifest inserted, made effective or cancelled.
class TrafegusService : public MonitoringService {
public:
    MonitoringLayout layout() const override { return MonitoringLayout::Trafegus; }
    QString name() const override { return QStringLiteral("Trafegus"); }
    bool offers(TripAction action) const override;
    qint64 apiOf(const MonitoringParameters& parameters) const override { return parameters.idApiCargaTrafegus.value_or(0); }
    bool sendsApplicationHeader() const override { return true; }
    void validate(ValidationCheck& check) const override;
    bool operate(ServiceCall& call, TripAction action) const override;
};

} // namespace monitoring::trafegus
