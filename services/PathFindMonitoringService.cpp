/*
 * Keeps an in-memory table of routes and moves each record through a short walk of states, driven
 * by HTTP handlers that the constructor registers on the host. A load confirmation creates or
 * resets a record, a release request marks it, status queries carry it on to done, and a revert
 * closes it until the next confirmation. A status query is therefore not a plain read: it counts
 * itself and may change the state. Handlers and getters share the table under one mutex, while the
 * kind of answer and the number of pending queries are atomics read as each query is answered.
 */
#include "PathFindMonitoringService.h"

#include "ServiceHttp.h"

#include <algorithm>

namespace services {

namespace {

using Json = nlohmann::ordered_json;

// A regular expression whose single group becomes matches[1], read by routeId. The group stops at
// a slash, so the suffixes added in the constructor stay outside the id.
const char* const kRoutePattern = "/api/routes/([^/]+)";

std::string routeId(const httplib::Request& request) { return request.matches[1].str(); }

// The type test must come first, because get_ref throws on a value that is not a string.
bool isText(const Json& value) { return value.is_string() && !value.get_ref<const std::string&>().empty(); }

// The routes and their points of interest, or the reason the body is refused.
std::string readConfirmation(const std::string& body, std::vector<std::pair<std::string, std::vector<std::string>>>& routes)
{
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an array
    // and so gets the same refusal as a body of the wrong shape.
    const Json document = Json::parse(body, nullptr, false);
    if (!document.is_array() || document.empty())
        return "o corpo deve ser uma lista de rotas";
    for (const Json& route : document) {
        if (!route.is_object() || !route.contains("idRoute") || !isText(route["idRoute"]))
            return "idRoute deve ser um texto não vazio";
        // A missing list becomes a null value, which the array test below refuses. The reference
        // keeps the temporary alive for the rest of the loop body.
        const Json& pois = route.contains("pois") ? route["pois"] : Json();
        if (!pois.is_array() || pois.empty() || !std::all_of(pois.begin(), pois.end(), isText))
            return "pois deve ser uma lista de textos não vazios";
        routes.emplace_back(route["idRoute"].get<std::string>(), pois.get<std::vector<std::string>>());
    }
    return {};
}

} // namespace

PathFindMonitoringService::PathFindMonitoringService()
{
    m_host.access().setCredentials({{"valeverde.pathfind", "pathfind-demo"}});
    // Turns a member function into a callback the host can store. The callback holds this object's
    // address, which is one reason the service must stay in place while the host can still call
    // it.
    const auto bind = [this](void (PathFindMonitoringService::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) { (this->*handler)(request, response); };
    };
    const std::string routePath = kRoutePattern;
    // The token call is open because its caller has no token yet. The number in each entry equals
    // the status its handler sends on success, so change both together.
    m_host.addRoute({"POST", TokenPath, Access::Open, 200}, bind(&PathFindMonitoringService::token));
    m_host.addRoute({"POST", ConfirmLoadPath, Access::Bearer, 200}, bind(&PathFindMonitoringService::confirmLoad));
    m_host.addRoute({"POST", routePath + "/release", Access::Bearer, 202}, bind(&PathFindMonitoringService::requestRelease));
    m_host.addRoute({"GET", routePath + "/release-status", Access::Bearer, 200}, bind(&PathFindMonitoringService::queryRelease));
    m_host.addRoute({"POST", routePath + "/release-revert", Access::Bearer, 200}, bind(&PathFindMonitoringService::revertRelease));
}

void PathFindMonitoringService::setOperationCode(std::string code)
{
    std::lock_guard lock(m_mutex);
    m_operationCode = std::move(code);
}

std::optional<PathFindMonitoringService::ReleaseAnswer> PathFindMonitoringService::releaseAnswerFromName(const std::string& name)
{
    if (name == "done")
        return ReleaseAnswer::Done;
    if (name == "pending")
        return ReleaseAnswer::Pending;
    if (name == "lower-done")
        return ReleaseAnswer::LowerCaseDone;
    return std::nullopt;
}

std::optional<PathFindMonitoringService::RouteState> PathFindMonitoringService::routeState(const std::string& idRoute) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_routes.find(idRoute);
    if (found == m_routes.end())
        return std::nullopt;
    return found->second.state;
}

// Returns a copy taken under the lock. An empty list means the route is unknown, since a
// confirmation without points of interest is refused.
std::vector<std::string> PathFindMonitoringService::routePois(const std::string& idRoute) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_routes.find(idRoute);
    return found == m_routes.end() ? std::vector<std::string>() : found->second.pois;
}

std::string PathFindMonitoringService::statusText(RouteState state) const
{
    switch (state) {
    case RouteState::Confirmed:
        return "CONFIRMED";
    case RouteState::ReleaseRequested:
        return "PENDING";
    case RouteState::Done:
        // The spelling is chosen when the answer is written, so changing the setting also changes
        // what an already done route reports.
        return m_releaseAnswer == ReleaseAnswer::LowerCaseDone ? "done" : "DONE";
    case RouteState::Reverted:
        return "REVERTED";
    }
    return {};
}

