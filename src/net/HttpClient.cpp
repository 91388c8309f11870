#include "net/HttpClient.h"

#include "core/Error.h"
#include "net/HttpConnection.h"
#include "net/HttpReplyReader.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QStringDecoder>

#include <algorithm>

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
    : m_peerName(std::move(peerName)), m_timeout(timeoutMilliseconds), m_cookies(std::make_unique<QNetworkCookieJar>())
{
}

HttpClient::~HttpClient() = default;

namespace {

bool isHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int defaultPort(const QUrl& url)
{
    return isHttps(url) ? 443 : 80;
}

int effectivePort(const QUrl& url)
{
    return url.port(defaultPort(url));
}

// Framing is ours: a caller's own length or connection header would contradict it.
bool isFramingHeader(const QByteArray& name)
{
    for (const char* framing : {"Content-Length", "Transfer-Encoding", "Connection"}) {
        if (name.compare(framing, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (effectivePort(url) != defaultPort(url))
        host += ':' + QByteArray::number(effectivePort(url));
    return host;
}

QByteArray cookieHeader(const QNetworkCookieJar& jar, const QUrl& url)
{
    QByteArray header;
    for (const QNetworkCookie& cookie : jar.cookiesForUrl(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return header;
}

// The jar's cookies take the place of a caller's own Cookie header, as in Qt Network.
QByteArray requestMessage(const HttpRequest& request, const QByteArray& cookies)
{
    // Path and query exactly as encoded in the address: decoding them could change their meaning.
    QByteArray target = request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray message = request.method + ' ' + target + " HTTP/1.1\r\n";
    if (request.header("Host").isEmpty())
        message += "Host: " + hostHeader(request.url) + "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (!isFramingHeader(name) && (cookies.isEmpty() || name.compare("Cookie", Qt::CaseInsensitive) != 0))
            message += name + ": " + value + "\r\n";
    }
    if (!cookies.isEmpty())
        message += "Cookie: " + cookies + "\r\n";
    // The agent Qt Network named, which the peers have always seen; some front ends refuse a request
    // that names none.
    if (request.header("User-Agent").isEmpty())
        message += "User-Agent: Mozilla/5.0\r\n";
    // Callers put a body on some GETs too; a bodiless GET says nothing about length.
    if (!request.body.isEmpty() || (request.method != "GET" && request.method != "HEAD"))
        message += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    message += "Connection: keep-alive\r\n\r\n";
    message += request.body;
    return message;
}

bool isFieldValue(const QByteArray& value)
{
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool isToken(const QByteArray& name)
{
    static const QByteArray allowed("!#$%&'*+-.^_`|~");
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || allowed.contains(c);
    });
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect points, resolved against the address asked; empty when it names no place.
QUrl redirectTarget(const QUrl& from, const HttpReplyReader& reply)
{
    if (!isRedirect(reply.status()))
        return {};
    for (const auto& [name, value] : reply.headers()) {
        if (name.compare("Location", Qt::CaseInsensitive) != 0)
            continue;
        const QUrl location = QUrl::fromEncoded(value);
        return value.isEmpty() || !location.isValid() ? QUrl() : from.resolved(location);
    }
    return {};
}

bool isSameOrigin(const QUrl& from, const QUrl& to)
{
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0 && from.host() == to.host()
        && effectivePort(from) == effectivePort(to);
}

// As Qt Network does: 307 and 308 repeat the request as it was, the others are followed with a GET
// without body.
void redirect(HttpRequest& request, int status, const QUrl& target)
{
    request.url = target;
    if (status == 307 || status == 308)
        return;
    request.method = "GET";
    request.body.clear();
    request.headers.removeIf([](const auto& header) {
        return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0
            || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    });
}

} // namespace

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

// A line break in a header would end it early and let the rest pass for headers or a request of its
// own; values such as tokens come from other services' answers.
void HttpClient::checkHeaders(const HttpRequest& request) const
{
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value))
            throw norva::Error(QStringLiteral("Requisição %1 recusada: um cabeçalho traz caracteres inválidos.").arg(m_peerName));
    }
}

HttpResponse HttpClient::send(const HttpRequest& request)
{
    checkAddress(request.url);
    checkHeaders(request);
    const QDeadlineTimer deadline(m_timeout, Qt::PreciseTimer);
    HttpRequest current = request;
    for (int redirects = 0;; ++redirects) {
        const HttpReplyReader reply = exchange(current, deadline);
        const QUrl target = m_redirects == Redirects::SameOrigin ? redirectTarget(current.url, reply) : QUrl();
        if (target.isEmpty()) {
            HttpResponse response;
            response.status = reply.status();
            response.reason = reply.reason();
            response.contentType = reply.header("Content-Type");
            response.body = reply.body();
            return response;
        }
        if (!isSameOrigin(current.url, target) || redirects >= MaximumRedirects)
            throw norva::Error(QStringLiteral("Redirecionamento %1 recusado: só é seguido dentro do mesmo endereço.").arg(m_peerName));
        redirect(current, reply.status(), target);
    }
}

HttpReplyReader HttpClient::exchange(const HttpRequest& request, const QDeadlineTimer& deadline)
{
    const QUrl& url = request.url;
    const bool encrypted = isHttps(url);
    const QString host = url.host(QUrl::FullyEncoded);
    const quint16 port = quint16(effectivePort(url));
    std::unique_ptr<HttpConnection>& connection =
        m_connections[(encrypted ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':' + QString::number(port)];
    if (!connection)
        connection = std::make_unique<HttpConnection>(encrypted, host, port);
    const QByteArray message = requestMessage(request, cookieHeader(*m_cookies, url));
    HttpConnection::Exchange exchange = connection->exchange(message, m_maximumBytes, deadline);
    const HttpReplyReader& reply = exchange.reply;
    if (reply.complete()) {
        for (const auto& [name, value] : reply.headers()) {
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(value), url);
        }
        return std::move(exchange.reply);
    }
    if (reply.failure() == HttpReplyReader::Failure::TooLarge)
        throw norva::Error(QStringLiteral("Resposta %1 maior que %2 bytes: recusada.").arg(m_peerName).arg(m_maximumBytes));
    if (exchange.timedOut)
        throw norva::Error(QStringLiteral("Tempo de leitura esgotado (%1 ms) aguardando a resposta %2.").arg(m_timeout).arg(m_peerName));
    if (reply.failure() == HttpReplyReader::Failure::Malformed)
        throw norva::Error(QStringLiteral("Resposta %1 inválida: %2.").arg(m_peerName, reply.problem()));
    // Without a status there was no answer at all: refused connection, name, TLS.
    if (reply.failed() && reply.status() == 0)
        throw norva::Error(exchange.socketError);
    // An answer cut off after its status is no answer either.
    if (reply.failed())
        throw norva::Error(QStringLiteral("Resposta %1 interrompida: %2.").arg(m_peerName, reply.problem()));
    throw norva::Error(QStringLiteral("Espera pela resposta %1 interrompida.").arg(m_peerName));
}

} // namespace net
