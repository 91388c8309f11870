#include "ServiceFramework.h"

#include "ServiceHttp.h"

#include <cstdint>
#include <set>
#include <stdexcept>

namespace services {

namespace {

const std::pair<Fault, const char*> kFaultNames[] = {
    {Fault::None, "none"},
    {Fault::Slow, "slow"},
    {Fault::ServerError, "error500"},
    {Fault::NotJson, "html"},
    {Fault::TruncatedJson, "truncated"},
    {Fault::SuccessFalse, "success-false"},
    {Fault::TokenRefused, "token-refused"},
};

std::string htmlPage(const std::string& serviceName)
{
    return "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>\n<body><h1>Bad Gateway</h1>"
           "<p>The upstream server " + serviceName + " did not answer.</p><hr><address>gateway</address></body></html>\n";
}

} // namespace

std::optional<Fault> faultFromName(const std::string& name)
{
    for (const auto& [fault, faultText] : kFaultNames)
        if (name == faultText)
            return fault;
    return std::nullopt;
}

std::string faultName(Fault fault)
{
    for (const auto& [known, faultText] : kFaultNames)
        if (fault == known)
            return faultText;
    return {};
}

std::vector<std::string> faultNames()
{
    std::vector<std::string> names;
    for (const auto& named : kFaultNames)
        names.emplace_back(named.second);
    return names;
}

ServiceHost::ServiceHost(std::string name) : m_name(std::move(name)) {}

ServiceHost::~ServiceHost() { stop(); }

void ServiceHost::addRoute(Route route, Handler handler)
{
    m_routes.push_back(std::make_shared<RouteEntry>(RouteEntry{std::move(route), std::move(handler)}));
}

int ServiceHost::start(int port)
{
    if (m_server)
        return m_port;
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = false;
    }
    auto server = makeServer();
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    m_server = std::move(server);
    m_port = bound;
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([server = m_server.get(), listenEnded] {
        server->listen_after_bind();
        *listenEnded = true;
    });
    // A stop() that came before the server runs would not reach it, and the thread would never end.
    while (!m_server->is_running() && !*listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

std::unique_ptr<httplib::Server> ServiceHost::makeServer()
{
    auto server = std::make_unique<httplib::Server>();
    // A short keep-alive, so that stop() does not wait long for an idle client connection.
    server->set_keep_alive_timeout(2);
    // Headers and body go out in separate writes; without this each answer waits for a delayed ACK.
    server->set_tcp_nodelay(true);
    // Recorded once answered: only then has the server read the body.
    server->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        // The unread body of a GET may be parsed as a request of its own before the connection
        // closes; that is no request a client sent.
        static const std::set<std::string> methods{"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};
        if (!methods.count(request.method))
            return;
        m_journal.record(JournalEntry::of(request));
        if (m_recorder)
            m_recorder->record(request);
    });
    server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        // This server reads no body of a GET: its bytes would be taken for the next request on the
        // connection, so the client is told not to reuse it.
        if (request.method == "GET" && request.get_header_value<std::uint64_t>("Content-Length") > 0)
            response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            answerError(response, response.status, response.status == 404 ? "caminho desconhecido" : "requisição recusada");
    });
    for (const auto& entry : m_routes) {
        const httplib::Server::Handler handler = [this, entry](const httplib::Request& request, httplib::Response& response) {
            serve(*entry, request, response);
        };
        const std::string& method = entry->route.method;
        const std::string& pattern = entry->route.pattern;
        if (method == "GET")
            server->Get(pattern, handler);
        else if (method == "POST")
            server->Post(pattern, handler);
        else if (method == "PUT")
            server->Put(pattern, handler);
        else if (method == "PATCH")
            server->Patch(pattern, handler);
        else if (method == "DELETE")
            server->Delete(pattern, handler);
        else
            throw std::invalid_argument("unsupported method " + method);
    }
    return server;
}

void ServiceHost::stop()
{
    if (!m_server)
        return;
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = 0;
}

void ServiceHost::answerJson(httplib::Response& response, int status, const nlohmann::ordered_json& body)
{
    response.status = status;
    // A route id taken from the path may hold any bytes; they must not stop the answer.
    response.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

void ServiceHost::answerError(httplib::Response& response, int status, const std::string& message)
{
    answerJson(response, status, {{"error", message}});
}

void ServiceHost::serve(const RouteEntry& entry, const httplib::Request& request, httplib::Response& response)
{
    const Fault fault = m_fault;
    if (fault == Fault::Slow && !waitSlowDelay()) {
        answerError(response, 503, "serviço encerrando");
        return;
    }
    if (fault == Fault::ServerError) {
        answerError(response, 500, "falha interna simulada");
        return;
    }
    if (fault == Fault::NotJson) {
        response.status = 200;
        response.set_content(htmlPage(m_name), "text/html; charset=utf-8");
        return;
    }
    if (!admitted(entry.route.access, request, response))
        return;
    if (fault == Fault::SuccessFalse && entry.route.refusalStatus != 0) {
        answerJson(response, entry.route.refusalStatus, {{"success", false}, {"message", "requisição recusada (falha simulada)"}});
        return;
    }
    entry.handler(request, response);
    // The length is taken from the body when the answer is written, so the client reads all of what is left.
    if (fault == Fault::TruncatedJson)
        response.body.resize(response.body.size() / 2);
}

bool ServiceHost::admitted(Access access, const httplib::Request& request, httplib::Response& response) const
{
    const bool refused = m_fault == Fault::TokenRefused;
    switch (access) {
    case Access::Open:
        return true;
    case Access::Basic:
        if (!refused && m_access.acceptsBasic(request))
            return true;
        response.set_header("WWW-Authenticate", "Basic realm=\"" + m_name + "\"");
        answerError(response, 401, "usuário ou senha inválidos");
        return false;
    case Access::Bearer: {
        auto check = m_access.checkBearer(request);
        if (refused && check == AccessControl::TokenCheck::Valid)
            check = AccessControl::TokenCheck::Expired;
        if (check == AccessControl::TokenCheck::Valid)
            return true;
        const bool expired = check == AccessControl::TokenCheck::Expired;
        response.set_header("WWW-Authenticate", expired ? "Bearer error=\"invalid_token\", error_description=\"expired\""
                                                        : "Bearer error=\"invalid_token\"");
        answerError(response, 401, expired ? "token expirado" : "token ausente ou inválido");
        return false;
    }
    }
    return false;
}

bool ServiceHost::waitSlowDelay()
{
    std::unique_lock lock(m_stopMutex);
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(m_slowDelay.load()), [this] { return m_stopping; });
}

} // namespace services
