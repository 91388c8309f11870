#include "monitoring/MonitoringService.h"

#include "monitoring/pathfind/PathFindService.h"
#include "monitoring/ravex/RavexService.h"
#include "monitoring/trafegus/TrafegusService.h"

namespace monitoring {

namespace {

// A company without a monitoring layout: the validation has refused already; what is left only
// authenticates, as the window always did.
class NoMonitoringService : public MonitoringService {
public:
    MonitoringLayout layout() const override { return MonitoringLayout::Nenhum; }
    QString name() const override { return QStringLiteral("de monitoramento"); }
    bool offers(TripAction) const override { return true; }
    bool operate(ServiceCall& call, TripAction) const override { return call.authenticate(); }
};

} // namespace

const MonitoringService& monitoringServiceFor(MonitoringLayout layout)
{
    static const NoMonitoringService none;
    static const pathfind::PathFindService pathFind;
    static const trafegus::TrafegusService trafegus;
    static const ravex::RavexService ravex;
    switch (layout) {
    case MonitoringLayout::PathFind: return pathFind;
    case MonitoringLayout::Trafegus: return trafegus;
    case MonitoringLayout::Ravex: return ravex;
    case MonitoringLayout::Nenhum: break;
    }
    return none;
}

} // namespace monitoring
