/*
 * Decides whether a PathFind operation may start, then makes the calls for the button pressed.
 * validate() leaves the trip status and the points of interest in its result, and the operations
 * build on both: Envia sends those points, and Resolve picks its step by that status. Each step is
 * a MonitoringCall that the session runs, and its success stores the next status. Cancela leads
 * from a released trip back to status 0.
 */
#include "monitoring/pathfind/PathFindService.h"

#include "monitoring/MonitoringSession.h"
#include "monitoring/pathfind/PathFindTrip.h"
#include "monitoring/TripOperations.h"

namespace monitoring::pathfind {

namespace {

// One route serves the whole manifest, taken from its first row. Without rows it is "0", the same
// text a null route id gives.
QString routeIdOf(const QList<ManifestOrder>& orders)
{
    return orders.isEmpty() ? QStringLiteral("0") : orders.first().rotaMonitoramentoId;
}

bool OperacaoEnvia(ServiceCall& call, const QString& routeId, const QString& key)
{
    call.monitoring.exibirLog(QStringLiteral("Integração Monitoramento de Viagens..."), LogColour::Black);
    if (!call.monitoring.call(confirmarCarregamento(call.queries, call.validation.points, key)).completed)
        return false;
    // Sent only once the confirmation has completed and stored status 1. If this call fails the
    // status stays 1, and Resolve can then send the release on its own.
    return call.monitoring.call(liberarViagem(call.queries, QStringLiteral("consultarliberacaoViagem"), routeId, key)).completed;
}

bool OperacaoResolve(ServiceCall& call, const QString& routeId, const QString& key)
{
    // One press does at most one step, by the state the validation read.
    if (call.validation.status == 1)
        return call.monitoring.call(liberarViagem(call.queries, QStringLiteral("liberarViagem"), routeId, key)).completed;
    if (call.validation.status == 2)
        return call.monitoring.call(consultarLiberacaoViagem(call.monitoring, call.queries, routeId, key)).completed;
    // checkTripState() refuses Resolve for 0 and 3, so only a status outside 0 to 3 is left for
    // this line.
    return true;
}

bool OperacaoCancela(ServiceCall& call, const QString& routeId, const QString& key)
{
    return call.monitoring.call(reverterLiberacaoViagem(call.monitoring, call.queries, routeId, key)).completed;
}

} // namespace

bool PathFindService::offers(TripAction action) const
{
    return action == TripAction::Envia || action == TripAction::Resolve || action == TripAction::Cancela;
}

void PathFindService::validate(ValidationCheck& check) const
{
    if (!check.parameters.idApiCargaPathfind)
        check.refuseWithoutApi();
    else if (check.result.status != 3 && check.cancela())
        check.refuse(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
                     QStringLiteral("Atenção viagem não liberada!"));
    // Cancela passes through here untouched: these tests look only at Envia and Resolve.
    check.checkTripState(QStringLiteral("Validação Romaneio Pathfind"), QStringLiteral("Viagem Liberada"),
                         QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));
    const QList<OrderWithoutRoute> withoutRoute = check.queries.Q_ValidaRotaIdRomaneio();
    if (!withoutRoute.isEmpty())
        check.refuse(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
                     QStringLiteral("Atenção, pedido ") + keyText(withoutRoute.first().sequencialPedido)
                         + QStringLiteral(" não possui id de monitoramento informado "));
    // Loaded whatever was found so far, because OperacaoEnvia builds its confirmation from this
    // list.
    check.result.points = check.queries.Q_ValidaRotaMonitoramentoPOI();
    // Missing points are reported only when nothing else was refused.
    if (check.result.allowed && check.result.points.isEmpty())
        check.refuse(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                     QStringLiteral("Atenção, pedido ") + QStringLiteral(" não possui poi de monitoramento informado "));
}

bool PathFindService::operate(ServiceCall& call, TripAction action) const
{
    // The confirmation applies to Cancela alone and comes before authenticate(), so a declined
    // cancel ends without any call.
    if (action == TripAction::Cancela && !call.confirmCancel())
        return false;
    if (!call.authenticate())
        return false;
    // The route of the URLs comes from the manifest's rows as they are now.
    call.orders = TripQueries(call.monitoring.database(), call.request.company, call.request.romaneio).Q_Romaneio();
    const QString routeId = routeIdOf(call.orders);
    const QString key = keyText(call.request.romaneio);
    switch (action) {
    case TripAction::Envia: return OperacaoEnvia(call, routeId, key);
    case TripAction::Resolve: return OperacaoResolve(call, routeId, key);
    case TripAction::Cancela: return OperacaoCancela(call, routeId, key);
    default: return true;
    }
}

} // namespace monitoring::pathfind
