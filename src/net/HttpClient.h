#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

class QDeadlineTimer;
class QNetworkCookieJar;

namespace net {

class CurlSession;
struct CurlReply;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The service named when it cannot be reached ("Ravex", "gerenciador de documentos").
    QString service;

    // Replaces a header of the same name (names compared without regard to case).
    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;
    void setJsonBody(const QByteArray& json);
    // application/x-www-form-urlencoded, names and values percent-encoded, in the order given.
    void setFormBody(const QList<std::pair<QString, QString>>& fields);
    void setBasicAuthorization(const QString& user, const QString& password);
    void setBearerAuthorization(const QString& token);
};

QByteArray formEncoded(const QList<std::pair<QString, QString>>& fields);
// A value made safe to stand as one path segment or one query value: only unreserved characters stay.
QString percentEncoded(const QString& value);
QByteArray basicAuthorization(const QString& user, const QString& password);
QByteArray bearerAuthorization(const QString& token);

struct HttpResponse {
    int status = 0;
    QString reason;
    QByteArray contentType;
    QByteArray body;

    bool ok() const { return status >= 200 && status < 300; }
    // The body in the charset the server names, UTF-8 when it names none we know.
    QString text() const;
};

// One outside service reached over HTTP/1.1 through libcurl, one connection kept alive per origin
// (scheme, host, port), through the proxy the environment names (http_proxy, https_proxy, no_proxy),
// answers in gzip or deflate decoded, certificates checked against the system's authorities and those
// of SSL_CERT_FILE. The answer is waited for in the calling thread, in a local event
// loop that repaints the windows but takes no user input; the time-out counts for the whole answer,
// redirects included, so a peer that drips it cannot stretch it. By default redirects are not
// followed: a redirect would carry credentials elsewhere, so it comes back as its 3xx answer. A client
// may follow them within the same scheme, host and port; a redirect elsewhere is then a failure. A
// request that may have reached the peer is never sent a second time by the client itself.
class HttpClient {
public:
    // Where a peer may be reached: anywhere, or over https with verified certificates and over plain
    // http only on this machine.
    enum class Transport { Any, HttpsOrLoopback };
    enum class Redirects { Refuse, SameOrigin };

    static constexpr qint64 DefaultMaximumBytes = 16LL * 1024 * 1024;
    // As many as Qt Network follows by default.
    static constexpr int MaximumRedirects = 50;

    // peerName names the service in messages ("do gerenciador de documentos").
    HttpClient(QString peerName, int timeoutMilliseconds);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }
    void setTransport(Transport transport) { m_transport = transport; }
    void setRedirects(Redirects redirects) { m_redirects = redirects; }

    // The answer, whatever its status; norva::Error when there is none (refused address, connection,
    // TLS, proxy, time-out, an answer too large, cut off or malformed, a header with a line break, a
    // connection lost after the request may have arrived). Messages never carry the request's headers
    // or body, nor a proxy's credentials.
    HttpResponse send(const HttpRequest& request);

    static bool isLoopback(const QUrl& url);

private:
    void checkAddress(const QUrl& url) const;
    void checkHeaders(const HttpRequest& request) const;
    CurlReply exchange(const HttpRequest& request, const QDeadlineTimer& deadline);
    [[noreturn]] void fail(const HttpRequest& request, const CurlReply& reply) const;

    QString m_peerName;
    int m_timeout;
    qint64 m_maximumBytes = DefaultMaximumBytes;
    Transport m_transport = Transport::Any;
    Redirects m_redirects = Redirects::Refuse;
    // Cookies the services set are sent back to them, as Qt Network's own jar does.
    std::unique_ptr<QNetworkCookieJar> m_cookies;
    // Keeps the connections, one per origin.
    std::unique_ptr<CurlSession> m_curl;
    bool m_busy = false;
};

} // namespace net
