/*
 * Runs one trip operation for a load manifest, from loading its parameters to reporting the
 * result. open() must come before run(): it sets the manifest and API in the session and loads the
 * rows the operations work on. run() wraps operate() in the session's failure handling, and
 * operate() validates, checks that the layout's service offers the action and hands over to that
 * service.
 */
#include "monitoring/TripOperations.h"

#include "core/Dialogs.h"
#include "monitoring/MonitoringService.h"

namespace monitoring {

// The label also names the call in a refusal, so its text reaches the kept failure.
QString actionLabel(TripAction action)
{
    switch (action) {
    case TripAction::Envia: return QStringLiteral("Envia");
    case TripAction::Resolve: return QStringLiteral("Resolve");
    case TripAction::Cancela: return QStringLiteral("Cancela");
    case TripAction::EnviaPedido: return QStringLiteral("Envia Pedido");
    case TripAction::EnviaCarga: return QStringLiteral("Envia Carga");
    case TripAction::ProcessaRetorno: return QStringLiteral("Processa Retorno");
    case TripAction::CancelaRota: return QStringLiteral("Cancela Rota");
    }
    return {};
}

MonitoringConsole::MonitoringConsole(db::Session& session, MonitoringLog& log, platform::Dialogs* dialogs)
    : m_session(session), m_dialogs(dialogs), m_monitoring(session, log, MonitoringLayout::Nenhum)
{
}

void MonitoringConsole::open(const TripRequest& request)
{
    // The request is copied, so positionOn() can change the order and vehicle between runs without
    // touching the opener's own.
    m_request = request;
    m_monitoring.setManifest(request.romaneio);
    TripQueries queries(m_session, request.company, request.romaneio);
    m_parameters = queries.Q_Parametros();
    m_monitoring.setLayout(m_parameters.layout());
    m_monitoring.setApiId(m_parameters.idApiOfLayout());
    // Emptied first because not every service reads these rows: a console opened again must not
    // keep the previous trip's orders or crew.
    m_orders.clear();
    m_crew = {};
    const MonitoringService& service = monitoringServiceFor(m_parameters.layout());
    if (service.readsManifestOnOpen() || request.form == QLatin1String("Faturamento"))
        m_orders = queries.Q_Romaneio();
    if (service.readsCrewOnOpen())
        m_crew = queries.Q_BuscaAjudanteRomaneio();
}

TripResult MonitoringConsole::run(TripAction action)
{
    // Stays false when the operation raises, as the assignment is then never reached.
    bool completed = false;
    const bool ranToEnd = m_monitoring.runOperation(actionLabel(action), [&] { completed = operate(action); });
    // Both flags are needed: a refusal raises nothing, so runOperation() returns true while
    // operate() returned false.
    return {ranToEnd && completed, m_monitoring.failure(), m_monitoring.refused()};
}

bool MonitoringConsole::operate(TripAction action)
{
    // Other actions leave the flag alone, so a refusal during Envia still shows in the result of a
    // later Resolve.
    if (action == TripAction::Envia)
        m_monitoring.setRefused(false);
    TripQueries queries(m_session, m_request.company, m_request.romaneio);
    // The layout as it stands now; the API stays the one chosen when the window showed.
    m_parameters = queries.Q_Parametros();
    const MonitoringLayout layout = m_parameters.layout();
    // Set before anything is sent, since the session takes the service name and the application
    // header from its layout.
    m_monitoring.setLayout(layout);
    const TripValidation validation = ValidaParametrizacao(m_monitoring, queries, m_parameters, m_parameters.layoutIntegracao);
    if (!validation.allowed)
        return false;

    const MonitoringService& service = monitoringServiceFor(layout);
    // Checked after validation and before authentication, so an action of another layout costs no
    // request.
    if (!service.offers(action)) {
        m_monitoring.refuse(actionLabel(action), QStringLiteral("Operação de outro layout"),
                            QStringLiteral("A operação %1 pertence ao layout de integração Ravex (X); a empresa %2 usa o layout %3.")
                                .arg(actionLabel(action))
                                .arg(m_request.company)
                                .arg(m_parameters.layoutIntegracao));
        return false;
    }
    // A trip is cancelled only when the clerk confirms it, asked after every check of the module's own
    // and before the first call.
    ServiceCall call{m_monitoring,
                     m_request,
                     m_parameters,
                     queries,
                     validation,
                     m_orders,
                     [&] { return m_monitoring.Autenticacao(m_monitoring.apiId(), QStringLiteral("Authenticate")); },
                     [&] { return confirmaCancelamento(); }};
    // Authentication and the question are passed as functions, so the service decides when, and
    // whether, each one runs.
    return service.operate(call, action);
}

bool MonitoringConsole::confirmaCancelamento()
{
    return m_dialogs
        && m_dialogs->question(QStringLiteral("Confirma o cancelamento da viagem do romaneio %1?").arg(keyText(m_request.romaneio)));
}

// The console lives only for this call; the result is returned by value and outlives it.
TripResult runTripOperation(db::Session& session, MonitoringLog& log, const TripRequest& request, TripAction action,
                            platform::Dialogs* dialogs)
{
    MonitoringConsole console(session, log, dialogs);
    console.open(request);
    return console.run(action);
}

} // namespace monitoring
