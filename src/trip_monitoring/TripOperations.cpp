/*
 * Runs the trip actions of the monitoring window, from reading the company's parameters to
 * choosing the service that carries out the action. open stores the request and picks the API; run
 * then wraps operate in the monitoring session's error handling. operate reads the parameters
 * again, validates, and branches by layout: some layouts have their own modules, while the
 * PathFind steps are the Operacao methods here. open must come before run, because the request and
 * the API id that operate uses are set there.
 */
#include "trip_monitoring/TripOperations.h"

#include "core/Dialogs.h"
#include "trip_monitoring/PathFindTrip.h"
#include "trip_monitoring/RavexInvoicedTrip.h"
#include "trip_monitoring/RavexRegistration.h"
#include "trip_monitoring/RavexRoutes.h"
#include "trip_monitoring/RavexRunLock.h"
#include "trip_monitoring/TrafegusTrip.h"

#include <optional>

namespace trip_monitoring {

namespace {

bool isTripAction(TripAction action)
{
    // These three act on the trip of a load manifest; the other actions are accepted for the Ravex
    // layout or when no layout is set.
    return action == TripAction::Envia || action == TripAction::Resolve || action == TripAction::Cancela;
}

// The Ravex runs that two sessions must not make at once for one company.
std::optional<ravex::RavexRun> exclusiveRun(TripAction action)
{
    // Cancelling a route gets no value here and so runs without a lock.
    switch (action) {
    case TripAction::EnviaPedido: return ravex::RavexRun::EnvioPedidos;
    case TripAction::EnviaCarga: return ravex::RavexRun::EnvioVeiculos;
    case TripAction::ProcessaRetorno: return ravex::RavexRun::RetornoRotas;
    default: return std::nullopt;
    }
}

} // namespace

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

// The console starts with no layout; the real one is set by open.
MonitoringConsole::MonitoringConsole(db::Session& session, MonitoringLog& log, platform::Dialogs* dialogs)
    : m_session(session), m_dialogs(dialogs), m_monitoring(session, log, MonitoringLayout::Nenhum)
{
}

void MonitoringConsole::open(const TripRequest& request)
{
    // Keeps the request for the later calls and gives the manifest number to the shared fields,
    // where the call log uses it as its key.
    m_request = request;
    m_monitoring.fields().vSequencialRomaneio = request.romaneio;
    TripQueries queries(m_session, request.company, request.romaneio);
    m_parameters = queries.Q_Parametros();
    m_monitoring.setLayout(m_parameters.layout());
    m_monitoring.fields().vIdApi = m_parameters.idApiOfLayout();
    m_orders.clear();
    m_crew = {};
    // Under the Ravex layout the orders are read only for the invoicing form, and the crew not at
    // all. Both were emptied above, so nothing of an earlier request remains.
    if (m_parameters.layout() != MonitoringLayout::Ravex || request.form == QLatin1String("Faturamento"))
        m_orders = queries.Q_Romaneio();
    if (m_parameters.layout() != MonitoringLayout::Ravex)
        m_crew = queries.Q_BuscaAjudanteRomaneio();
}

TripResult MonitoringConsole::run(TripAction action)
{
    // This stays false unless operate returns true, so an operation broken off midway cannot count
    // as completed.
    bool completed = false;
    const bool ranToEnd = m_monitoring.runOperation(actionLabel(action), [&] { completed = operate(action); });
    // Both are needed: the operation has to reach its end and also report success.
    return {ranToEnd && completed};
}

bool MonitoringConsole::operate(TripAction action)
{
    MonitoringFields& fields = m_monitoring.fields();
    // Only sending clears the error mark; the other actions start with whatever value it has.
    if (action == TripAction::Envia)
        fields.vErro = false;
    TripQueries queries(m_session, m_request.company, m_request.romaneio);
    // The layout as it stands now; the API stays the one chosen when the window showed.
    m_parameters = queries.Q_Parametros();
    const MonitoringLayout layout = m_parameters.layout();
    m_monitoring.setLayout(layout);
    // Validation comes before any lock, question or authentication, and its status later decides
    // which step applies.
    const TripValidation validation = ValidaParametrizacao(m_monitoring, queries, m_parameters, m_parameters.layoutIntegracao);
    if (!validation.allowed)
        return false;

    // Actions on orders, vehicles and routes of this layout are handled wholly in this block; its
    // trip actions go on to the common part below.
    if (layout == MonitoringLayout::Ravex && !isTripAction(action)) {
        // Declared outside the if, so that the lock lasts for the whole block and covers the
        // authentication and the operation, not just the moment it is taken.
        std::optional<ravex::RavexRunLock> runLock;
        if (const std::optional<ravex::RavexRun> run = exclusiveRun(action)) {
            runLock.emplace(m_session, *run, m_request.company);
            // When another session holds the same run for this company, the action is refused at
            // once, before authenticating.
            if (!runLock->acquired()) {
                m_monitoring.refuse(actionLabel(action), QStringLiteral("Execução em outra sessão"), ravex::RavexRunLock::refusal(*run));
                return false;
            }
        }
        if (!m_monitoring.Autenticacao(fields.vIdApi, QStringLiteral("Authenticate")))
            return false;
        switch (action) {
        case TripAction::EnviaPedido:
            return ravex::OperacaoEnviaPedido(m_monitoring, m_request.company, m_request.sequencialPedido,
                                              m_parameters.idEmpresaRavex);
        case TripAction::EnviaCarga: return ravex::OperacaoEnviaCarga(m_monitoring, m_request.codigoEquipamento);
        case TripAction::ProcessaRetorno: return ravex::OperacaoRoteirizadorRetorno(m_monitoring, m_request.company);
        default: break;
        }
        // Only the actions without a case above get this far, which leaves the cancelling of a
        // route. It needs a route id, and 0 means none was given.
        if (m_request.idRetornoRoteirizador == 0) {
            m_monitoring.refuse(actionLabel(action), QStringLiteral("Rota não informada"),
                                QStringLiteral("Atenção, nenhuma rota informada para cancelar."));
            return false;
        }
        return ravex::OperacaoRoteirizadorCancelaRotas(m_monitoring, m_request.idRetornoRoteirizador);
    }
    // With another layout set, the actions that do not concern a trip are refused, and the message
    // names the layout the company uses.
    if (!isTripAction(action) && layout != MonitoringLayout::Nenhum) {
        m_monitoring.refuse(actionLabel(action), QStringLiteral("Operação de outro layout"),
                            QStringLiteral("A operação %1 pertence ao layout de integração Ravex (X); a empresa %2 usa o layout %3.")
                                .arg(actionLabel(action))
                                .arg(m_request.company)
                                .arg(m_parameters.layoutIntegracao));
        return false;
    }
    // A trip is cancelled only when the clerk confirms it, asked after every check of the module's own
    // and before the first call; a Trafegus trip never sent has nothing to cancel and nothing to ask.
    const bool asks = action == TripAction::Cancela
        && (layout != MonitoringLayout::Trafegus || validation.status == 1 || validation.status == 2);
    if (layout == MonitoringLayout::Trafegus || layout == MonitoringLayout::Ravex) {
        // A manifest that cannot travel is refused before the authentication asks for anything.
        const auto authenticate = [&] {
            // The question comes first, and a refusal there skips the authentication. The modules
            // receive this as a function so that they can make their own checks before calling it.
            return (!asks || confirmaCancelamento()) && m_monitoring.Autenticacao(fields.vIdApi, QStringLiteral("Authenticate"));
        };
        if (layout == MonitoringLayout::Trafegus)
            return trafegus::operate(m_monitoring, action, m_request.company, m_request.romaneio, validation.status, authenticate);
        return ravex::operateInvoicedTrip(m_monitoring, action, m_request.company, m_request.romaneio, authenticate);
    }
    // The other two layouts ask inside the function above; here the question is asked directly,
    // still before authenticating.
    if (layout == MonitoringLayout::PathFind && asks && !confirmaCancelamento())
        return false;
    if (!m_monitoring.Autenticacao(fields.vIdApi, QStringLiteral("Authenticate")))
        return false;
    // Without the PathFind layout there is no call left to make, so a successful authentication is
    // the whole operation.
    if (layout != MonitoringLayout::PathFind)
        return true;

    // The route of the URLs comes from the manifest's rows as they are now.
    loadManifest();
    // The rows have just been read again, because routeId takes the route from the first of them
    // and those read by open may be out of date.
    switch (action) {
    case TripAction::Envia: return OperacaoEnvia(queries, validation);
    case TripAction::Resolve: return OperacaoResolve(queries, validation);
    case TripAction::Cancela: return OperacaoCancela(queries);
    default: return true;
    }
}

bool MonitoringConsole::OperacaoEnvia(TripQueries& queries, const TripValidation& validation)
{
    m_monitoring.exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), LogColour::Black);
    // The release below is requested only if the loading was confirmed; a failure here ends the
    // operation.
    if (!m_monitoring.call(pathfind::confirmarCarregamento(queries, validation.points, key())))
        return false;
    return m_monitoring.call(pathfind::liberarViagem(queries, QStringLiteral("consultarliberacaoViagem"), routeId(), key()));
}

