#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace services {

// Stand-in for the electronic-document manager's registration query: answers
// GET /ManagerAPIWeb/nfe/conscad with a SEFAZ-shaped XML per document, from a small table.
// Listens on 127.0.0.1 only.
class DocumentManagerService {
public:
    enum class Answer {
        Ativo,          // cStat 111, cSit 1
        Inativo,        // cStat 111, cSit 0, city given only by its code
        VariosComAtivo, // cStat 112: inactive under another IE, then active, then inactive
        VariosInativos, // cStat 112: every registration inactive
        NaoCadastrado,  // cStat 259
        Excecao,        // the manager's own error report
        Lenta,          // an active answer sent only after the slow delay
        ErroServidor,   // HTTP 500
    };

    struct Registration {
        std::string document; // digits
        Answer answer = Answer::Ativo;
        std::string nome;
        std::string ie;       // digits
    };

    // What the last request to the query carried, for tests.
    struct Request {
        std::string target;
        std::multimap<std::string, std::string> parameters;
        std::map<std::string, std::string> headers; // lower-case names
    };

    static constexpr int DefaultPort = 18089;

    DocumentManagerService();
    ~DocumentManagerService();
    DocumentManagerService(const DocumentManagerService&) = delete;
    DocumentManagerService& operator=(const DocumentManagerService&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread; returns the bound port.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }

    // The built-in table: registrations of the demo customers, one per kind of answer.
    static std::vector<Registration> builtInTable();
    // Lines "DOCUMENT;ANSWER[;NAME[;IE]]", '#' starts a comment; ANSWER one of ativo, inativo,
    // varios-ativo, varios-inativo, 259, excecao, lenta, erro500. Throws on an unreadable line.
    static std::vector<Registration> readTable(const std::string& path);
    static bool parseAnswer(const std::string& name, Answer& answer);

    void setRegistration(const Registration& registration);
    // Serves this body as it stands for the document (any text, any length).
    void setRawAnswer(const std::string& document, const std::string& body);

    // Accepted Basic credentials; by default the demo companies' users.
    void setCredentials(const std::vector<std::pair<std::string, std::string>>& credentials);
    static std::vector<std::pair<std::string, std::string>> readCredentials(const std::string& path);

    // Delay of the slow answer (interrupted by stop()).
    void setSlowDelay(std::chrono::milliseconds delay) { m_slowDelay = delay.count(); }
    // Non-zero interval: raw answers go out in pieces of `bytes`, one piece per interval, without a
    // length (fault switch: a manager that drips its answer).
    void setDrip(std::chrono::milliseconds interval, std::size_t bytes = 1)
    {
        m_dripInterval = interval.count();
        m_dripBytes = bytes;
    }
    // Non-zero: every query is answered with this HTTP status (fault switch).
    void setForcedStatus(int status) { m_forcedStatus = status; }

    // Queries received since start (rejected ones included).
    int requestCount() const { return m_requestCount; }
    void resetRequestCount() { m_requestCount = 0; }
    Request lastRequest() const;

    // The XML the service sends for a registration and a queried state.
    static std::string answerXml(const Registration& registration, const std::string& uf);

private:
    void handleQuery(const httplib::Request& request, httplib::Response& response);
    bool authorised(const httplib::Request& request) const;
    void waitSlowDelay();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::map<std::string, Registration> m_table;
    std::map<std::string, std::string> m_rawAnswers;
    std::vector<std::pair<std::string, std::string>> m_credentials;
    Request m_lastRequest;

    std::atomic<int> m_requestCount{0};
    std::atomic<long long> m_slowDelay{15000};
    std::atomic<int> m_forcedStatus{0};
    std::atomic<long long> m_dripInterval{0};
    std::atomic<std::size_t> m_dripBytes{1};
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

} // namespace services
