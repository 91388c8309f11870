/*
 * Runs one validation from the database to the layout's own rules. ValidaParametrizacao fills a
 * ValidationCheck, reads the manifest's status into it and hands it to the service chosen by the
 * layout letter. That service reports through refuse() and can call checkTripState(), and the
 * result is returned with what was read on the way.
 */
#include "monitoring/TripValidation.h"

#include "monitoring/MonitoringService.h"
#include "monitoring/MonitoringSession.h"

namespace monitoring {

void ValidationCheck::refuse(const QString& recurso, const QString& identificador, const QString& message)
{
    monitoring.refuse(recurso, identificador, message);
    // Nothing here sets it back to true, so a later check that passes cannot undo a refusal.
    result.allowed = false;
}

void ValidationCheck::refuseWithoutApi()
{
    refuse(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"),
           QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
                          "Parâmetros Comerciais, aba Sistema Monitoramento"));
}

// Status 1 matches none of the tests, so both Envia and Resolve may go on from it.
void ValidationCheck::checkTripState(const QString& recurso, const QString& whenDone, const QString& whenUnderway)
{
    const int status = result.status;
    if (status == 0 && resolve())
        refuse(recurso, romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    if (status == 3 && (envia() || resolve()))
        refuse(recurso, romaneio, whenDone);
    if (status == 2 && envia())
        refuse(recurso, romaneio, whenUnderway);
}

TripValidation ValidaParametrizacao(MonitoringSession& monitoring, TripQueries& queries,
                                    const MonitoringParameters& parameters, const QString& layoutLetter)
{
    ValidationCheck check{monitoring, queries, parameters, {}, monitoring.actionLabel(), keyText(monitoring.manifest())};
    // Read before validate(), whose state tests depend on it.
    check.result.status = queries.Q_ValidaStatusRomaneio();
    monitoringServiceFor(monitoringLayoutOf(layoutLetter)).validate(check);
    return check.result;
}

QString withReason(const QString& reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral(" Motivo: ") + reason;
}

} // namespace monitoring
