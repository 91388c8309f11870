#pragma once

#include "net/HttpReplyReader.h"

#include <QDeadlineTimer>
#include <QString>

#include <memory>

class QTcpSocket;

namespace net {

// One connection to an origin (scheme, host, port), kept open between requests while the server
// allows it. Everything runs in the calling thread: the answer is waited for in a local event loop
// that repaints the windows but takes no user input.
class HttpConnection {
public:
    struct Exchange {
        HttpReplyReader reply;
        bool timedOut = false;
        // The socket's own words when it failed before the answer was complete.
        QString socketError;
    };

    HttpConnection(bool encrypted, QString host, quint16 port);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Writes one request and reads its answer until it is complete, fails, the connection ends or the
    // deadline passes. A kept connection the server closed while idle is opened again and the request
    // sent once more, only when not one byte of an answer came back on it.
    Exchange exchange(const QByteArray& request, qint64 maximumBodyBytes, const QDeadlineTimer& deadline);

private:
    void open();
    Exchange attempt(const QByteArray& request, qint64 maximumBodyBytes, const QDeadlineTimer& deadline);

    bool m_encrypted;
    QString m_host;
    quint16 m_port;
    std::unique_ptr<QTcpSocket> m_socket;
};

} // namespace net
