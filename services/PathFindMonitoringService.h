#pragma once

#include "ServiceFramework.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// Stand-in for PathFind's trip monitoring: a token, the load confirmation of a route and the release of
// its trip (request, query, revert). Listens on 127.0.0.1 only; every answer is a JSON object.
//
//   POST /api/auth/token                        {"operationCode", "userCode", "uuid"} -> 200 {"token", ...}; 401 when wrong
//   POST /api/routes/loading-confirmation       [{"idRoute": "R", "pois": ["P", ...]}] -> 200 {"status": "CONFIRMED", ...}
//   POST /api/routes/{idRoute}/release          -> 202 {"status": "PENDING"}   (confirmed or already requested routes)
//   GET  /api/routes/{idRoute}/release-status   -> 200 {"status": "CONFIRMED" | "PENDING" | "DONE" | "REVERTED"}
//   POST /api/routes/{idRoute}/release-revert   -> 200 {"status": "REVERTED"}  (requested or done releases)
//
// Every call but the token's needs "Authorization: Bearer <token>" (401 otherwise). A route never
// confirmed is 404; a release or revert its state does not allow is 409 with the current "status".
// Success answers carry "success": true, so the framework's success-false fault applies to each call.
// Release, query and revert read no body. Demo log-in: operationCode VALEVERDE, userCode valeverde.pathfind.
// Tokens live eight hours and only in this process: after a restart a stored token is refused.
class PathFindMonitoringService {
public:
    enum class RouteState { Confirmed, ReleaseRequested, Done, Reverted };
    // How a release query speaks once the release is done; the variants test the client's comparison.
    enum class ReleaseAnswer { Done, Pending, LowerCaseDone };

    static constexpr int DefaultPort = 18086;
    static constexpr const char* TokenPath = "/api/auth/token";
    static constexpr const char* ConfirmLoadPath = "/api/routes/loading-confirmation";
    // As the integration console stores them, with the route id's placeholder.
    static constexpr const char* ReleasePath = "/api/routes/:idRoute/release";
    static constexpr const char* RevertPath = "/api/routes/:idRoute/release-revert";

    PathFindMonitoringService();

    int start(int port = 0) { return m_host.start(port); }
    void stop() { m_host.stop(); }
    int port() const { return m_host.port(); }
    ServiceHost& host() { return m_host; }

    // Credentials are (userCode, uuid) pairs in the host's access control; the operation code is one.
    void setOperationCode(std::string code);
    void setReleaseAnswer(ReleaseAnswer answer) { m_releaseAnswer = answer; }
    // Release queries answered PENDING before a requested release is done.
    void setPendingQueries(int count) { m_pendingQueries = count; }

    // done, pending, lower-done
    static std::optional<ReleaseAnswer> releaseAnswerFromName(const std::string& name);

    std::optional<RouteState> routeState(const std::string& idRoute) const;
    std::vector<std::string> routePois(const std::string& idRoute) const;

private:
    struct RouteRecord {
        RouteState state = RouteState::Confirmed;
        std::vector<std::string> pois;
        int pendingAnswers = 0; // release queries answered PENDING since the release request
    };

    void token(const httplib::Request& request, httplib::Response& response);
    void confirmLoad(const httplib::Request& request, httplib::Response& response);
    void requestRelease(const httplib::Request& request, httplib::Response& response);
    void queryRelease(const httplib::Request& request, httplib::Response& response);
    void revertRelease(const httplib::Request& request, httplib::Response& response);
    // The route's record, or a 404 answer and null; the caller holds the lock.
    RouteRecord* knownRoute(const std::string& id, httplib::Response& response);
    std::string statusText(RouteState state) const;

    ServiceHost m_host{"PathFind"};
    mutable std::mutex m_mutex;
    std::string m_operationCode = "VALEVERDE";
    std::map<std::string, RouteRecord> m_routes;
    std::atomic<ReleaseAnswer> m_releaseAnswer{ReleaseAnswer::Done};
    std::atomic<int> m_pendingQueries{0};
};

} // namespace services
