#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace net {

// One exchange as libcurl is to carry it: the address, method, header lines and body already decided.
struct CurlRequest {
    QByteArray url;
    QByteArray method;
    QList<QByteArray> headerLines;
    QByteArray body;
    bool sendsBody = false;
    QByteArray proxy; // empty: libcurl's own reading of the environment
    QByteArray caFile;
    qint64 timeoutMilliseconds = 0;
    qint64 maximumBodyBytes = 0;
};

struct CurlReply {
    enum class Outcome { Complete, TimedOut, TooLarge, ResendRefused, Failed };

    Outcome outcome = Outcome::Failed;
    int code = 0;     // libcurl's result
    QString problem;  // libcurl's own words when it failed
    // Whether any of the request may have left: libcurl was about to send it.
    bool requestStarted = false;
    int status = 0;   // 0 until a final status line arrived
    QByteArray reason;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // decoded
};

// A libcurl multi handle with its one transfer handle: the multi handle keeps the connections between
// exchanges, one per origin. An exchange is waited for in the calling thread, in a local event loop
// that watches libcurl's sockets and timer, repaints the windows and takes no user input.
class CurlSession {
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    CurlReply exchange(const CurlRequest& request);

private:
    struct Wait;
    struct Transfer;

    static int onSocket(CURL* easy, int socket, int what, void* session, void* socketData);
    static int onTimer(CURLM* multi, long milliseconds, void* session);
    static int onOpen(void* session, int socket, int purpose);
    static int onClose(void* session, int socket);
    void act(int socket, int flags);
    void openMulti();
    void configure(const CurlRequest& request);
    void closeConnectionsWithUnaskedBytes();

    CURLM* m_multi = nullptr;
    CURL* m_easy;
    // The watchers of sockets and timer, kept from one exchange to the next as the connections are.
    std::unique_ptr<Wait> m_wait;
    // The sockets of libcurl's connections: between exchanges, every one is idle.
    std::vector<int> m_kept;
    // What the transfer handle was last set up for: a change sets it up anew.
    bool m_configured = false;
    QByteArray m_proxy;
    QByteArray m_caFile;
};

} // namespace net
