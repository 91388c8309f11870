/*
 * Turns an HttpRequest into a libcurl exchange and its CurlReply into an HttpResponse or a
 * norva::Error. send() checks the address and headers once, then loops: exchange() builds the
 * CurlRequest, runs it and stores the cookies it brings, and the loop either returns the answer or
 * rewrites the request for the next hop. One deadline and one busy flag cover the whole loop,
 * while the cookie jar and the curl session outlive it and serve later calls. Transport failures
 * end in fail(), which picks the message from how far the exchange got.
 */
#include "net/HttpClient.h"

#include "core/Error.h"
#include "net/CurlSession.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QScopeGuard>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <limits>

namespace net {

// Searches a lower-cased copy but cuts the name from the original, which works because lowering
// keeps the length. From `text/html; charset="ISO-8859-1"; x=y` it takes what follows the equals
// sign, cuts at the semicolon and drops the quotes, leaving ISO-8859-1.
QString HttpResponse::text() const
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8).trimmed();
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset.replace('"', "");
        // The decoder is invalid for an empty or unknown charset name, and control then falls
        // through to UTF-8.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Removes every header of that name, not just the first, so exactly one remains; it moves to
    // the end of the list.
    headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

// Gives the first match. An absent header and one with an empty value both come back empty;
// hasHeader() tells them apart.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Sets body and type but not the method, which stays GET unless the caller changes it.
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

// Percent-encoding the parts keeps the separators unambiguous: a = "x y" and b = "1&2" give
// a=x%20y&b=1%262. A space becomes %20, not a plus sign. Even a field with empty name and value
// adds an equals sign, so testing for an empty form is enough to place the ampersands.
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

