#include "net/CurlSession.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace net {

namespace {

void initialiseOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

} // namespace

// What one exchange collects while libcurl runs it.
struct CurlSession::Transfer {
    const CurlRequest& request;
    CurlReply reply;
    int requestsStarted = 0;
    bool sawStatusLine = false;

    // Called before every request libcurl sends: a second one in the same exchange is libcurl's own
    // resend after a kept connection died unanswered, and even a read may have acted at the peer.
    static int beforeRequest(void* self, char*, char*, int, int)
    {
        auto& t = *static_cast<Transfer*>(self);
        t.reply.requestStarted = true;
        if (++t.requestsStarted > 1) {
            t.reply.outcome = CurlReply::Outcome::ResendRefused;
            return CURL_PREREQFUNC_ABORT;
        }
        t.sawStatusLine = false;
        t.reply.status = 0;
        t.reply.headers.clear();
        t.reply.body.clear();
        return CURL_PREREQFUNC_OK;
    }

    static size_t header(char* data, size_t size, size_t count, void* self)
    {
        auto& t = *static_cast<Transfer*>(self);
        const size_t length = size * count;
        QByteArray line(data, qsizetype(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            // A new answer begins (after an interim one): only the final one's fields count.
            const QList<QByteArray> parts = line.split(' ');
            t.reply.status = parts.value(1).toInt();
            t.reply.reason = line.mid(qsizetype(parts.value(0).size() + parts.value(1).size() + 2));
            t.reply.headers.clear();
            t.sawStatusLine = true;
        } else if (t.sawStatusLine && !line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                t.reply.headers.append({line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()});
        }
        return length;
    }

    // The bound counts decoded bytes: a small compressed answer may not grow past it.
    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto& t = *static_cast<Transfer*>(self);
        const size_t length = size * count;
        if (t.reply.body.size() + qint64(length) > t.request.maximumBodyBytes) {
            t.reply.outcome = CurlReply::Outcome::TooLarge;
            return 0;
        }
        t.reply.body.append(data, qsizetype(length));
        return length;
    }
};

// The sockets and the timer libcurl asks to be watched. Notifiers of a socket libcurl lets go are
// disabled; those of a closed socket wait for the next exchange to go, since libcurl may close it from
// inside their own signal.
struct CurlSession::Wait {
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    QEventLoop loop;
    QTimer timer;
    std::map<int, Watch> watches;
    std::vector<std::unique_ptr<QSocketNotifier>> retired;
    bool running = false;
    bool done = false;
    CURLcode result = CURLE_OK;

    void retire(int socket)
    {
        const auto found = watches.find(socket);
        if (found == watches.end())
            return;
        for (std::unique_ptr<QSocketNotifier>* notifier : {&found->second.read, &found->second.write}) {
            if (*notifier) {
                (*notifier)->setEnabled(false);
                retired.push_back(std::move(*notifier));
            }
        }
        watches.erase(found);
    }
};

CurlSession::CurlSession() : m_wait(std::make_unique<Wait>())
{
    initialiseOnce();
    m_easy = curl_easy_init();
    openMulti();
    m_wait->timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the peer is owed its full time.
    m_wait->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wait->timer, &QTimer::timeout, &m_wait->loop, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

void CurlSession::openMulti()
{
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

int CurlSession::onOpen(void* session, int socket, int)
{
    static_cast<CurlSession*>(session)->m_kept.push_back(socket);
    return CURL_SOCKOPT_OK;
}

int CurlSession::onClose(void* session, int socket)
{
    auto* self = static_cast<CurlSession*>(session);
    self->m_kept.erase(std::remove(self->m_kept.begin(), self->m_kept.end(), socket), self->m_kept.end());
    self->m_wait->retire(socket);
    return ::close(socket);
}

// An idle kept connection that has something to read holds bytes no request asked for (or its end):
// they would pass for the next request's answer. libcurl takes such a connection for alive, so every
// kept connection goes, with its multi handle.
void CurlSession::closeConnectionsWithUnaskedBytes()
{
    std::vector<pollfd> idle;
    for (const int socket : m_kept)
        idle.push_back({socket, POLLIN, 0});
    if (idle.empty() || ::poll(idle.data(), nfds_t(idle.size()), 0) <= 0)
        return;
    curl_multi_cleanup(m_multi);
    m_kept.clear();
    openMulti();
}

CurlSession::~CurlSession()
{
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
}

int CurlSession::onSocket(CURL*, int socket, int what, void* session, void*)
{
    auto* self = static_cast<CurlSession*>(session);
    Wait::Watch& watch = self->m_wait->watches[socket];
    const auto watchFor = [&](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, bool wanted, int flag) {
        if (!wanted) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = std::make_unique<QSocketNotifier>(qintptr(socket), type);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                             [self, socket, flag] { self->act(socket, flag); });
        }
        notifier->setEnabled(true);
    };
    const bool remove = what == CURL_POLL_REMOVE;
    watchFor(watch.read, QSocketNotifier::Read, !remove && (what & CURL_POLL_IN), CURL_CSELECT_IN);
    watchFor(watch.write, QSocketNotifier::Write, !remove && (what & CURL_POLL_OUT), CURL_CSELECT_OUT);
    return 0;
}

