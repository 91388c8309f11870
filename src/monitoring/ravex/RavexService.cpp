/*
 * Directs each monitoring action to its Ravex operation. Envia, Resolve and Cancela work on the
 * invoiced trip of a load manifest. The other actions are runs: they first take a lock per company
 * where two sessions must not overlap, then authenticate, then call their operation.
 */
#include "monitoring/ravex/RavexService.h"

#include "monitoring/MonitoringSession.h"
#include "monitoring/ravex/RavexInvoicedTrip.h"
#include "monitoring/ravex/RavexRegistration.h"
#include "monitoring/ravex/RavexRoutes.h"
#include "monitoring/ravex/RavexRunLock.h"
#include "monitoring/TripOperations.h"

#include <optional>

namespace monitoring::ravex {

namespace {

// The Ravex runs that two sessions must not make at once for one company.
std::optional<RavexRun> exclusiveRun(TripAction action)
{
    switch (action) {
    case TripAction::EnviaPedido: return RavexRun::EnvioPedidos;
    case TripAction::EnviaCarga: return RavexRun::EnvioVeiculos;
    case TripAction::ProcessaRetorno: return RavexRun::RetornoRotas;
    default: return std::nullopt;
    }
}

} // namespace

void RavexService::validate(ValidationCheck& check) const
{
    if (!check.parameters.idApiRavex)
        check.refuseWithoutApi();
}

bool RavexService::operate(ServiceCall& call, TripAction action) const
{
    if (action != TripAction::Envia && action != TripAction::Resolve && action != TripAction::Cancela)
        return operateRun(call, action);
    // A manifest that cannot travel is refused before the authentication asks for anything.
    const bool asks = action == TripAction::Cancela;
    // The callback leaves it to operateInvoicedTrip when to authenticate. For Cancela the
    // confirmation is asked first, and without it the && ends the callback before any
    // authentication.
    return operateInvoicedTrip(call.monitoring, action, call.request.company, call.request.romaneio,
                               [&] { return (!asks || call.confirmCancel()) && call.authenticate(); });
}

bool RavexService::operateRun(ServiceCall& call, TripAction action) const
{
    MonitoringSession& monitoring = call.monitoring;
    const TripRequest& request = call.request;
    // Declared outside the if so that the lock lasts until the function returns, covering the
    // authentication and the whole operation. The guard cannot be copied, hence the emplace.
    std::optional<RavexRunLock> runLock;
    if (const std::optional<RavexRun> run = exclusiveRun(action)) {
        runLock.emplace(monitoring.database(), *run, request.company);
        if (!runLock->acquired()) {
            monitoring.refuse(actionLabel(action), QStringLiteral("Execução em outra sessão"), RavexRunLock::refusal(*run));
            return false;
        }
    }
    if (!call.authenticate())
        return false;
    switch (action) {
    case TripAction::EnviaPedido:
        return OperacaoEnviaPedido(monitoring, request.company, request.sequencialPedido, call.parameters.idEmpresaRavex);
    case TripAction::EnviaCarga: return OperacaoEnviaCarga(monitoring, request.codigoEquipamento);
    case TripAction::ProcessaRetorno: return OperacaoRoteirizadorRetorno(monitoring, request.company);
    default: break;
    }
    // Whatever the switch did not handle is treated as the cancelling of a route. It runs without
    // a lock and needs a route id, where 0 means that none was given.
    if (request.idRetornoRoteirizador == 0) {
        monitoring.refuse(actionLabel(action), QStringLiteral("Rota não informada"),
                          QStringLiteral("Atenção, nenhuma rota informada para cancelar."));
        return false;
    }
    return OperacaoRoteirizadorCancelaRotas(monitoring, request.idRetornoRoteirizador);
}

} // namespace monitoring::ravex
