/*
 * Plays the server side of HTTP exchanges. Each accepted socket gets a number and a buffer, where
 * bytes gather until a whole request is present; the request is then recorded and passed to the
 * test's script, whose bytes go back unaltered, so a test can also send malformed or partial
 * responses. The work happens in signal handlers, which means nothing is served until an event
 * loop runs in this thread. The free functions build an ordinary OK response and a JSON POST to go
 * with it.
 */
#pragma once

#include "net/HttpClient.h"

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <memory>

namespace testsupport {

// A request as it was read. Connections are numbered from 1, so equal numbers show that the client
// reused a connection. Header names keep the case they were sent in and are compared without
// regard to it.
struct SeenRequest {
    int connection = 0;
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool has(const QByteArray& name) const
    {
        return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
    // Returns the first of repeated headers. A missing header and an empty one both give an empty
    // value; has() tells them apart.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [headerName, value] : headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

struct Answer {
    QByteArray bytes;
    bool close = false; // the connection is closed once the bytes are written
};

// A loopback server in the test's own thread, served by the client's event loop while it waits: it
// counts connections, keeps every request as read and answers with the bytes the test gives.
class ScriptedServer {
public:
    using Script = std::function<Answer(const SeenRequest&)>;

    // Over TLS when given the server's configuration; connections count once their handshake is done.
    explicit ScriptedServer(Script script, const QSslConfiguration* tls = nullptr) : m_script(std::move(script))
    {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // No port is given, so the system picks a free one, which url() and port() report.
        m_server->listen(QHostAddress::LocalHost);
        // This signal comes once a connection can be taken from the queue, which over TLS is after
        // the handshake. The server is also the context object, so the handler ends with it.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] { accept(); });
    }

    QUrl url(const QString& pathAndQuery) const
    {
        const QString scheme = qobject_cast<QSslServer*>(m_server.get()) ? QStringLiteral("https") : QStringLiteral("http");
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_server->serverPort()).arg(pathAndQuery));
    }
    int port() const { return m_server->serverPort(); }
    int connections() const { return m_connections; }
    // Connections the client closed or the server ended.
    int closedConnections() const { return m_closed; }
    const QList<SeenRequest>& requests() const { return m_requests; }

    // Writes bytes nobody asked for on the last connection, at once.
    void writeUnasked(const QByteArray& bytes)
    {
        // The pointer is null before the first connection and again after the latest one has
        // closed; nothing is written then.
        if (!m_last)
            return;
        m_last->write(bytes);
        m_last->flush();
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            const int number = ++m_connections;
            m_last = socket;
            // Only the end of the latest connection clears the pointer; an older one closing later
            // leaves it alone.
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, socket] {
                ++m_closed;
                if (m_last == socket)
                    m_last = nullptr;
            });
            // A request may arrive in several pieces, so the buffer has to outlive a single read.
            // The handler below shares its ownership and keeps it for as long as the handler
            // exists.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, number, buffer] {
                *buffer += socket->readAll();
                serve(*socket, number, *buffer);
            });
        }
    }

    // Answers the complete requests in the buffer one after another, as one read may bring
    // several, and leaves an unfinished one for the next read.
    void serve(QTcpSocket& socket, int number, QByteArray& buffer)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            SeenRequest request;
            request.connection = number;
            // Splitting at LF leaves a CR at the line ends, which the trimming of the request line
            // and of the header values removes.
            const QList<QByteArray> lines = buffer.first(end).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                request.headers.append({lines[i].first(colon), lines[i].sliced(colon + 1).trimmed()});
            }
            // Without a Content-Length the conversion gives 0, and the request ends with its
            // headers.
            const qsizetype length = request.header("Content-Length").toLongLong();
            // The 4 is the blank line's CR LF CR LF. With end at 96 and a length of 20, 120 bytes
            // must be there; until then nothing is recorded, and the headers are parsed again on
            // the next read.
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            // Taken out before the script runs, so that the buffer begins with the next request.
            buffer.remove(0, end + 4 + length);
            m_requests.append(request);
            const Answer answer = m_script(request);
            socket.write(answer.bytes);
            if (answer.close) {
                // disconnectFromHost still sends the bytes waiting to be written before it closes
                // the connection.
                socket.disconnectFromHost();
                return;
            }
        }
    }

    Script m_script;
    int m_connections = 0;
    int m_closed = 0;
    QTcpSocket* m_last = nullptr;
    QList<SeenRequest> m_requests;
    // Last, so that its connections go before what they use.
    std::unique_ptr<QTcpServer> m_server;
};

// Extra header lines in fields must each end with CR LF, because the blank line before the body
// follows them directly.
inline QByteArray ok(const QByteArray& body, const QByteArray& fields = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + fields
         + "\r\n" + body;
}

inline net::HttpRequest post(const QUrl& url, const QByteArray& body)
{
    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.service = QStringLiteral("Teste");
    request.setJsonBody(body);
    return request;
}

} // namespace testsupport
