#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

namespace net {

// Reads one HTTP/1.1 answer from bytes fed as they arrive: status line, headers, then a body delimited
// by Content-Length, by chunks (extensions and trailers read past) or by the end of the connection.
// Interim 1xx answers are skipped; 204 and 304 have no body. The bytes come from the network: every
// size is bounded and anything malformed ends the reading as a failure.
class HttpReplyReader {
public:
    enum class Failure { None, Malformed, TooLarge, CutOff };

    // Status lines, header fields and trailers of one answer, interim answers included.
    static constexpr qsizetype MaximumHeaderBytes = 64 * 1024;
    static constexpr qsizetype MaximumChunkLineBytes = 4 * 1024;

    explicit HttpReplyReader(qint64 maximumBodyBytes);

    void feed(QByteArrayView bytes);
    // The peer closed the connection: ends a body that runs to the close, or cuts the answer off.
    void finish();

    bool complete() const { return m_state == State::Complete; }
    bool failed() const { return m_failure != Failure::None; }
    bool done() const { return complete() || failed(); }
    Failure failure() const { return m_failure; }
    // What was wrong, in words for the user's message.
    QString problem() const { return m_problem; }

    // The final status, 0 until its line is read.
    int status() const { return m_status; }
    QString reason() const { return m_reason; }
    const QList<std::pair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // Every field of that name (compared without regard to case) joined by ", ", as HTTP combines them.
    QByteArray header(QByteArrayView name) const;
    // Empty once the reading failed.
    const QByteArray& body() const { return m_body; }
    qint64 received() const { return m_received; }

    // Whether the connection may carry the next request: the answer ended by its own framing, the
    // server did not ask to close and sent nothing after it.
    bool keepsConnection() const;

private:
    enum class State { StatusLine, Headers, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose, Complete };

    qsizetype process(QByteArrayView input);
    void readLine(QByteArrayView line);
    void readStatusLine(QByteArrayView line);
    void readHeaderLine(QByteArrayView line, bool trailer);
    void startBody();
    void readChunkSize(QByteArrayView line);
    qsizetype takeBody(QByteArrayView available);
    void fail(Failure failure, const QString& problem);

    qint64 m_maximumBodyBytes;
    State m_state = State::StatusLine;
    Failure m_failure = Failure::None;
    QString m_problem;
    QByteArray m_buffer;
    qint64 m_received = 0;
    qsizetype m_headerBytes = 0;
    int m_status = 0;
    int m_minorVersion = 1;
    QString m_reason;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    qint64 m_remaining = 0;
    bool m_persistent = true;
    bool m_closed = false;
    bool m_excess = false;
};

} // namespace net