void PathFindMonitoringService::token(const httplib::Request& request, httplib::Response& response)
{
    const Json body = Json::parse(request.body, nullptr, false);
    // Missing fields and fields that are not strings read as empty text, so they are judged by the
    // credential check instead of raising an error.
    const auto text = [&body](const char* name) {
        return body.is_object() && body.contains(name) && body[name].is_string() ? body[name].get<std::string>() : std::string();
    };
    if (!body.is_object()) {
        ServiceHost::answerError(response, 400, "o corpo deve ser um objeto JSON");
        return;
    }
    bool operationMatches = false;
    {
        // The lock covers only the comparison with the operation code, which setOperationCode may
        // replace meanwhile. It is released before the access control is called.
        std::lock_guard lock(m_mutex);
        operationMatches = text("operationCode") == m_operationCode;
    }
    if (!operationMatches || !m_host.access().accepts(text("userCode"), text("uuid"))) {
        ServiceHost::answerError(response, 401, "operationCode, userCode ou uuid inválidos");
        return;
    }
    ServiceHost::answerJson(response, 200,
                            {{"success", true},
                             {"token", m_host.access().issueToken()},
                             {"tokenType", "Bearer"},
                             {"expiresIn", m_host.access().tokenLifetime().count()}});
}

void PathFindMonitoringService::confirmLoad(const httplib::Request& request, httplib::Response& response)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> routes;
    // Refusal happens before the table is touched, so one bad entry in the list leaves the stored
    // routes unchanged. If an id appears twice in a good list, the later entry wins and the answer
    // names the id twice.
    if (const std::string refusal = readConfirmation(request.body, routes); !refusal.empty()) {
        ServiceHost::answerError(response, 400, refusal);
        return;
    }
    Json ids = Json::array();
    std::lock_guard lock(m_mutex);
    for (auto& [id, pois] : routes) {
        // Confirming again starts the route's walk over, whatever state it had reached.
        m_routes[id] = RouteRecord{RouteState::Confirmed, std::move(pois), 0};
        ids.push_back(id);
    }
    ServiceHost::answerJson(response, 200, {{"success", true}, {"status", "CONFIRMED"}, {"idRoutes", ids}});
}

// The pointer leads into the map, so callers use it only while they hold the lock. On null the 404
// is already written and the caller just returns.
PathFindMonitoringService::RouteRecord* PathFindMonitoringService::knownRoute(const std::string& id, httplib::Response& response)
{
    const auto found = m_routes.find(id);
    if (found != m_routes.end())
        return &found->second;
    ServiceHost::answerJson(response, 404, {{"error", "rota desconhecida"}, {"idRoute", id}});
    return nullptr;
}

void PathFindMonitoringService::requestRelease(const httplib::Request& request, httplib::Response& response)
{
    const std::string id = routeId(request);
    std::lock_guard lock(m_mutex);
    RouteRecord* const known = knownRoute(id, response);
    if (!known)
        return;
    RouteRecord& route = *known;
    // A done or reverted route gets 409 here until its load is confirmed again.
    if (route.state != RouteState::Confirmed && route.state != RouteState::ReleaseRequested) {
        ServiceHost::answerJson(response, 409,
                                {{"error", "a rota precisa de carregamento confirmado"}, {"idRoute", id}, {"status", statusText(route.state)}});
        return;
    }
    // Repeating the request while one is pending keeps the count, so a client that asks again does
    // not lengthen its own wait.
    if (route.state == RouteState::Confirmed)
        route.pendingAnswers = 0;
    route.state = RouteState::ReleaseRequested;
    ServiceHost::answerJson(response, 202, {{"success", true}, {"idRoute", id}, {"status", statusText(route.state)}});
}

void PathFindMonitoringService::queryRelease(const httplib::Request& request, httplib::Response& response)
{
    const std::string id = routeId(request);
    std::lock_guard lock(m_mutex);
    RouteRecord* const known = knownRoute(id, response);
    if (!known)
        return;
    RouteRecord& route = *known;
    if (route.state == RouteState::ReleaseRequested) {
        // With two pending queries set, the first two calls answer PENDING and raise the count to
        // 2; the third finds 2 < 2 false and answers done. With zero, the first call is already
        // done. The Pending setting holds the route here for as long as it lasts.
        if (route.pendingAnswers < m_pendingQueries || m_releaseAnswer == ReleaseAnswer::Pending)
            ++route.pendingAnswers;
        else
            route.state = RouteState::Done;
    }
    ServiceHost::answerJson(response, 200, {{"success", true}, {"idRoute", id}, {"status", statusText(route.state)}});
}

void PathFindMonitoringService::revertRelease(const httplib::Request& request, httplib::Response& response)
{
    const std::string id = routeId(request);
    std::lock_guard lock(m_mutex);
    RouteRecord* const known = knownRoute(id, response);
    if (!known)
        return;
    RouteRecord& route = *known;
    // A second revert is also refused with 409, because the first one leaves the route in
    // Reverted.
    if (route.state != RouteState::ReleaseRequested && route.state != RouteState::Done) {
        ServiceHost::answerJson(response, 409, {{"error", "a viagem não foi liberada"}, {"idRoute", id}, {"status", statusText(route.state)}});
        return;
    }
    route.state = RouteState::Reverted;
    ServiceHost::answerJson(response, 200, {{"success", true}, {"idRoute", id}, {"status", statusText(route.state)}});
}

} // namespace services
