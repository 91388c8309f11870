#include "net/HttpConnection.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace net {

HttpConnection::HttpConnection(bool encrypted, QString host, quint16 port)
    : m_encrypted(encrypted), m_host(std::move(host)), m_port(port)
{
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::open()
{
    QTcpSocket* socket = m_encrypted ? new QSslSocket : new QTcpSocket;
    m_socket.reset(socket);
    // Requests and answers are small: nothing waits to fill a segment.
    QObject::connect(socket, &QAbstractSocket::connected, socket,
                     [socket] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    // Qt's default configuration verifies the certificate chain; the name checked is the host's.
    if (m_encrypted)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(m_host, m_port, m_host);
    else
        socket->connectToHost(m_host, m_port);
}

HttpConnection::Exchange HttpConnection::exchange(const QByteArray& request, qint64 maximumBodyBytes, const QDeadlineTimer& deadline)
{
    // An idle connection that has ended, or that received something nobody asked for, is not reused.
    if (m_socket && (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->bytesAvailable() > 0))
        m_socket.reset();
    const bool reused = m_socket != nullptr;
    if (!reused)
        open();
    Exchange exchange = attempt(request, maximumBodyBytes, deadline);
    // The server may close a kept connection at any moment while it is idle; nothing was answered,
    // so the request goes once more on a new one.
    if (reused && !exchange.timedOut && exchange.reply.failed() && exchange.reply.received() == 0) {
        open();
        exchange = attempt(request, maximumBodyBytes, deadline);
    }
    if (!exchange.reply.keepsConnection())
        m_socket.reset();
    return exchange;
}

HttpConnection::Exchange HttpConnection::attempt(const QByteArray& request, qint64 maximumBodyBytes, const QDeadlineTimer& deadline)
{
    Exchange exchange{HttpReplyReader(maximumBodyBytes), false, QString()};
    QTcpSocket* socket = m_socket.get();
    QEventLoop loop;
    bool ended = false;
    bool settled = false;
    // Signals may come before the loop runs (a write that fails at once): quit() would then be lost.
    const auto settle = [&] {
        if (!settled && (ended || exchange.timedOut || exchange.reply.done())) {
            settled = true;
            loop.quit();
        }
    };
    const auto read = [&] {
        exchange.reply.feed(socket->readAll());
        settle();
    };
    const auto end = [&] {
        if (ended)
            return;
        exchange.reply.feed(socket->readAll());
        ended = true;
        exchange.socketError = socket->errorString();
        exchange.reply.finish();
        settle();
    };
    const auto send = [&] {
        if (socket->write(request) != request.size())
            end();
    };
    QObject::connect(socket, &QIODevice::readyRead, &loop, read);
    QObject::connect(socket, &QAbstractSocket::disconnected, &loop, end);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, end);

    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the peer is owed its full time.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        exchange.timedOut = true;
        settle();
    });
    if (!deadline.isForever()) {
        const qint64 left = deadline.remainingTimeNSecs();
        if (left <= 0) {
            exchange.timedOut = true;
            return exchange;
        }
        timer.start(int((left + 999'999) / 1'000'000));
    }

    // Nothing goes out over TLS before the handshake has checked the peer.
    auto* secure = qobject_cast<QSslSocket*>(socket);
    if (secure && !secure->isEncrypted())
        QObject::connect(secure, &QSslSocket::encrypted, &loop, send);
    else
        send();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        end();
    while (!settled && loop.exec(QEventLoop::ExcludeUserInputEvents) == 0) {
    }
    return exchange;
}

} // namespace net