bool MonitoringConsole::OperacaoResolve(TripQueries& queries, const TripValidation& validation)
{
    // One press does at most one step, by the state the validation read.
    if (validation.status == 1)
        return m_monitoring.call(pathfind::liberarViagem(queries, QStringLiteral("liberarViagem"), routeId(), key()));
    if (validation.status == 2)
        return m_monitoring.call(pathfind::consultarLiberacaoViagem(m_monitoring, queries, routeId(), key()));
    // In any other state there is nothing to resolve, which counts as success and makes no call.
    return true;
}

bool MonitoringConsole::OperacaoCancela(TripQueries& queries)
{
    // The user has already confirmed by this point, as operate asks before it authenticates.
    return m_monitoring.call(pathfind::reverterLiberacaoViagem(m_monitoring, queries, routeId(), key()));
}

bool MonitoringConsole::confirmaCancelamento()
{
    // Without dialogs nobody can answer, so the result is no and a cancellation that needs
    // confirming does not go ahead.
    return m_dialogs
        && m_dialogs->question(QStringLiteral("Confirma o cancelamento da viagem do romaneio %1?").arg(keyText(m_request.romaneio)));
}

void MonitoringConsole::loadManifest()
{
    m_orders = TripQueries(m_session, m_request.company, m_request.romaneio).Q_Romaneio();
}

QString MonitoringConsole::routeId() const
{
    // The whole trip uses the route of its first order; a manifest without orders gives "0", so
    // the URL still gets a value.
    return m_orders.isEmpty() ? QStringLiteral("0") : m_orders.first().rotaMonitoramentoId;
}

QString MonitoringConsole::key() const
{
    return keyText(m_request.romaneio);
}

TripResult runTripOperation(db::Session& session, MonitoringLog& log, const TripRequest& request, TripAction action,
                            platform::Dialogs* dialogs)
{
    // The console lives for this one operation, and opening and running it in this order meets its
    // requirement. Passing no dialogs means that cancellations which ask for confirmation end
    // without success.
    MonitoringConsole console(session, log, dialogs);
    console.open(request);
    return console.run(action);
}

} // namespace trip_monitoring
