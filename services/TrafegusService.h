#pragma once

#include "ServiceFramework.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// Stand-in for Trafegus: vehicles, drivers, delivery helpers and carriers searched and inserted, trips
// inserted and moved through their status. Listens on 127.0.0.1 only; every answer is a JSON object.
//
//   POST /ws_rest/public/api/login                 -> 200 {"success": true}           (credentials check only)
//   GET  /ws_rest/public/api/veiculo/{placa}       -> 200 {"codigo", "placa"};        404 {"error": [..]} when unknown
//   POST /ws_rest/public/api/veiculo               {"veiculo": [{"placa", "tipo_veiculo"}]}      -> 200 {"codigo_veiculo"}
//   GET  /ws_rest/public/api/motorista/{cpf}       -> 200 {"codigo", "cpf"};          404 when unknown
//   POST /ws_rest/public/api/motorista             {"motorista": [{"cpf_motorista", "nome"}]}    -> 200 {"codigo_motorista"}
//   GET  /ws_rest/public/api/ajudante/{cpf}        -> 200 {"codigo", "cpf"};          404 when unknown
//   POST /ws_rest/public/api/ajudante              {"ajudante": [{"cpf_ajudante", "nome"}]}      -> 200 {"codigo_embarcador"}
//   GET  /ws_rest/public/api/transportador/{doc}   -> 200 {"codigo", "documento"};    404 when unknown
//   POST /ws_rest/public/api/transportador         {"transportador": [{"documento_transportador", "tipo_pessoa",
//                                                   "nome", "razao_social"}]}    -> 200 {"codigo_transportador"}
//   POST /ws_rest/public/api/viagem                {"viagem": [{"viag_codigo_externo", ..., "veiculos", "motoristas"}]}
//                                                   -> 200 {"cod_viagem"}
//   PUT  /ws_rest/public/api/viagem/{cod}/status   {"status_viagem": {"id_novo_status": 1 | 2}}
//                                                   -> 201 {"mensagem"}; 1 makes an inserted trip effective, 2 cancels it
//
// Every call needs HTTP Basic credentials and the header "X-App-Trafegus" with the installation's
// application code (401 and 403 otherwise). Refusals are 400 (404 for an unknown record) with
// {"error": ["text", ...]}: a body that is not the wrapped entity, a record inserted twice (a second
// insert is an error, so a client that sends twice is seen), a trip naming a vehicle, driver or carrier
// never registered, a trip inserted twice for the same external code, a status change its state does
// not allow. Records live in this process only. Demo: user bomcorte.trafegus, code 123; the driver with
// CPF 22233344455 and the carrier 45987654000110 are known from the start.
class TrafegusService {
public:
    static constexpr int DefaultPort = 18087;
    static constexpr const char* BasePath = "/ws_rest/public/api";

    // What happens to the calls of one kind ("veiculo", "motorista", "ajudante", "transportador",
    // "viagem", "status"): answered normally, refused (400 with an error), 500, or an HTML page.
    enum class KindFault { None, Refuse, ServerError, NotJson };

    TrafegusService();

    int start(int port = 0) { return m_host.start(port); }
    void stop() { m_host.stop(); }
    int port() const { return m_host.port(); }
    ServiceHost& host() { return m_host; }

    void setApplicationCode(std::string code);
    // Registers a record as known ("veiculo" by plate, "motorista"/"ajudante" by CPF, "transportador" by
    // document); returns its code.
    std::string addKnown(const std::string& kind, const std::string& key);
    void setKindFault(const std::string& kind, KindFault fault);
    // Forgets every record and trip (the demo's known ones come back).
    void reset();

    static std::optional<KindFault> kindFaultFromName(const std::string& name);

    // The records of a kind as inserted (bodies of the inserts), and the trips with their status:
    // 0 inserted, 1 effective, 2 cancelled.
    std::vector<nlohmann::ordered_json> inserted(const std::string& kind) const;
    std::optional<int> tripStatus(const std::string& code) const;
    std::vector<nlohmann::ordered_json> trips() const;

private:
    struct Trip {
        std::string code;
        std::string externalCode;
        nlohmann::ordered_json body;
        int status = 0;
    };

    void search(const std::string& kind, const httplib::Request& request, httplib::Response& response);
    void insert(const std::string& kind, const httplib::Request& request, httplib::Response& response);
    void insertTrip(const httplib::Request& request, httplib::Response& response);
    void changeStatus(const httplib::Request& request, httplib::Response& response);
    // The header and the kind's fault; false when the request was answered here.
    bool admitted(const std::string& kind, const httplib::Request& request, httplib::Response& response) const;
    std::string addKnownLocked(const std::string& kind, const std::string& key);
    void seed();

    ServiceHost m_host{"Trafegus"};
    mutable std::mutex m_mutex;
    std::string m_applicationCode = "123";
    long long m_nextCode = 5001;
    std::map<std::string, std::map<std::string, std::string>> m_known; // kind -> key -> code
    std::map<std::string, std::vector<nlohmann::ordered_json>> m_inserted;
    std::vector<Trip> m_trips;
    std::map<std::string, KindFault> m_kindFaults;
};

} // namespace services
