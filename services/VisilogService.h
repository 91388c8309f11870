#pragma once

#include "VisilogPlanner.h"
#include "VisilogSoap.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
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

namespace visilog_service {

// Stand-in for the Visilog route service: answers getRotasPer with routes planned from the order
// workbooks in a company's export folder, and serves its WSDL. Listens on 127.0.0.1 only.
class VisilogService {
public:
    enum class Answer {
        Planned,   // the routes of the period
        Empty,     // always "[]"
        SoapFault, // soap:Server fault
        Http500,   // HTTP 500 with a plain-text body
        NotJson,   // a result text that is not JSON
    };

    struct JournalEntry {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers; // lower-case names
        std::string body;                           // as received: it holds the password
    };

    static constexpr int DefaultPort = 18085;
    static constexpr std::size_t JournalLimit = 1000;

    VisilogService();
    ~VisilogService();
    VisilogService(const VisilogService&) = delete;
    VisilogService& operator=(const VisilogService&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread; returns the bound port.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string endpoint() const;

    void setExportFolder(const QString& folder);
    // The database whose active vehicles are loaded (empty: the libpq environment)...
    void setConninfo(const QString& conninfo);
    // ...unless the vehicles are given here.
    void setVehicles(const QList<Vehicle>& vehicles);
    void setCredentials(const Credentials& credentials);
    Credentials credentials() const;

    void setAnswer(Answer answer) { m_answer = answer; }
    // The result text becomes "T;" followed by the usual text.
    void setPrefixT(bool on) { m_prefixT = on; }
    // Order keys go out as numeric strings instead of numbers.
    void setOrderKeysAsText(bool on) { m_orderKeysAsText = on; }
    // Every request waits this long before its answer; stop() ends the wait with HTTP 503.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay.count(); }
    // This text stands for the planned routes (any text).
    void setRawResult(std::optional<std::string> text);

    std::vector<JournalEntry> journal() const;
    void clearJournal();
    // One line per answered request, without body or headers, so no secret reaches it.
    void setRequestLog(std::function<void(const std::string&)> log);

private:
    struct Reply {
        int status = 200;
        std::string contentType;
        std::string body;
        std::string summary;
    };

    void handlePost(const httplib::Request& request, httplib::Response& response);
    void handleGet(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request);
    Reply answer(const httplib::Request& request);
    // The result text for the period, as the switches make it; throws when planning fails.
    std::string routesText(const QDate& first, const QDate& last);
    // Whether the service stopped during the wait.
    bool waitDelay();
    void send(const Reply& reply, const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    QString m_exportFolder;
    QString m_conninfo;
    std::optional<QList<Vehicle>> m_vehicles;
    Credentials m_credentials;
    std::optional<std::string> m_rawResult;
    std::vector<JournalEntry> m_journal;
    std::function<void(const std::string&)> m_log;

    std::atomic<Answer> m_answer{Answer::Planned};
    std::atomic<bool> m_prefixT{false};
    std::atomic<bool> m_orderKeysAsText{false};
    std::atomic<long long> m_delay{0};
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

} // namespace visilog_service
