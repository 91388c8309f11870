/*
 * Describes the four PathFind requests of a trip release without sending any of them: each builder
 * returns a MonitoringCall with its address, success rule, texts and callbacks, and the session
 * runs it. The stored status moves only in onSuccess, so a failed request leaves the manifest in
 * the state it had. The callbacks hold references to the TripQueries and, in the last two
 * builders, to the session, so a call must be run while those objects still exist.
 */
#include "monitoring/pathfind/PathFindTrip.h"

#include "core/Error.h"
#include "monitoring/MonitoringSession.h"

#include <nlohmann/json.hpp>

namespace monitoring::pathfind {

namespace {

const QString kVerique = QStringLiteral(", verique no console de integração");

// Common start of the three requests that carry their data in the address: the route id replaces
// :idRoute, there is no body, and the log shows the URL as the request. The callers add their
// success rule, texts and, where needed, the method.
MonitoringCall urlCall(const QString& resource, const QString& routeId, const QString& key)
{
    MonitoringCall call;
    call.resource = resource;
    call.placeholders = {{QStringLiteral(":idRoute"), routeId}};
    call.requestInLog = RequestInLog::Url;
    call.key = key;
    call.failureSuffix = kVerique;
    return call;
}

} // namespace

QByteArray confirmationBody(const QList<RoutePoint>& points)
{
    // Made an array explicitly: a default JSON value with nothing added would be written as null,
    // not as [].
    nlohmann::ordered_json pois = nlohmann::ordered_json::array();
    for (const RoutePoint& point : points)
        pois.push_back(point.poi.toStdString());
    // ordered_json keeps idRoute ahead of pois. Points A and B of route 7 give
    // [{"idRoute":"7","pois":["A","B"]}] once the brackets are added; no points give an empty
    // idRoute and an empty array.
    const nlohmann::ordered_json object = {
        {"idRoute", points.isEmpty() ? std::string() : points.first().routeId.toStdString()},
        {"pois", pois},
    };
    return "[" + QByteArray::fromStdString(object.dump()) + "]";
}

MonitoringCall confirmarCarregamento(TripQueries& queries, const QList<RoutePoint>& points, const QString& key)
{
    MonitoringCall call;
    call.resource = QStringLiteral("confirmarCarregamento");
    call.progressText = QStringLiteral("Enviando Carregamento dos Pedidos");
    call.body = confirmationBody(points);
    call.succeeded = success::statusIs(200);
    call.onSuccess = [&queries](const CallReply&) { queries.setStatus(1); };
    call.successText = QStringLiteral("Carregamento de Pedidos confirmado");
    call.situation = QStringLiteral("Confirmação de Careregamento Concluído");
    call.key = key;
    call.failurePrefix = QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Confirmação de Careregamento Pendente");
    return call;
}

MonitoringCall liberarViagem(TripQueries& queries, const QString& resource, const QString& routeId, const QString& key)
{
    MonitoringCall call = urlCall(resource, routeId, key);
    call.progressText = QStringLiteral("Enviando Liberação de Viagem");
    // 202 is HTTP's "accepted": the release has been requested, not granted. That is why success
    // stores 2 and not 3, and the outcome is asked for later with consultarLiberacaoViagem().
    call.succeeded = success::statusIs(202);
    call.onSuccess = [&queries](const CallReply&) { queries.setStatus(2); };
    call.successText = QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                                      "Liberada pelo sistema de monitoramento");
    call.situation = QStringLiteral("Liberação de Viagem Concluído");
    call.failurePrefix = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
    call.pendingIdentifier = QStringLiteral("Liberação de Viagem Pendente");
    return call;
}

MonitoringCall consultarLiberacaoViagem(MonitoringSession& monitoring, TripQueries& queries, const QString& routeId,
                                        const QString& key)
{
    MonitoringCall call = urlCall(QStringLiteral("consultaliberacaoViagem"), routeId, key);
    call.progressText = QStringLiteral("Consultando Liberação de Viagem");
    call.method = "GET";
    // The decision rests on a word in the reply, not on the HTTP status: a 200 whose status is not
    // DONE does not count as released.
    call.succeeded = success::topLevelIs(QStringLiteral("status"), QStringLiteral("DONE"));
    call.onSuccess = [&queries](const CallReply&) { queries.setStatus(3); };
    call.successText = QStringLiteral("Processo de Liberação de Viagem Concluído");
    call.situation = call.successText;
    // Any other status word: still being released; the user asks again later. No word is a failure.
    call.onRuleFailed = [&monitoring](const CallReply& reply) -> std::optional<bool> {
        // Three outcomes meet here. DONE has already gone to onSuccess and stored 3; another word
        // is logged and answered with true, which leaves the status at 2 so that Resolve can ask
        // again; a reply without the word gives nullopt and goes on as an ordinary failure.
        if (!reply.topLevel(QStringLiteral("status")))
            return std::nullopt;
        monitoring.exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), LogColour::Highlight);
        return true;
    };
    call.failurePrefix = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
    call.pendingIdentifier = QStringLiteral("Processo de Liberação de Viagem Pendente");
    return call;
}

MonitoringCall reverterLiberacaoViagem(MonitoringSession& monitoring, TripQueries& queries, const QString& routeId,
                                       const QString& key)
{
    MonitoringCall call = urlCall(QStringLiteral("reverterliberacaoViagem"), routeId, key);
    call.progressText = QStringLiteral("Cancelando Liberação de Viagem");
    call.succeeded = success::topLevelIs(QStringLiteral("status"), QStringLiteral("REVERTED"));
    // Back to 0, from where Envia can start the release again.
    call.onSuccess = [&queries](const CallReply&) { queries.setStatus(0); };
    call.successText = QStringLiteral("Liberação de Viagem Cancelada");
    call.situation = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído");
    // A status word other than REVERTED: the service refused. Its own line, and the failure is kept for
    // the call log as every failed operation is.
    call.onRuleFailed = [&monitoring](const CallReply& reply) -> std::optional<bool> {
        if (!reply.topLevel(QStringLiteral("status")))
            return std::nullopt;
        // The failure must be kept before the throw, since nothing after the throw runs. The
        // address stands in for the request because this call has no body. The status is not
        // touched, so the trip remains released at 3 and Cancela can be tried again.
        monitoring.keepFailure({false, reply.status, QStringLiteral("reverterliberacaoViagem"), QStringLiteral("Apenas url: ") + reply.url,
                                reply.text, QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente"), {}});
        monitoring.exibirLog(QStringLiteral("statuscode: %1 error: %2").arg(reply.status).arg(reply.text), LogColour::Red);
        throw norva::Abort();
    };
    call.failurePrefix = QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - ");
    call.pendingIdentifier = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente");
    return call;
}

} // namespace monitoring::pathfind
