/*
 * Decides which trip actions this layout takes, raises the refusals that settings and trip status
 * call for, and passes an accepted action on to the trip protocol. operate works from the status
 * stored in the call's validation, so validation has to run before it.
 */
#include "monitoring/trafegus/TrafegusService.h"

#include "monitoring/trafegus/TrafegusTrip.h"
#include "monitoring/TripOperations.h"

namespace monitoring::trafegus {

bool TrafegusService::offers(TripAction action) const
{
    return action == TripAction::Envia || action == TripAction::Resolve || action == TripAction::Cancela;
}

void TrafegusService::validate(ValidationCheck& check) const
{
    if (!check.parameters.idApiCargaTrafegus)
        check.refuseWithoutApi();
    else if (check.parameters.codigoPgrPadrao.isEmpty())
        check.refuse(QStringLiteral("Parametrização"), QStringLiteral("Código PGR Padrão não encontrada"),
                     QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                                    "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    const QString recurso = QStringLiteral("Validação Romaneio Trafegus");
    const int status = check.result.status;
    // Status 1 is a trip inserted but not yet made effective. Sending it again would repeat the
    // insert, so the user is pointed to Resolve, which performs just the status change.
    if (status == 1 && check.envia())
        check.refuse(recurso, check.romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
    if (status == 3 && check.cancela())
        check.refuse(recurso, check.romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    check.checkTripState(recurso, QStringLiteral("Atenção Viagem Cancelada"), QStringLiteral("Atenção Viagem Enviada!"));
}

bool TrafegusService::operate(ServiceCall& call, TripAction action) const
{
    // A trip never sent has nothing to cancel and nothing to ask; a manifest that cannot travel is
    // refused before the authentication asks for anything.
    const int status = call.validation.status;
    const bool asks = action == TripAction::Cancela && (status == 1 || status == 2);
    // The && keeps the order: a user who declines the cancellation is not asked to authenticate,
    // and the lambda answers false, which stops the action before its calls.
    return trafegus::operate(call.monitoring, action, call.request.company, call.request.romaneio, status,
                             [&] { return (!asks || call.confirmCancel()) && call.authenticate(); });
}

} // namespace monitoring::trafegus
