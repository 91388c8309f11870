#include "net/HttpClient.h"

#include "core/Error.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace net {

QString HttpResponse::text() const
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8).trimmed();
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset.replace('"', "");
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpRequest::setJsonBody(const QByteArray& json)
{
    body = json;
    setHeader("Content-Type", "application/json");
}

void HttpRequest::setFormBody(const QList<std::pair<QString, QString>>& fields)
{
    body = formEncoded(fields);
    setHeader("Content-Type", "application/x-www-form-urlencoded");
}

void HttpRequest::setBasicAuthorization(const QString& user, const QString& password)
{
    setHeader("Authorization", basicAuthorization(user, password));
}

void HttpRequest::setBearerAuthorization(const QString& token)
{
    setHeader("Authorization", bearerAuthorization(token));
}

QByteArray formEncoded(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray basicAuthorization(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QByteArray bearerAuthorization(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

HttpClient::HttpClient(QString peerName, int timeoutMilliseconds)
    : m_peerName(std::move(peerName)), m_timeout(timeoutMilliseconds)
{
}

HttpClient::~HttpClient() = default;

QNetworkAccessManager& HttpClient::manager()
{
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    return *m_manager;
}

bool HttpClient::isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void HttpClient::checkAddress(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    const bool valid = url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!valid)
        throw norva::Error(QStringLiteral("Endereço inválido %1: %2").arg(m_peerName, url.toDisplayString(QUrl::RemoveUserInfo)));
    if (m_transport == Transport::HttpsOrLoopback && scheme != QLatin1String("https") && !isLoopback(url))
        throw norva::Error(QStringLiteral("Endereço %1 recusado: fora desta máquina só é aceito https (%2).")
                               .arg(m_peerName, url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery)));
}

HttpResponse HttpClient::send(const HttpRequest& request)
{
    checkAddress(request.url);
    QNetworkRequest httpRequest(request.url);
    for (const auto& [name, value] : request.headers)
        httpRequest.setRawHeader(name, value);
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, m_redirects == Redirects::SameOrigin
                                                                           ? QNetworkRequest::SameOriginRedirectPolicy
                                                                           : QNetworkRequest::ManualRedirectPolicy);
    httpRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QBuffer payload;
    payload.setData(request.body);
    payload.open(QIODevice::ReadOnly);
    QPointer<QNetworkReply> reply = manager().sendCustomRequest(httpRequest, request.method, &payload);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* r) { r->deleteLater(); });

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the peer is owed its full time.
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
    const auto refuse = [&](bool& reason) {
        reason = true;
        reply->abort();
        loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { refuse(timedOut); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_maximumBytes)
            refuse(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > m_maximumBytes)
            refuse(tooLarge);
    });
    timer.start(m_timeout);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (timedOut)
        throw norva::Error(QStringLiteral("Tempo de leitura esgotado (%1 ms) aguardando a resposta %2.").arg(m_timeout).arg(m_peerName));
    if (tooLarge)
        throw norva::Error(QStringLiteral("Resposta %1 maior que %2 bytes: recusada.").arg(m_peerName).arg(m_maximumBytes));
    const QNetworkReply::NetworkError redirectError = reply->error();
    if (redirectError == QNetworkReply::InsecureRedirectError || redirectError == QNetworkReply::TooManyRedirectsError)
        throw norva::Error(QStringLiteral("Redirecionamento %1 recusado: só é seguido dentro do mesmo endereço.").arg(m_peerName));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status there was no answer at all: refused connection, name, TLS.
    if (!status.isValid())
        throw norva::Error(reply->errorString());
    body += reply->readAll();
    HttpResponse response;
    response.status = status.toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.body = body;
    // An answer cut off after its status is no answer either.
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        throw norva::Error(reply->errorString());
    return response;
}

} // namespace net