// User and password are joined and turned into UTF-8 before the base64 step, so non-ASCII
// credentials go out as UTF-8 bytes.
QByteArray basicAuthorization(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QByteArray bearerAuthorization(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

HttpClient::HttpClient(QString peerName, int timeoutMilliseconds)
    : m_peerName(std::move(peerName)), m_timeout(timeoutMilliseconds), m_cookies(std::make_unique<QNetworkCookieJar>()),
      m_curl(std::make_unique<CurlSession>())
{
}

// Defined here, where QNetworkCookieJar and CurlSession are complete types; the header only
// forward-declares them, and unique_ptr needs the full type to delete.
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

// Lets an address without a port equal one that spells out the default: https with no port and
// https with port 443 both give 443.
int effectivePort(const QUrl& url)
{
    return url.port(defaultPort(url));
}

// The jar picks the cookies that apply to this address. Only name and value are written, without
// attributes such as path or expiry, giving for example "a=1; b=2"; no cookies give an empty
// array, which headerLines() takes as nothing to add.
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

// True also for a header whose value is empty, so a caller who sets an empty one still keeps the
// default from being added.
bool hasHeader(const HttpRequest& request, const char* name)
{
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The header lines as libcurl takes them. The jar's cookies take the place of a caller's own Cookie
// header, as in Qt Network; libcurl's own defaults the peers never saw (Accept, a form content type,
// Expect) are left out.
QList<QByteArray> headerLines(const HttpRequest& request, const QByteArray& cookies)
{
    QList<QByteArray> lines;
    for (const auto& [name, value] : request.headers) {
        if (!cookies.isEmpty() && name.compare("Cookie", Qt::CaseInsensitive) == 0)
            continue;
        // "Name:" alone would tell libcurl to drop the header.
        lines.append(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    if (!cookies.isEmpty())
        lines.append("Cookie: " + cookies);
    // The agent Qt Network named, which the peers have always seen; some front ends refuse a request
    // that names none.
    if (!hasHeader(request, "User-Agent"))
        lines.append("User-Agent: Mozilla/5.0");
    // Here the bare "Accept:" form is wanted: it stops libcurl from adding its own default. The
    // same goes for Content-Type and Expect below.
    if (!hasHeader(request, "Accept"))
        lines.append("Accept:");
    if (!hasHeader(request, "Content-Type"))
        lines.append("Content-Type:");
    // Without this, libcurl may announce a larger body with Expect: 100-continue and hold it back
    // while it waits for the peer's go-ahead.
    lines.append("Expect:");
    lines.append("Connection: keep-alive");
    return lines;
}

bool isFieldValue(const QByteArray& value)
{
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// The characters HTTP allows in a header name. An empty name fails, as does one with a space or a
// colon, which would shift where the name ends.
bool isToken(const QByteArray& name)
{
    static const QByteArray allowed("!#$%&'*+-.^_`|~");
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || allowed.contains(c);
    });
}

// Other 3xx answers, such as 300 and 304, are not followed and reach the caller as they are.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray headerOf(const CurlReply& reply, const char* name)
{
    for (const auto& [headerName, value] : reply.headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Where a redirect points, resolved against the address asked; empty when it names no place.
QUrl redirectTarget(const QUrl& from, const CurlReply& reply)
{
    if (!isRedirect(reply.status))
        return {};
    const QByteArray value = headerOf(reply, "Location");
    const QUrl location = QUrl::fromEncoded(value);
    // A relative Location is resolved like a link: from /a/b, "c" leads to /a/c. A missing, empty
    // or unparsable one gives an empty QUrl, which send() takes as "no redirect" and returns the
    // 3xx answer itself.
    return value.isEmpty() || !location.isValid() ? QUrl() : from.resolved(location);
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
    // The type described the body just dropped. The other headers stay, Authorization included.
    request.headers.removeIf([](const auto& header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
}

// The first name with a non-empty value wins; a variable set to nothing counts as unset.
QByteArray environment(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The proxy the environment names for the scheme, upper-case names included; no_proxy is libcurl's to
// read.
QByteArray proxyFor(const QUrl& url)
{
    // Lower case is tried first. When neither name is set the result is empty, and libcurl reads
    // the environment by itself.
    return isHttps(url) ? environment({"https_proxy", "HTTPS_PROXY"}) : environment({"http_proxy", "HTTP_PROXY"});
}

QString origin(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// libcurl's words, with nothing of a proxy's credentials left in them.
QString withoutSecrets(QString text, const QUrl& proxy)
{
    for (const QString& secret : {proxy.password(QUrl::FullyDecoded), proxy.password(QUrl::FullyEncoded), proxy.userInfo()}) {
        if (secret.size() > 0)
            text.replace(secret, QStringLiteral("***"));
    }
    return text;
}

// "Ravex (https://host:port)", or the origin alone for a request that names no service.
QString serviceOf(const HttpRequest& request)
{
    return request.service.isEmpty() ? QStringLiteral("em %1").arg(origin(request.url))
                                     : QStringLiteral("%1 (%2)").arg(request.service, origin(request.url));
}

QString proxyRefusal(const HttpRequest& request)
{
    return QStringLiteral("O proxy recusou a requisição ao serviço %1: pede credenciais (HTTP 407).").arg(serviceOf(request));
}

} // namespace

bool HttpClient::isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal address parses here; no name is looked up, so any host name other than
    // localhost gives a null address and counts as remote.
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
    // The wait runs an event loop: nothing it delivers may start a second request on this client.
    if (m_busy)
        throw norva::Error(QStringLiteral("Requisição %1 recusada: outra ainda aguarda resposta.").arg(m_peerName));
    m_busy = true;
    // Set up only after the busy check has passed, so a nested call that is refused does not clear
    // the flag of the request still waiting. It also clears the flag when an exception leaves the
    // loop.
    const auto idle = qScopeGuard([this] { m_busy = false; });
    // Taken once, outside the loop, so all hops share it: with 30000 ms and a first hop of 20000
    // ms, the second has 10000 ms left.
    const QDeadlineTimer deadline(m_timeout, Qt::PreciseTimer);
    // A working copy, because redirect() rewrites address, method, body and headers while the
    // caller's request stays untouched.
    HttpRequest current = request;
    for (int redirects = 0;; ++redirects) {
        const CurlReply reply = exchange(current, deadline);
        const QUrl target = m_redirects == Redirects::SameOrigin ? redirectTarget(current.url, reply) : QUrl();
        if (target.isEmpty()) {
            HttpResponse response;
            response.status = reply.status;
            response.reason = QString::fromLatin1(reply.reason);
            response.contentType = headerOf(reply, "Content-Type");
            response.body = reply.body;
            return response;
        }
        // Must come before redirect(): the next hop carries the same headers, credentials
        // included, and its address does not pass checkAddress() again. Equal scheme and host keep
        // the first check valid.
        if (!isSameOrigin(current.url, target))
            throw norva::Error(QStringLiteral("Redirecionamento %1 recusado: só é seguido dentro do mesmo endereço.").arg(m_peerName));
        // The counter is 0 at the first answer, so 50 redirects are followed and the 51st in a row
        // is refused.
        if (redirects >= MaximumRedirects)
            throw norva::Error(QStringLiteral("Redirecionamento %1 recusado: laço de redirecionamentos (mais de %2 seguidos).")
                                   .arg(m_peerName)
                                   .arg(MaximumRedirects));
        redirect(current, reply.status, target);
    }
}

CurlReply HttpClient::exchange(const HttpRequest& request, const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    // Reached when earlier hops used up the time. A deadline that never expires reports -1, not 0,
    // and passes.
    if (left == 0)
        throw norva::Error(QStringLiteral("Tempo de leitura esgotado (%1 ms) aguardando a resposta %2.").arg(m_timeout).arg(m_peerName));
    CurlRequest curl;
    // User info in the address is not sent; credentials travel only as headers. A fragment has no
    // meaning to the server.
    curl.url = request.url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    curl.method = request.method;
    curl.headerLines = headerLines(request, cookieHeader(*m_cookies, request.url));
    curl.body = request.body;
    // Callers put a body on some GETs too; a bodiless GET says nothing about length.
    curl.sendsBody = !request.body.isEmpty() || (request.method != "GET" && request.method != "HEAD");
    curl.proxy = proxyFor(request.url);
    curl.caFile = qgetenv("SSL_CERT_FILE");
    // A negative remainder means no deadline, expressed here as the largest int in milliseconds.
    curl.timeoutMilliseconds = left < 0 ? std::numeric_limits<int>::max() : left;
    curl.maximumBodyBytes = m_maximumBytes;
    const CurlReply reply = m_curl->exchange(curl);
    // fail() does not return, so below this point the reply is complete.
    if (reply.outcome != CurlReply::Outcome::Complete)
        fail(request, reply);
    // Only a proxy asks for proxy credentials: the request never went past it.
    if (reply.status == 407)
        throw norva::Error(proxyRefusal(request));
    // Done on each hop, so a cookie set by a redirect is already sent with the request that
    // follows it. Each Set-Cookie header is parsed by itself against the address that was asked.
    for (const auto& [name, value] : reply.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(value), request.url);
    }
    return reply;
}

void HttpClient::fail(const HttpRequest& request, const CurlReply& reply) const
{
    using Outcome = CurlReply::Outcome;
    const QString service = serviceOf(request);
    const QString problem = withoutSecrets(reply.problem, QUrl(QString::fromUtf8(proxyFor(request.url))));
    switch (reply.outcome) {
    case Outcome::TimedOut:
        // Names the full time-out, not the share that was left for this hop.
        throw norva::Error(QStringLiteral("Tempo de leitura esgotado (%1 ms) aguardando a resposta %2.").arg(m_timeout).arg(m_peerName));
    case Outcome::TooLarge:
        throw norva::Error(QStringLiteral("Resposta %1 maior que %2 bytes: recusada.").arg(m_peerName).arg(m_maximumBytes));
    case Outcome::ResendRefused:
        throw norva::Error(QStringLiteral("A conexão com o serviço %1 caiu antes da resposta; o serviço pode ter recebido a "
                                          "requisição, que não foi enviada de novo.")
                               .arg(service));
    // exchange() calls this only for outcomes other than Complete; the case is listed so that the
    // switch covers the enumeration. A plain failure is sorted out below by status, then by
    // libcurl's code.
    case Outcome::Complete:
    case Outcome::Failed:
        break;
    }
    // A proxy may answer its 407 and drop the connection while the body is still on its way.
    if (reply.status == 407)
        throw norva::Error(proxyRefusal(request));
    // An answer had begun: it was cut off, or its framing is broken.
    const bool cutOff = reply.code == CURLE_PARTIAL_FILE || (reply.code == CURLE_RECV_ERROR && !problem.contains(QLatin1String("chunk")));
    if (reply.status > 0 && cutOff)
        throw norva::Error(QStringLiteral("Resposta %1 interrompida: %2.").arg(m_peerName, problem));
    if (reply.status > 0)
        throw norva::Error(QStringLiteral("Resposta %1 inválida: %2.").arg(m_peerName, problem));
    // From here on no final status line arrived. These codes mean that the connection broke after
    // sending may have begun, so the message warns that the service may have acted on the request.
    if (reply.requestStarted && (reply.code == CURLE_GOT_NOTHING || reply.code == CURLE_RECV_ERROR || reply.code == CURLE_SEND_ERROR
                                 || reply.code == CURLE_PARTIAL_FILE))
        throw norva::Error(QStringLiteral("A conexão com o serviço %1 caiu sem resposta (%2); o serviço pode ter recebido a "
                                          "requisição, que não foi enviada de novo.")
                               .arg(service, problem));
    // Something came back, but libcurl could not read it as an HTTP answer.
    if (reply.requestStarted && (reply.code == CURLE_WEIRD_SERVER_REPLY || reply.code == CURLE_UNSUPPORTED_PROTOCOL))
        throw norva::Error(QStringLiteral("Resposta %1 inválida: %2.").arg(m_peerName, problem));
    // What remains includes failures before anything was sent, such as an unresolved name, a
    // refused connection or a failed TLS handshake.
    throw norva::Error(QStringLiteral("Não foi possível comunicar com o serviço %1: %2.").arg(service, problem));
}

} // namespace net
