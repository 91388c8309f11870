#pragma once

#include "ServiceAccess.h"
#include "RequestRecorder.h"
#include "ServiceJournal.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace services {

// What a substitute service can be switched to, to see how a client copes with a peer that misbehaves.
enum class Fault {
    None,
    Slow,          // the usual answer, only after the slow delay (cut short by stop())
    ServerError,   // HTTP 500, the request not served
    NotJson,       // HTTP 200 with an HTML page, as from a proxy in the way; the request not served
    TruncatedJson, // the request served, its answer's body cut in half
    SuccessFalse,  // {"success": false, ...} with the usual status, on calls whose answers carry "success"
    TokenRefused,  // valid credentials refused: bearer tokens as expired, Basic ones as wrong
};

// Names for the command line: none, slow, error500, html, truncated, success-false, token-refused.
std::optional<Fault> faultFromName(const std::string& name);
std::string faultName(Fault fault);
std::vector<std::string> faultNames();

enum class Access { Open, Basic, Bearer };

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

struct Route {
    std::string method;  // GET, POST, PUT, PATCH or DELETE
    std::string pattern; // regular expression over the whole path; its groups reach the handler in request.matches
    Access access = Access::Open;
    int refusalStatus = 0; // non-zero: the answers carry "success", and SuccessFalse refuses with this status
};

// The part every substitute service shares: a cpp-httplib server on 127.0.0.1 serving on its own thread,
// a journal of every request received, credential checks and the fault switches. Each request runs
// through the same steps: slow delay, server faults, access check, refusal, handler, truncation; then
// it is journalled.
class ServiceHost {
public:
    static constexpr long long DefaultSlowMs = 15000;

    explicit ServiceHost(std::string name); // names the service in realms and error pages
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    // Routes are taken when the server starts.
    void addRoute(Route route, Handler handler);

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread; returns the bound port.
    // std::runtime_error when the port cannot be bound.
    int start(int port = 0);
    // Cuts slow answers short and waits for the serving thread; start() may be called again after it.
    void stop();
    int port() const { return m_port; }

    Journal& journal() { return m_journal; }
    const Journal& journal() const { return m_journal; }
    AccessControl& access() { return m_access; }

    void setFault(Fault fault) { m_fault = fault; }
    Fault fault() const { return m_fault; }
    void setSlowDelay(std::chrono::milliseconds delay) { m_slowDelay = delay.count(); }
    // Every request answered from the next start() on is also written to this file (see RequestRecorder).
    void setRecordFile(const std::string& path) { m_recorder = std::make_unique<RequestRecorder>(path); }

    static void answerJson(httplib::Response& response, int status, const nlohmann::ordered_json& body);
    // {"error": message}
    static void answerError(httplib::Response& response, int status, const std::string& message);

private:
    struct RouteEntry {
        Route route;
        Handler handler;
    };

    std::unique_ptr<httplib::Server> makeServer();
    void serve(const RouteEntry& entry, const httplib::Request& request, httplib::Response& response);
    bool admitted(Access access, const httplib::Request& request, httplib::Response& response) const;
    bool waitSlowDelay();

    std::string m_name;
    std::vector<std::shared_ptr<RouteEntry>> m_routes;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    Journal m_journal;
    std::unique_ptr<RequestRecorder> m_recorder;
    AccessControl m_access;
    std::atomic<Fault> m_fault{Fault::None};
    std::atomic<long long> m_slowDelay{DefaultSlowMs};

    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

} // namespace services
