#pragma once

#include "ServiceFramework.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// Stand-in for Ravex 2.0: a password-grant token, master data and order registration, the routes planned
// from what was registered, and invoiced trips with their deliveries, invoices and items. Listens on
// 127.0.0.1 only; every answer is a JSON object.
//
//   POST /token                               form username, password, grant_type=password
//                                             -> 200 {"access_token", "token_type": "bearer", "expires_in"};
//                                                400 {"error": "invalid_grant" | "unsupported_grant_type" | ...}
//   POST /api/grupo-referencia, /api/ponto-referencia, /api/produto, /api/pedido, /api/tipo-veiculo,
//        /api/veiculo                         -> 200 {"success": true, "data": <new id>, "message"}
//   POST /api/pedido/{id}/itens               the order must be registered (404 otherwise)
//   GET  /api/transportadora/documento/{doc}  -> {"success": true, "id", "data": {...}} or {"success": false}
//   GET  /api/rota?pDataInicial=..&pDataFinal=..  routes of the orders registered in the window
//   GET  /api/rota/{id}/itens                 -> {"success": true, "data": [{"id", "pedido": {"numero", ...}}]}
//   PUT  /api/roteiro/{id}/cancelar, /api/roteiro/{id}/pedidos/cancelar
//   GET  /api/viagem-faturada/identificador/{identificador}
//   POST /api/viagem-faturada
//   GET  /api/viagem-faturada/{trip}/entrega/{pontoReferenciaId}
//   POST /api/viagem-faturada/{trip}/entrega
//   POST /api/viagem-faturada/{trip}/entrega/{delivery}/nota-fiscal
//   POST /api/viagem-faturada/{trip}/entrega/{delivery}/nota-fiscal/{invoice}/item
//   PUT  /api/viagem-faturada/{trip}/cancelar  {"motivoId": <number>}
//
// Every call but the token's needs a bearer token. A body that is not a JSON object, or that lacks the
// field naming the record, or that sends a master-data amount (weights, capacities, quantities, values)
// other than as text, is 400; a parent in the path that was never registered is 404; a lookup that
// finds nothing is 200 with "success": false. Registered records live in this process only.
class RavexService {
public:
    // How the route list is written; the variants test how a client finds the route's own fields.
    enum class RouteLayout { IdFirst, VehicleFirst };
    enum class RoutesData { List, Object };

    static constexpr int DefaultPort = 18088;
    static constexpr const char* TokenPath = "/token";
    static constexpr const char* RoutesPath = "/api/rota";

    RavexService();

    int start(int port = 0) { return m_host.start(port); }
    void stop() { m_host.stop(); }
    int port() const { return m_host.port(); }
    ServiceHost& host() { return m_host; }

    void setRouteLayout(RouteLayout layout);
    void setRoutesData(RoutesData shape);
    // A route of a vehicle never registered, with this plate, added to every non-empty route list.
    void setUnknownPlate(std::string plate);
    // Every route carries this many kilobytes of track points.
    void setRoutePadding(int kilobytes);
    // Registration time of what is registered from now on ("yyyy-MM-ddTHH:mm:ss", local time);
    // empty: the clock.
    void setNow(std::string stamp);
    // A carrier that Ravex knows, found by its document (digits compared only); returns its id.
    long long addCarrier(const std::string& document, const std::string& name);
    // The registrations of one kind ("viagem-faturada", "entrega", "nota-fiscal", "item-nota-fiscal", ...)
    // answered with this fault alone: SuccessFalse refuses with 200 {"success": false}, ServerError is a
    // 500, NotJson an HTML page; None serves them again.
    void setKindFault(const std::string& kind, Fault fault);

    static std::optional<RouteLayout> routeLayoutFromName(const std::string& name);
    static std::optional<RoutesData> routesDataFromName(const std::string& name);

    // What was registered of a kind ("grupo-referencia", "pedido", "veiculo", "viagem-faturada", ...).
    std::vector<nlohmann::ordered_json> records(const std::string& kind) const;
    bool tripCancelled(long long tripId) const;
    bool routeCancelled(long long routeId) const;

private:
    struct Record {
        long long id = 0;
        long long parent = 0; // the order of an item, the trip of a delivery, ...
        std::string registeredAt;
        nlohmann::ordered_json body;
        bool cancelled = false;
    };
    struct PlannedRoute {
        long long id = 0;
        long long vehicle = 0; // 0: the unknown-plate route
        std::string plate;
        std::vector<long long> orders;
        bool cancelled = false;
    };

    void token(const httplib::Request& request, httplib::Response& response);
    void registerRecord(const std::string& kind, const std::string& key, const httplib::Request& request,
                        httplib::Response& response, const std::vector<std::string>& parentKinds,
                        const std::vector<std::string>& amounts);
    void findCarrier(const httplib::Request& request, httplib::Response& response);
    void listRoutes(const httplib::Request& request, httplib::Response& response);
    void listRouteItems(const httplib::Request& request, httplib::Response& response);
    void cancelRoute(const httplib::Request& request, httplib::Response& response);
    void findTrip(const httplib::Request& request, httplib::Response& response);
    void findDelivery(const httplib::Request& request, httplib::Response& response);
    void cancelTrip(const httplib::Request& request, httplib::Response& response);

    Record* find(const std::string& kind, long long id);
    const Record* find(const std::string& kind, long long id) const;
    std::string now() const;
    PlannedRoute& plannedRoute(long long vehicle, const std::string& plate, std::vector<long long> orders);
    nlohmann::ordered_json routeJson(const PlannedRoute& route) const;

    ServiceHost m_host{"Ravex"};
    mutable std::mutex m_mutex;
    long long m_nextId = 1001;
    std::map<std::string, std::vector<Record>> m_records; // by kind, in order registered
    std::vector<PlannedRoute> m_routes;
    RouteLayout m_layout = RouteLayout::IdFirst;
    RoutesData m_routesData = RoutesData::List;
    std::string m_unknownPlate;
    int m_paddingKb = 0;
    std::string m_now;
    std::map<std::string, Fault> m_kindFaults;
};

} // namespace services
