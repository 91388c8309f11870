#include "trip_monitoring/trafegus/TrafegusService.h"

#include "trip_monitoring/trafegus/TrafegusTrip.h"
#include "trip_monitoring/TripOperations.h"

namespace trip_monitoring::trafegus {

bool TrafegusService::offers(TripAction action) const
{
    return action == TripAction::Envia || action == TripAction::Resolve || action == TripAction::Cancela;
}

bool TrafegusService::operate(ServiceCall& call, TripAction action) const
{
    // A trip never sent has nothing to cancel and nothing to ask; a manifest that cannot travel is
    // refused before the authentication asks for anything.
    const int status = call.validation.status;
    const bool asks = action == TripAction::Cancela && (status == 1 || status == 2);
    return trafegus::operate(call.monitoring, action, call.request.company, call.request.romaneio, status,
                             [&] { return (!asks || call.confirmCancel()) && call.authenticate(); });
}

} // namespace trip_monitoring::trafegus
