/*
 * Turns a request into an address and headers, sends them through the one HTTP client held for the
 * object's lifetime and returns the answer's text. The address is checked before anything is sent,
 * and a status that is not ok becomes a norva::Error, so the caller gets either a body or an
 * exception.
 */
#include "customer_checks/DocumentManagerClient.h"

#include "core/Error.h"
#include "net/HttpClient.h"

namespace {

const char* const kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

QByteArray basicAuthorization(const QString& user, const QString& password)
{
    // User "a" and password "b" give "Basic YTpi", the Base64 form of "a:b".
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

QByteArray encoded(const QString& value) { return QUrl::toPercentEncoding(value); }

} // namespace

DocumentManagerClient::DocumentManagerClient()
    : m_client(std::make_unique<net::HttpClient>(QStringLiteral("do gerenciador de documentos"), DefaultReadTimeout))
{
    m_client->setMaximumBytes(MaximumAnswerBytes);
}

// Defined here because the header only declares net::HttpClient, and unique_ptr needs the complete
// type to delete it.
DocumentManagerClient::~DocumentManagerClient() = default;

QUrl DocumentManagerClient::queryUrl(const DocumentManagerRequest& request)
{
    QUrl url(request.address + QStringLiteral("/ManagerAPIWeb/nfe/conscad"));
    const QByteArray query = "grupo=" + encoded(request.grupo) + "&cnpj=" + encoded(request.companyCnpj)
                           + "&CNPJConsCad=" + encoded(request.document) + "&UF=" + encoded(request.uf);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString DocumentManagerClient::get(const DocumentManagerRequest& request)
{
    net::HttpRequest httpRequest;
    httpRequest.url = queryUrl(request);
    httpRequest.service = QStringLiteral("gerenciador de documentos");
    // An address without a scheme can still parse as a valid URL with no host, so validity alone
    // is not enough.
    if (!httpRequest.url.isValid() || httpRequest.url.host().isEmpty())
        throw norva::Error(QStringLiteral("Endereço inválido do gerenciador de documentos: %1").arg(request.address));
    httpRequest.headers = {
        {"encode", "true"},
        {"cnpj", request.companyCnpj.toUtf8()},
        {"grupo", request.grupo.toUtf8()},
        {"Accept", kAccept},
        // Sent with the first request: the manager does not challenge.
        {"Authorization", basicAuthorization(request.usuario, request.senha)},
    };
    // Set on each call, so a change made through setReadTimeout applies from the next query on.
    m_client->setTimeout(m_readTimeout);
    const net::HttpResponse response = m_client->send(httpRequest);
    // A redirect would carry the credentials elsewhere; it counts as a failure like any other status.
    if (!response.ok())
        throw norva::Error(QStringLiteral("HTTP %1 %2").arg(response.status).arg(response.reason).trimmed());
    return response.text();
}