int CurlSession::onTimer(CURLM*, long milliseconds, void* session)
{
    QTimer& timer = static_cast<CurlSession*>(session)->m_wait->timer;
    if (milliseconds < 0)
        timer.stop();
    else
        timer.start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
    return 0;
}

void CurlSession::act(int socket, int flags)
{
    Wait& wait = *m_wait;
    if (!wait.running || wait.done)
        return;
    int running = 0;
    curl_multi_socket_action(m_multi, curl_socket_t(socket), flags, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
            wait.result = message->data.result;
            wait.done = true;
        }
    }
    if (wait.done)
        wait.loop.quit();
}

// What stays from one exchange to the next is set once; a new proxy or authority file starts afresh,
// since libcurl's own defaults come back only with a reset.
void CurlSession::configure(const CurlRequest& request)
{
    if (m_configured && request.proxy == m_proxy && request.caFile == m_caFile)
        return;
    CURL* easy = m_easy;
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The target goes exactly as the address has it.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &CurlSession::onOpen);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::onClose);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::beforeRequest);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::header);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
    if (!request.proxy.isEmpty())
        curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.constData());
    if (!request.caFile.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.constData());
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, request.caFile.constData());
    }
    m_proxy = request.proxy;
    m_caFile = request.caFile;
    m_configured = true;
}

CurlReply CurlSession::exchange(const CurlRequest& request)
{
    Transfer transfer{request, {}};
    Wait& wait = *m_wait;
    wait.retired.clear();
    closeConnectionsWithUnaskedBytes();
    configure(request);
    CURL* easy = m_easy;
    char problem[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, problem);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, request.timeoutMilliseconds)));
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    } else if (request.sendsBody) {
        // A small body goes in one write with the headers. libcurl could send it again from there:
        // beforeRequest is what stops a second sending.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method == "POST" ? nullptr : request.method.constData());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method == "GET" ? nullptr : request.method.constData());
    }

    curl_slist* headers = nullptr;
    for (const QByteArray& line : request.headerLines)
        headers = curl_slist_append(headers, line.constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    wait.done = false;
    wait.result = CURLE_OK;
    wait.running = true;
    curl_multi_add_handle(m_multi, easy);
    // Sent at once on a kept connection, rather than on the next turn of the loop.
    act(CURL_SOCKET_TIMEOUT, 0);
    while (!wait.done)
        wait.loop.exec(QEventLoop::ExcludeUserInputEvents);
    curl_multi_remove_handle(m_multi, easy);
    wait.running = false;
    wait.timer.stop();
    // Nothing of this exchange may reach the next: the pointers go with it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);

    CurlReply& reply = transfer.reply;
    reply.code = int(wait.result);
    reply.problem = QString::fromUtf8(problem[0] ? problem : curl_easy_strerror(wait.result)).trimmed();
    if (wait.result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        reply.status = int(status);
        reply.outcome = CurlReply::Outcome::Complete;
    } else if (wait.result == CURLE_OPERATION_TIMEDOUT) {
        reply.outcome = CurlReply::Outcome::TimedOut;
    } else if (wait.result == CURLE_SEND_FAIL_REWIND) {
        reply.outcome = CurlReply::Outcome::ResendRefused;
    }
    if (reply.outcome != CurlReply::Outcome::Complete)
        reply.body.clear();
    return reply;
}

} // namespace net
