// MonitoringSession: the authentication that precedes every monitoring operation.
#include "monitoring/MonitoringSession.h"

#include "core/Error.h"
#include "db/Transaction.h"
#include "monitoring/IntegrationIds.h"
#include "monitoring/JsonFields.h"
#include "monitoring/MonitoringService.h"

#include <QUrl>

namespace monitoring {

namespace {

// Members of a token reply that are never logged.
const QStringList kTokenMembers = {QStringLiteral("token"), QStringLiteral("access_token"), QStringLiteral("refresh_token")};

// A token kept must go in an Authorization header as it is.
bool travelsInHeader(const QString& token)
{
    return isUnbrokenText(token);
}

} // namespace

// Works on the API and resource that the token path of Autenticacao left in m_tokenApi and
// m_tokenResource, so that path must have run first. True only when a new token was obtained and
// stored.
bool MonitoringSession::renewRefusedToken()
{
    m_tokenFromCache = false;
    IntegrationRegistry registry(m_session);
    // The stored token is dropped before the lookup, so it is gone even when no resource or no
    // credentials are found and no request is made.
    registry.forgetToken(m_tokenApi);
    const std::optional<IntegrationResource> resource = registry.Q_ParametrosIntegracao(m_tokenApi, m_tokenResource);
    if (resource)
        knowSecretsOf(*resource);
    const bool renewed = resource && resource->hasCredentials() && requestToken(resource, m_tokenApi, m_tokenResource);
    m_authorization = m_accessToken.isEmpty() ? QByteArray() : net::bearerAuthorization(m_accessToken);
    return renewed;
}

// Leaves the Authorization value in m_authorization. A missing resource or missing credentials
// make the result false, but the steps below still run; a usable cached token does not turn it
// back to true.
bool MonitoringSession::Autenticacao(qint64 idApi, const QString& resourceName)
{
    bool ready = true;
    const std::optional<IntegrationResource> resource = IntegrationRegistry(m_session).Q_ParametrosIntegracao(idApi, resourceName);
    m_loadedResource = resource ? resourceName : QString();
    if (resource)
        knowSecretsOf(*resource);
    // A missing resource enters this block and the next one: both red lines are shown, and the
    // situation ends as "Recurso Pendente" with status 999 kept.
    if (!resource || !resource->hasCredentials()) {
        m_failure.status = 999;
        m_failure.resource = QStringLiteral("Authenticate");
        m_failure.request.clear();
        m_failure.situation = QStringLiteral("Autenticação Pendente");
        exibirLog(QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"), LogColour::Red);
        m_refused = true;
        ready = false;
    }
    if (!resource) {
        m_failure.situation = QStringLiteral("Recurso Pendente");
        exibirLog(QStringLiteral("Atenção, recurso %1 não parametrizado na API %2, verifique no console de Integração.")
                      .arg(resourceName)
                      .arg(idApi),
                  LogColour::Red);
    }

    // Basic services return here, before any token is read or requested and without touching the
    // m_token members. Without a resource the header is built from empty strings and the result is
    // already false.
    if (monitoringServiceFor(m_layout).authentication() == ServiceAuthentication::Basic) {
        m_authorization = net::basicAuthorization(resource ? resource->usuario : QString(), resource ? resource->senha : QString());
        return ready;
    }

    const std::optional<StoredToken> stored = IntegrationRegistry(m_session).Q_ValidaToken(idApi, resourceName);
    // The token is registered as a secret whether or not it is still usable, because an expired
    // one could also turn up in a text to be blanked.
    if (stored)
        m_secrets.addToken(stored->token);
    // Noted before the token is chosen, so that renewRefusedToken can repeat the request for the
    // same API and resource.
    m_tokenApi = idApi;
    m_tokenResource = resourceName;
    // A cached token must pass both tests, validity and header form; failing either leads to a new
    // request.
    m_tokenFromCache = stored && stored->usable() && travelsInHeader(stored->token);
    if (m_tokenFromCache)
        m_accessToken = stored->token;
    else if (!requestToken(resource, idApi, resourceName))
        ready = false;
    // requestToken empties m_accessToken when it fails, which leaves no Authorization value here.
    m_authorization = m_accessToken.isEmpty() ? QByteArray() : net::bearerAuthorization(m_accessToken);
    return ready;
}

// Any text in `failure` marks the attempt as failed. Both outcomes change the stored token and
// write one call-log row in the same transaction; only a success sets m_accessToken.
bool MonitoringSession::requestToken(const std::optional<IntegrationResource>& resource, qint64 idApi, const QString& resourceName)
{
    // Without a resource every credential is an empty string and the URL is empty too.
    const IntegrationResource credentials = resource.value_or(IntegrationResource{});
    const bool form = monitoringServiceFor(m_layout).authentication() == ServiceAuthentication::FormToken;
    const QString tokenField = form ? QStringLiteral("access_token") : QStringLiteral("token");

    net::HttpRequest request;
    request.method = "POST";
    request.url = QUrl(credentials.recurso.trimmed());
    request.service = serviceName();
    QString loggedRequest; // the body with the password left out
    if (form) {
        request.setFormBody({{QStringLiteral("password"), credentials.senha},
                             {QStringLiteral("username"), credentials.usuario},
                             {QStringLiteral("grant_type"), QStringLiteral("password")}});
        loggedRequest = QString::fromLatin1(net::formEncoded({{QStringLiteral("password"), QString()},
                                                               {QStringLiteral("username"), credentials.usuario},
                                                               {QStringLiteral("grant_type"), QStringLiteral("password")}}));
    } else {
        nlohmann::ordered_json body = {{"operationCode", credentials.operador.toStdString()},
                                       {"userCode", credentials.usuario.toStdString()},
                                       {"uuid", credentials.senha.toStdString()}};
        request.setJsonBody(QByteArray::fromStdString(body.dump()));
        // The request already holds its own serialized bytes, so emptying uuid now changes only
        // the logged copy. Doing it before setJsonBody would send an empty password.
        body["uuid"] = "";
        loggedRequest = QString::fromStdString(body.dump());
    }

    // A failure shows what the service said, any token left out and the secrets blanked; a success
    // answer that is no JSON is not quoted, as it may be the token itself in another form.
    int status = 0;
    QString failure;
    QString token;
    QString replyText;
    try {
        const net::HttpResponse response = m_client.send(request);
        status = response.status;
        replyText = response.text();
        const bool json = parseJsonObject(replyText).has_value();
        const QString said = json ? withoutValues(replyText, kTokenMembers) : replyText;
        // The order of the tests matters: an HTTP error is quoted first, then a reply that is no
        // JSON object is refused, and only then is the token looked up. A 200 with {"msg":"x"}
        // fails with that text as its message.
        if (!response.ok())
            failure = said.trimmed().isEmpty() ? QStringLiteral("resposta HTTP %1").arg(status) : said;
        else if (!json)
            failure = QStringLiteral("resposta HTTP %1 que não é um objeto JSON").arg(status);
        else if ((token = getCamposJsonString(replyText, tokenField)).isEmpty())
            failure = said;
        // Must come before the blanking further down, so that a token refused by the next check is
        // already a known secret.
        m_secrets.addToken(token);
        // A token that cannot go in the header counts as a failure and is never stored; the
        // message names its field, not its value.
        if (failure.isEmpty() && !travelsInHeader(token))
            failure = QStringLiteral("resposta HTTP %1 com um %2 que não pode seguir num cabeçalho").arg(status).arg(tokenField);
    } catch (const norva::Error& error) {
        failure = error.message();
    }

    IntegrationRegistry registry(m_session);
    db::Transaction transaction(m_session);
    if (failure.isEmpty()) {
        registry.storeToken(idApi, token);
        writeCallLog({resourceName, OperationKind::Inclusao, QStringLiteral("Atualização Token"), withoutValues(replyText, kTokenMembers),
                      loggedRequest, keyText(m_manifest), status, idApi, false});
        transaction.commit();
        // Set after the commit, so the session does not take up a token whose storing failed.
        m_accessToken = token;
        return true;
    }
    registry.forgetToken(idApi);
    // Blanked before its first use, since the same text goes to the call-log row, to m_failure and
    // to the red line.
    failure = m_secrets.blanked(failure);
    writeCallLog({resourceName, OperationKind::Inclusao, QStringLiteral("Validação Token Pendente"), failure, loggedRequest,
                  keyText(m_manifest), status, idApi, true});
    transaction.commit();
    m_accessToken.clear();
    m_failure.status = status;
    m_failure.resource = QStringLiteral("Authenticate");
    m_failure.request = loggedRequest;
    m_failure.reply = failure;
    m_failure.situation = QStringLiteral("Validação Token Pendente");
    m_refused = true;
    exibirLog(QStringLiteral("Erro ao executar ") + excerpt(failure), LogColour::Red);
    return false;
}

} // namespace monitoring
