/*
 * Runs an HTTP server on its own thread inside the test process, so client code can be tested over
 * a real connection. The test thread sets replies and reads back the requests while the handler
 * uses the same data, and m_mutex guards what they share. Each request is recorded and its reply
 * chosen under the lock; then the observer runs, the delay passes and the reply is sent. A reply
 * must therefore be set before the request it is meant for arrives.
 */
#pragma once

#include <httplib.h>

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A monitoring service on 127.0.0.1 (ephemeral port) that answers every method and path with the
// reply set by the test (or the one set for that path) and records what it was sent.
class MonitoringServer {
public:
    struct Received {
        std::string method, target, path, body, contentType, authorization, application;
    };

    MonitoringServer()
    {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::string reply, contentType;
            std::chrono::milliseconds delay{0};
            std::function<void(const Received&)> observer;
            Received received;
            {
                // The lock ends before the observer and the delay. The mutex is not recursive, so
                // an observer calling answer() or received() under it would deadlock. A reply set
                // by the observer counts from the next request, this one being already chosen.
                std::lock_guard lock(m_mutex);
                m_received.push_back({request.method, request.target, request.path, request.body,
                                      request.get_header_value("Content-Type"), request.get_header_value("Authorization"),
                                      request.get_header_value("X-App-Trafegus")});
                observer = m_observer;
                received = m_received.back();
                const auto byPath = m_byPath.find(request.path);
                const auto refused = m_refused.find(request.get_header_value("Authorization"));
                // A refused authorization wins over a reply for the path, and that over the
                // general one: a token refused with 401 gets 401 even where the path is set to
                // 200. this-> is needed because locals hide the members of the same name.
                const Reply& chosen = refused != m_refused.end() ? refused->second
                                    : byPath != m_byPath.end()   ? byPath->second
                                                                 : Reply{status, this->reply, this->contentType, this->delay};
                response.status = chosen.status;
                reply = chosen.body;
                contentType = chosen.contentType;
                delay = chosen.delay;
            }
            if (observer)
                observer(received);
            std::this_thread::sleep_for(delay);
            response.set_content(reply, contentType.c_str());
        };
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        m_server.Put(".*", handler);
        // Bound before the thread starts, so the port is settled when the constructor returns and
        // can be read without the lock.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~MonitoringServer()
    {
        // stop() makes the listening call return, without which join() would wait forever. Joining
        // here ends the thread before the members it uses are destroyed.
        m_server.stop();
        m_thread.join();
    }
    // The handler and the thread hold this, so a copy would leave them pointing at the first
    // object.
    MonitoringServer(const MonitoringServer&) = delete;
    MonitoringServer& operator=(const MonitoringServer&) = delete;

    // The path brings its own leading slash; an empty one gives the bare server address.
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    int port() const { return m_port; }

    void answer(int newStatus, std::string body, std::string type = "application/json",
                std::chrono::milliseconds wait = std::chrono::milliseconds(0))
    {
        std::lock_guard lock(m_mutex);
        status = newStatus;
        reply = std::move(body);
        contentType = std::move(type);
        delay = wait;
    }
    // The reply for one path only, whatever the method.
    void answerPath(const std::string& path, int newStatus, std::string body, std::string type = "application/json",
                    std::chrono::milliseconds wait = std::chrono::milliseconds(0))
    {
        std::lock_guard lock(m_mutex);
        // Compared with the request's path without its query string. A second call for the same
        // path replaces the first.
        m_byPath[path] = {newStatus, std::move(body), std::move(type), wait};
    }
    // Runs in the server's thread for every request, while the client waits for the reply.
    void whileAnswering(std::function<void(const Received&)> observer)
    {
        std::lock_guard lock(m_mutex);
        m_observer = std::move(observer);
    }
    // The reply to every request carrying this Authorization header, whatever its path (a revoked token).
    void refuseAuthorization(const std::string& authorization, int newStatus, std::string body)
    {
        std::lock_guard lock(m_mutex);
        // The key is the whole header value, including any scheme word before the token.
        m_refused[authorization] = {newStatus, std::move(body), "application/json", std::chrono::milliseconds(0)};
    }
    std::vector<Received> received()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy, which the test can go through while further requests arrive.
        return m_received;
    }

private:
    struct Reply {
        int status;
        std::string body, contentType;
        std::chrono::milliseconds delay;
    };

    // Until answer() is called, requests with no reply of their own get 200 with an empty JSON
    // object.
    int status = 200;
    std::string reply = "{}";
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<Received> m_received;
    std::map<std::string, Reply> m_byPath;
    std::function<void(const Received&)> m_observer;
    std::map<std::string, Reply> m_refused;
};

} // namespace testsupport
