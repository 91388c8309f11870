#include "VisilogService.h"

// The system's cpp-httplib is built with TLS and compression; its classes must be declared the same way here.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <QDir>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace visilog_service {

namespace {

const char* const kXml = "text/xml; charset=utf-8";
const QString kOperation = QStringLiteral("getRotasPer");
// 1 << 20 is 1,048,576 bytes; the HTTP library refuses larger bodies before the handler sees them.
constexpr std::size_t kMaxBody = 1 << 20;

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A wrong format or an impossible day such as 31/02/2024 gives an invalid date, which answer()
// turns into a fault.
QDate periodDay(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

VisilogService::VisilogService()
    : m_exportFolder(QStringLiteral("/tmp/norva-export/empresa-2")),
      m_credentials{2002, "visilog.norva", "visilog-demo"}
{
}

VisilogService::~VisilogService() { stop(); }

int VisilogService::start(int port)
{
    // While already running, the call returns the current port and ignores the one asked for.
    if (m_server)
        return m_port;
    {
        std::lock_guard lock(m_mutex);
        // An earlier stop() leaves this true; without the reset, each POST after a restart would
        // get 503 at once.
        m_stopping = false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->set_payload_max_length(kMaxBody);
    server->Post(kServicePath, [this](const httplib::Request& request, httplib::Response& response) {
        handlePost(request, response);
    });
    server->Get(kServicePath, [this](const httplib::Request& request, httplib::Response& response) {
        handleGet(request, response);
    });
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    // Stored only once the port is bound, so a failed start leaves m_server empty and start() can
    // be tried again.
    m_server = std::move(server);
    m_port = bound;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return m_port;
}

void VisilogService::stop()
{
    if (!m_server)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that a request about to sleep in waitDelay() cannot miss the
        // notification that follows.
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    m_server->stop();
    // The serving thread uses m_server, so it must finish before the reset below.
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = 0;
}

std::string VisilogService::endpoint() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + kServicePath;
}

void VisilogService::setExportFolder(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_exportFolder = folder;
}

void VisilogService::setConninfo(const QString& conninfo)
{
    std::lock_guard lock(m_mutex);
    m_conninfo = conninfo;
    // Drops any list given to setVehicles(), so the next plan reads vehicles through the new
    // connection. To use both calls, set the vehicles last.
    m_vehicles.reset();
}

void VisilogService::setVehicles(const QList<Vehicle>& vehicles)
{
    std::lock_guard lock(m_mutex);
    m_vehicles = vehicles;
}

void VisilogService::setCredentials(const Credentials& credentials)
{
    std::lock_guard lock(m_mutex);
    m_credentials = credentials;
}

Credentials VisilogService::credentials() const
{
    std::lock_guard lock(m_mutex);
    return m_credentials;
}

void VisilogService::setRawResult(std::optional<std::string> text)
{
    std::lock_guard lock(m_mutex);
    m_rawResult = std::move(text);
}

std::vector<VisilogService::JournalEntry> VisilogService::journal() const
{
    std::lock_guard lock(m_mutex);
    return m_journal;
}

void VisilogService::clearJournal()
{
    std::lock_guard lock(m_mutex);
    m_journal.clear();
}

void VisilogService::setRequestLog(std::function<void(const std::string&)> log)
{
    std::lock_guard lock(m_mutex);
    m_log = std::move(log);
}

void VisilogService::record(const httplib::Request& request)
{
    // Keeps the target with its query string, whereas the log line in send() shows only the path.
    JournalEntry entry{request.method, request.target, {}, request.body};
    for (const auto& [name, value] : request.headers)
        entry.headers[lowerCase(name)] = value;
    std::lock_guard lock(m_mutex);
    if (m_journal.size() >= JournalLimit)
        m_journal.erase(m_journal.begin());
    m_journal.push_back(std::move(entry));
}

// Returns true when stop() ended the wait and false when the delay ran out. The mutex is released
// while waiting, so other requests and the setters are not held up.
bool VisilogService::waitDelay()
{
    std::unique_lock lock(m_mutex);
    return m_stopSignal.wait_for(lock, std::chrono::milliseconds(m_delay.load()), [this] { return m_stopping; });
}

void VisilogService::handleGet(const httplib::Request& request, httplib::Response& response)
{
    record(request);
    bool wantsDescription = false;
    for (const auto& parameter : request.params)
        wantsDescription = wantsDescription || lowerCase(parameter.first) == "wsdl";
    if (!wantsDescription) {
        send({400, "text/plain; charset=utf-8", "Use POST com um envelope SOAP, ou ?wsdl para a descrição.\n", "sem ?wsdl"},
             request, response);
        return;
    }
    send({200, kXml, serviceDescription(QString::fromStdString(endpoint())).toStdString(), "WSDL"}, request, response);
}

void VisilogService::handlePost(const httplib::Request& request, httplib::Response& response)
{
    record(request);
    if (waitDelay()) {
        send({503, "text/plain; charset=utf-8", "Serviço encerrado.\n", "encerrado durante a espera"}, request, response);
        return;
    }
    send(answer(request), request, response);
}

// Checks run from the cheapest outward: header, operation, envelope, credentials, and only then
// the simulated failures and the period. A client with wrong credentials therefore gets the
// authentication fault even while HTTP 500 is being simulated. Must be called without m_mutex
// held, since credentials() locks it.
VisilogService::Reply VisilogService::answer(const httplib::Request& request)
{
    const auto fault = [](const char* code, const QString& text) {
        return Reply{500, kXml, faultEnvelope(QString::fromLatin1(code), text).toStdString(),
                     std::string(code) + ": " + text.toStdString()};
    };
    if (!request.has_header("SOAPAction"))
        return fault("soap:Client", QStringLiteral("Cabeçalho SOAPAction ausente."));
    const QString action = actionOperation(request.get_header_value("SOAPAction"));
    if (action != kOperation)
        return fault("soap:Client", QStringLiteral("Ação SOAP não suportada por este serviço."));
    const SoapCall call = readCall(QByteArray::fromStdString(request.body));
    if (!call.problem.isEmpty())
        return fault("soap:Client", call.problem);
    // The header and the envelope each name the operation, and both must agree.
    if (call.operation != action)
        return fault("soap:Client", QStringLiteral("A operação do envelope não corresponde ao SOAPAction."));
    if (!authenticates(call.parameters.value(QStringLiteral("SeacAut")).toStdString(), credentials()))
        return fault("soap:Client", QStringLiteral("Autenticação inválida."));

    switch (m_answer.load()) {
    case Answer::Http500:
        return {500, "text/plain; charset=utf-8", "Erro interno do servidor (falha simulada).\n", "HTTP 500 simulado"};
    case Answer::SoapFault:
        return fault("soap:Server", QStringLiteral("Falha simulada no serviço de rotas."));
    // Empty and NotJson are handled in routesText(), so they still require a valid period.
    default:
        break;
    }
    const QDate first = periodDay(call.parameters.value(QStringLiteral("dateI")));
    const QDate last = periodDay(call.parameters.value(QStringLiteral("dateF")));
    if (!first.isValid() || !last.isValid())
        return fault("soap:Client", QStringLiteral("Período inválido: dateI e dateF devem ser dd/MM/aaaa."));

    std::string result;
    try {
        // Planning errors, such as orders with no vehicle to carry them, become a SOAP fault, so
        // the client still gets an envelope.
        result = routesText(first, last);
    } catch (const std::exception& error) {
        return fault("soap:Server", QStringLiteral("Não foi possível planejar as rotas: %1").arg(QString::fromUtf8(error.what())));
    }
    // Parsed before the prefix is added, because "T;[...]" is no longer JSON and the summary could
    // not count its routes.
    const auto list = nlohmann::json::parse(result, nullptr, false);
    const std::string summary = call.parameters.value(QStringLiteral("dateI")).toStdString() + " a "
        + call.parameters.value(QStringLiteral("dateF")).toStdString() + ": "
        + (list.is_array() ? std::to_string(list.size()) + " rotas" : "resultado que não é uma lista JSON");
    if (m_prefixT)
        result = "T;" + result;
    return {200, kXml, resultEnvelope(kOperation, QString::fromStdString(result)).toStdString(), summary};
}

// The first source that applies wins: a simulated answer, then the raw text, then real planning.
std::string VisilogService::routesText(const QDate& first, const QDate& last)
{
    switch (m_answer.load()) {
    case Answer::Empty:
        return "[]";
    case Answer::NotJson:
        return "<html>erro</html>";
    default:
        break;
    }
    QString folder;
    QString conninfo;
    std::optional<QList<Vehicle>> vehicles;
    {
        // Settings are copied under the lock and used after it, so reading the folder and the
        // vehicles does not block other requests.
        std::lock_guard lock(m_mutex);
        if (m_rawResult)
            return *m_rawResult;
        folder = m_exportFolder;
        conninfo = m_conninfo;
        vehicles = m_vehicles;
    }
    // No folder yet means nothing was ever sent to the planner.
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "norva-service-visilog: pasta %s não existe\n", qPrintable(folder));
        return "[]";
    }
    const FolderOrders read = readOrderFolder(folder, first, last);
    // A problem found while reading is only reported; the orders that were read are still planned.
    for (const QString& problem : read.problems)
        std::fprintf(stderr, "norva-service-visilog: %s\n", qPrintable(problem));
    // Returning here means a period without orders needs no vehicles, and plan() cannot fail for
    // lack of them.
    if (read.orders.isEmpty())
        return "[]";
    // The vehicles read are not stored, so each later plan reads them again and sees changes.
    if (!vehicles)
        vehicles = pathfind_planner::readVehicles(conninfo);
    return routesJson(plan(read.orders, *vehicles), m_orderKeysAsText);
}

void VisilogService::send(const Reply& reply, const httplib::Request& request, httplib::Response& response)
{
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType);
    std::function<void(const std::string&)> log;
    {
        std::lock_guard lock(m_mutex);
        // The callback is copied and run after the lock is released, so it may call journal() or a
        // setter without deadlock.
        log = m_log;
    }
    if (log)
        log(request.method + " " + request.path + " -> " + std::to_string(reply.status) + " " + reply.summary);
}

} // namespace visilog_service
