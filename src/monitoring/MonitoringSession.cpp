#include "monitoring/MonitoringSession.h"

#include "core/Error.h"
#include "db/Sequences.h"
#include "db/StatementBatch.h"
#include "monitoring/IntegrationIds.h"
#include "monitoring/JsonFields.h"
#include "monitoring/MonitoringService.h"

#include <QUrl>

namespace monitoring {

MonitoringSession::MonitoringSession(db::Session& session, MonitoringLog& log, MonitoringLayout layout)
    : m_session(session), m_log(log), m_layout(layout),
      m_client(QStringLiteral("do sistema de monitoramento"), DefaultTimeoutMilliseconds)
{
    // Plain http only on this machine; redirects only within the service, which holds the token.
    m_client.setTransport(net::HttpClient::Transport::HttpsOrLoopback);
    m_client.setRedirects(net::HttpClient::Redirects::SameOrigin);
}

void MonitoringSession::exibirLog(const QString& text, LogColour colour)
{
    // Whoever quotes a peer's text here, the line stays readable and free of the session's secrets.
    m_log.line(excerpt(m_secrets.blanked(text), kLineCharacters), colour);
}

void MonitoringSession::knowSecretsOf(const IntegrationResource& resource)
{
    m_secrets.addPassword(resource.senha);
    m_secrets.addBasicCredential(resource.usuario, resource.senha);
    m_secrets.addToken(resource.token.trimmed());
}

bool MonitoringSession::writeCallLog(CallLogEntry entry)
{
    for (QString* text : {&entry.situation, &entry.reply, &entry.request, &entry.key})
        *text = m_secrets.blanked(*text);
    return GravaLogIntegracao(m_session, entry);
}

QString MonitoringSession::serviceName() const
{
    return monitoringServiceFor(m_layout).name();
}

void MonitoringSession::refuse(const QString& recurso, const QString& identificador, const QString& message)
{
    m_failure.status = 999;
    m_failure.resource = recurso;
    m_failure.situation = identificador;
    m_failure.request.clear();
    exibirLog(message, LogColour::Red);
    m_refused = true;
}

IntegrationResource MonitoringSession::lookUpResource(const QString& resourceName, SequenceDraw* alongside)
{
    std::optional<IntegrationResource> resource =
        IntegrationRegistry(m_session).Q_ParametrosIntegracao(m_apiId, resourceName, alongside);
    m_loadedResource = resource ? resourceName : QString();
    if (resource)
        knowSecretsOf(*resource);
    if (resource && resource->hasCredentials())
        return *resource;
    m_failure.status = 999;
    m_failure.resource = resourceName;
    m_failure.request.clear();
    m_failure.situation = QStringLiteral("Autenticação Pendente");
    exibirLog(QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"), LogColour::Red);
    throw norva::Abort();
}

CallOutcome MonitoringSession::call(const MonitoringCall& description)
{
    if (!description.progressText.isEmpty())
        exibirLog(description.progressText, LogColour::Black);
    // The id of the call's log row travels with the lookup: one round trip fewer after the reply. A call
    // that fails leaves its value unused, as a sequence may.
    std::optional<SequenceDraw> logId;
    if (description.writesCallLog)
        logId.emplace(m_session, QString::fromLatin1(kCallLogSequence));
    const IntegrationResource resource = lookUpResource(description.resource, logId ? &*logId : nullptr);

    net::HttpRequest request;
    const QString url = callUrl(resource.recurso, description);
    request.method = description.method;
    request.url = QUrl(url);
    request.service = serviceName();
    request.setJsonBody(description.body);
    if (!m_authorization.isEmpty())
        request.setHeader("Authorization", m_authorization);
    if (monitoringServiceFor(m_layout).sendsApplicationHeader() && !resource.codigoAplicacao.isEmpty())
        request.setHeader("X-App-Trafegus", resource.codigoAplicacao.toUtf8());
    const bool urlOnly = description.requestInLog == RequestInLog::Url;
    const QString requestText = urlOnly ? url : QString::fromUtf8(description.body);
    const QString failureRequest = urlOnly ? QStringLiteral("Apenas url: ") + url : requestText;

    CallReply reply;
    reply.url = url;
    QString received;
    const auto exchange = [&] {
        try {
            const net::HttpResponse response = m_client.send(request);
            reply.status = response.status;
            reply.bytes = response.body.size();
            received = response.text();
        } catch (const norva::Error& error) {
            failCall(description, 0, failureRequest, error.message());
        }
    };
    exchange();
    // A cached token the service no longer honours (restarted, revoked) is replaced and the refused
    // call, which the service did not carry out, is made once more; a second refusal is its answer.
    if ((reply.status == 401 || reply.status == 403) && m_tokenFromCache && renewRefusedToken()) {
        request.setHeader("Authorization", m_authorization);
        exchange();
    }
    // Fields are read from the reply as it came; what is shown or logged of it has no secret.
    reply.text = m_secrets.blanked(received);
    std::optional<nlohmann::ordered_json> document = parseJsonObject(received);
    if (!document)
        failCall(description, reply.status, failureRequest, reply.text);
    reply.json = std::move(*document);

    if (!description.succeeded || !description.succeeded(reply)) {
        if (description.onRuleFailed) {
            if (const std::optional<bool> answer = description.onRuleFailed(reply))
                return {*answer, reply.status, description.resource, requestText, reply.text, {}, {}};
        }
        failCall(description, reply.status, failureRequest, reply.text);
    }
    m_failure.status = reply.status;
    // A reply without a usable id fails the call before anything of it is kept.
    QString newId;
    try {
        if (description.writesId)
            newId = reply.id(description.writesId->idField);
        if (description.onSuccess)
            description.onSuccess(reply);
    } catch (const InvalidIntegrationId& error) {
        failCall(description, reply.status, failureRequest, error.message());
    }
    const auto showSuccess = [&] {
        if (!description.successText.isEmpty())
            exibirLog(description.successText, description.successColour);
    };
    const CallOutcome outcome{true, reply.status, description.resource, requestText, reply.text, {}, newId};
    if (!description.writesCallLog) {
        if (description.writesId)
            gravaIdIntegracao(m_session, description.writesId->statement, newId, description.writesId->key);
        showSuccess();
        return outcome;
    }
    const QString situation =
        m_secrets.blanked(description.situationField.isEmpty() ? description.situation : reply.field(description.situationField));
    const QString key = m_secrets.blanked(description.keyField.isEmpty() ? description.key : reply.field(description.keyField));
    CallLogEntry entry{description.resource, description.kind, situation, reply.text, m_secrets.blanked(requestText), key,
                       reply.status, m_apiId, false};
    // The resource was read for this call: the log row needs no second lookup.
    entry.idRecurso = resource.idRecurso;
    entry.idLog = logId->values().value(0);
    // The record's new id and the log row in one round trip; the id stays even when the row cannot be
    // written, as it would had it been written first.
    db::StatementBatch writes(m_session);
    if (description.writesId) {
        addIdWrite(writes, description.writesId->statement, newId, description.writesId->key);
        writes.keepWhatCameBefore();
    }
    addCallLogRow(writes, entry);
    try {
        writes.execute();
    } catch (...) {
        if (writes.keptPartWritten())
            showSuccess();
        throw;
    }
    showSuccess();
    return outcome;
}

void MonitoringSession::failCall(const MonitoringCall& description, int status, const QString& requestText, const QString& replyText)
{
    m_failure.status = status;
    m_failure.resource = description.resource;
    m_failure.request = requestText;
    m_failure.situation = description.pendingIdentifier;
    // Kept for the handler's call-log row: the abort itself carries no text.
    m_failure.reply = m_secrets.blanked(replyText);
    exibirLog(description.failurePrefix + excerpt(m_failure.reply) + description.failureSuffix, LogColour::Red);
    throw norva::Abort();
}

bool MonitoringSession::runOperation(const QString& actionButton, const std::function<void()>& operation)
{
    m_actionLabel = actionButton;
    m_failure = {false, m_failure.status, {}, {}, {}, {}, {}};
    try {
        operation();
        return true;
    } catch (const norva::Abort&) {
        // Its red line is written and its text kept in the failure.
    } catch (const std::exception& error) {
        m_failure.reply = m_secrets.blanked(norva::messageOf(error));
        exibirLog(excerpt(m_failure.reply), LogColour::Red);
    }
    writeCallLog({m_loadedResource, OperationKind::Inclusao, m_failure.situation, m_failure.reply, m_failure.request,
                  keyText(m_manifest), m_failure.status, m_apiId, true,
                  !m_heldPointers.contains(m_loadedResource.toUpper())});
    return false;
}

bool MonitoringSession::logCall(const QString& resourceName, OperationKind kind, const QString& situation,
                                const QString& reply, const QString& request, int status)
{
    return writeCallLog({resourceName, kind, situation, reply, request, keyText(m_manifest), status, m_apiId, false});
}

} // namespace monitoring
