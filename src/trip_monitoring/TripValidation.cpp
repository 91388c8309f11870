/*
 * Judges a trip operation from the manifest's status, the configured parameters and, for layout P,
 * its orders and points of interest. The status is read once, before the checks, and they run in
 * sequence: parameters first, then status against action, then routes. Refusals go to the session
 * as they are found, while the returned record keeps the verdict with the data already read, so
 * the caller need not query it again.
 */
#include "trip_monitoring/TripValidation.h"

#include "trip_monitoring/MonitoringSession.h"

namespace trip_monitoring {

namespace {

const QString kParametrizacao = QStringLiteral("Parametrização");
const QString kApiNaoEncontrada = QStringLiteral("API não encontrada");
const QString kApiNaoParametrizada = QStringLiteral(
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
    "Comerciais, aba Sistema Monitoramento");

} // namespace

// A letter other than P, T or X meets no check and comes back allowed, with the status filled in
// and no points. The action label is compared exactly, case included; one that matches none of the
// three names switches off the status rules but not the parameter and route checks.
TripValidation ValidaParametrizacao(MonitoringSession& monitoring, TripQueries& queries,
                                    const MonitoringParameters& parameters, const QString& layoutLetter)
{
    TripValidation result;
    result.status = queries.Q_ValidaStatusRomaneio();
    const int status = result.status;
    const QString action = monitoring.actionLabel();
    const QString romaneio = keyText(monitoring.manifest());
    const bool pathFind = layoutLetter == QLatin1String("P");
    const bool trafegus = layoutLetter == QLatin1String("T");
    const bool ravex = layoutLetter == QLatin1String("X");
    const bool envia = action == QLatin1String("Envia");
    const bool resolve = action == QLatin1String("Resolve");
    const bool cancela = action == QLatin1String("Cancela");

    // The only place where allowed changes, and it only goes to false, so a later check that
    // passes cannot undo an earlier refusal.
    const auto refuse = [&](const QString& recurso, const QString& identificador, const QString& message) {
        monitoring.refuse(recurso, identificador, message);
        result.allowed = false;
    };

    // Cancelling under P needs status 3, the opposite of T below, where status 3 refuses the
    // cancel. The same number means released in one layout and cancelled in the other.
    if (pathFind) {
        if (!parameters.idApiCargaPathfind)
            refuse(kParametrizacao, kApiNaoEncontrada, kApiNaoParametrizada);
        else if (status != 3 && cancela)
            refuse(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
                   QStringLiteral("Atenção viagem não liberada!"));
    }
    if (ravex && !parameters.idApiRavex)
        refuse(kParametrizacao, kApiNaoEncontrada, kApiNaoParametrizada);
    if (trafegus) {
        if (!parameters.idApiCargaTrafegus)
            refuse(kParametrizacao, kApiNaoEncontrada, kApiNaoParametrizada);
        else if (parameters.codigoPgrPadrao.isEmpty())
            refuse(kParametrizacao, QStringLiteral("Código PGR Padrão não encontrada"),
                   QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                                  "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
        // These run even when the parameters above were refused: with no API id, status 1 and
        // Envia, the user gets two refusals, one for the setup and one for the scheduled trip.
        const QString recurso = QStringLiteral("Validação Romaneio Trafegus");
        if (status == 1 && envia)
            refuse(recurso, romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
        if (status == 3 && cancela)
            refuse(recurso, romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    }
    // Rules both layouts share, differing only in wording. Status 1 with Envia passes here, so
    // under P it is accepted, while T has already refused it above.
    if (pathFind || trafegus) {
        const QString recurso = pathFind ? QStringLiteral("Validação Romaneio Pathfind")
                                         : QStringLiteral("Validação Romaneio Trafegus");
        if (status == 0 && resolve)
            refuse(recurso, romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
        if (status == 3 && (envia || resolve))
            refuse(recurso, romaneio, pathFind ? QStringLiteral("Viagem Liberada") : QStringLiteral("Atenção Viagem Cancelada"));
        if (status == 2 && envia)
            refuse(recurso, romaneio, pathFind ? QStringLiteral("Viagem em Liberação, utilize a opção Resolve")
                                               : QStringLiteral("Atenção Viagem Enviada!"));
    }
    if (pathFind) {
        // Only the first order without a route is named, however many the query returns.
        const QList<OrderWithoutRoute> withoutRoute = queries.Q_ValidaRotaIdRomaneio();
        if (!withoutRoute.isEmpty())
            refuse(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
                   QStringLiteral("Atenção, pedido ") + keyText(withoutRoute.first().sequencialPedido)
                       + QStringLiteral(" não possui id de monitoramento informado "));
        // Read even after a refusal, so points is filled for P whatever the verdict; the
        // empty-list message appears only if nothing was refused before.
        result.points = queries.Q_ValidaRotaMonitoramentoPOI();
        if (result.allowed && result.points.isEmpty())
            refuse(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                   QStringLiteral("Atenção, pedido ") + QStringLiteral(" não possui poi de monitoramento informado "));
    }
    return result;
}

} // namespace trip_monitoring
