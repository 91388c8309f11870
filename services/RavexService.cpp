/*
 * Answers HTTP calls from records kept in memory: a table and the constructor bind paths to
 * handlers, registerRecord checks and stores bodies by kind, and the lookups search those lists.
 * Listing routes deals the stored orders to the stored vehicles and remembers the result, so later
 * calls for items or cancellation find it by id. Code that touches records, routes or settings
 * holds m_mutex, and the private helpers expect their caller to hold it. Records and routes draw
 * ids from one counter, and cancelling just sets a flag, so nothing is erased.
 */
#include "RavexService.h"

#include "ServiceHttp.h"

#include <algorithm>
#include <ctime>
#include <regex>

namespace services {

namespace {

using Json = nlohmann::ordered_json;

// One POST path and the checks registerRecord applies to it. parentKinds needs one entry for each
// capture group of the pattern, since group i + 1 is looked up as a record of parentKinds[i].
struct Registration {
    const char* pattern;
    const char* kind;
    const char* key;                      // the field that names the record; required
    std::vector<std::string> parentKinds; // the ids in the path, outermost first
    std::vector<std::string> amounts = {}; // sent as text, as the registration contract binds them
};

// Later code relies on the key column: listRoutes, listRouteItems, findTrip and findDelivery read
// placa, numero, identificador and pontoReferenciaId with at(), which throws when the field is
// missing. Changing one of those keys here would break them.
const Registration kRegistrations[] = {
    {"/api/grupo-referencia", "grupo-referencia", "nome", {}},
    {"/api/ponto-referencia", "ponto-referencia", "codigo", {}},
    {"/api/produto", "produto", "codigo", {}, {"pesoLiquido", "pesoBruto"}},
    {"/api/pedido", "pedido", "numero", {}, {"pesoBruto", "pesoLiquido", "valorPedido"}},
    {"/api/pedido/(\\d+)/itens", "item-pedido", "produtoId", {"pedido"}, {"quantidade", "valorUnitario"}},
    {"/api/tipo-veiculo", "tipo-veiculo", "nome", {}, {"peso", "cubagem", "tara"}},
    {"/api/veiculo", "veiculo", "placa", {}, {"peso", "cubagem", "tara"}},
    {"/api/viagem-faturada", "viagem-faturada", "identificador", {}},
    {"/api/viagem-faturada/(\\d+)/entrega", "entrega", "pontoReferenciaId", {"viagem-faturada"}},
    {"/api/viagem-faturada/(\\d+)/entrega/(\\d+)/nota-fiscal", "nota-fiscal", "numero", {"viagem-faturada", "entrega"}},
    {"/api/viagem-faturada/(\\d+)/entrega/(\\d+)/nota-fiscal/(\\d+)/item", "item-nota-fiscal", "referenciaItem",
     {"viagem-faturada", "entrega", "nota-fiscal"}},
};

// A value as the client wrote it, strings unquoted: ids and numbers arrive either way.
std::string text(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // Null counts as empty, so registerRecord refuses a key field sent as null, while a 0 becomes
    // "0" and passes.
    if (value.is_null())
        return {};
    return value.dump();
}

// Lets documents compare without their punctuation: "12.345/6" gives "123456". listRouteItems also
// uses it to test whether an order number consists of digits alone.
std::string digits(const std::string& value)
{
    std::string only;
    std::copy_if(value.begin(), value.end(), std::back_inserter(only), [](char c) { return c >= '0' && c <= '9'; });
    return only;
}

// Groups count from 1, since matches[0] is the whole path.
long long pathId(const httplib::Request& request, std::size_t group)
{
    try {
        return std::stoll(request.matches[group].str());
    } catch (const std::exception&) {
        return -1; // too long for an id: no record has it
    }
}

// "yyyy-MM-ddTHH:mm:ss" of a window bound, which may carry milliseconds and a "Z" the client adds to
// local time; empty when it is no such date.
std::string windowBound(const std::string& value)
{
    static const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,3})?Z?)");
    // The first 19 characters end at the seconds, the same form as the registration stamps, so the
    // two can be compared as plain text.
    return std::regex_match(value, form) ? value.substr(0, 19) : std::string();
}

// A refusal may carry status 200: for a search without a result or a simulated refusal, the
// "success" field in the body is what tells it from a success.
void refuse(httplib::Response& response, int status, const std::string& message)
{
    ServiceHost::answerJson(response, status, {{"success", false}, {"message", message}});
}

} // namespace

RavexService::RavexService()
{
    m_host.access().setCredentials({{"serraazul.ravex", "ravex-demo"}});
    // Wraps a member function as a callable for the host. It captures this, so the service must
    // stay alive as long as the host can call its handlers.
    const auto bind = [this](void (RavexService::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) { (this->*handler)(request, response); };
    };
    m_host.addRoute({"POST", TokenPath, Access::Open, 400}, bind(&RavexService::token));
    // All the registrations share registerRecord and the bearer check, so a new kind needs just a
    // row in the table.
    for (const Registration& registration : kRegistrations)
        m_host.addRoute({"POST", registration.pattern, Access::Bearer, 200},
                        [this, registration](const httplib::Request& request, httplib::Response& response) {
                            registerRecord(registration.kind, registration.key, request, response, registration.parentKinds,
                                                         registration.amounts);
                        });
    // The pattern (.*) lets the document contain a slash, where [^/]+ would not match; findCarrier
    // then strips it.
    m_host.addRoute({"GET", "/api/transportadora/documento/(.*)", Access::Bearer, 200}, bind(&RavexService::findCarrier));
    m_host.addRoute({"GET", RoutesPath, Access::Bearer, 200}, bind(&RavexService::listRoutes));
    m_host.addRoute({"GET", "/api/rota/(\\d+)/itens", Access::Bearer, 200}, bind(&RavexService::listRouteItems));
    m_host.addRoute({"PUT", "/api/roteiro/(\\d+)/cancelar", Access::Bearer, 200}, bind(&RavexService::cancelRoute));
    // Both paths cancel the whole route through the same handler.
    m_host.addRoute({"PUT", "/api/roteiro/(\\d+)/pedidos/cancelar", Access::Bearer, 200}, bind(&RavexService::cancelRoute));
    m_host.addRoute({"GET", "/api/viagem-faturada/identificador/([^/]+)", Access::Bearer, 200}, bind(&RavexService::findTrip));
    m_host.addRoute({"GET", "/api/viagem-faturada/(\\d+)/entrega/([^/]+)", Access::Bearer, 200}, bind(&RavexService::findDelivery));
    m_host.addRoute({"PUT", "/api/viagem-faturada/(\\d+)/cancelar", Access::Bearer, 200}, bind(&RavexService::cancelTrip));
}

void RavexService::setRouteLayout(RouteLayout layout)
{
    std::lock_guard lock(m_mutex);
    m_layout = layout;
}

void RavexService::setRoutesData(RoutesData shape)
{
    std::lock_guard lock(m_mutex);
    m_routesData = shape;
}

void RavexService::setUnknownPlate(std::string plate)
{
    std::lock_guard lock(m_mutex);
    m_unknownPlate = std::move(plate);
}

void RavexService::setRoutePadding(int kilobytes)
{
    std::lock_guard lock(m_mutex);
    // A negative size counts as no padding.
    m_paddingKb = std::max(0, kilobytes);
}

// The stamp is stored as given. listRoutes compares it as text with the window bounds, so it must
// have their 19-character form to sort correctly against them.
void RavexService::setNow(std::string stamp)
{
    std::lock_guard lock(m_mutex);
    m_now = std::move(stamp);
}

// Replaces an earlier fault of the same kind. Only registerRecord consults it, so lookups and
// cancellations go on working while a fault is set.
void RavexService::setKindFault(const std::string& kind, Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_kindFaults[kind] = fault;
}

// Carriers have no row in the registration table, so this is how they enter m_records for
// findCarrier to search.
long long RavexService::addCarrier(const std::string& document, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const long long id = m_nextId++;
    m_records["transportadora"].push_back({id, 0, now(), Json{{"documento", document}, {"nome", name}}, false});
    return id;
}

std::optional<RavexService::RouteLayout> RavexService::routeLayoutFromName(const std::string& name)
{
    if (name == "id-first")
        return RouteLayout::IdFirst;
    if (name == "vehicle-first")
        return RouteLayout::VehicleFirst;
    return std::nullopt;
}

std::optional<RavexService::RoutesData> RavexService::routesDataFromName(const std::string& name)
{
    if (name == "list")
        return RoutesData::List;
    if (name == "object")
        return RoutesData::Object;
    return std::nullopt;
}

// Returns copies, which the caller can use without the lock. Cancelled trips are included and not
// marked; tripCancelled tells them apart. A kind with no records gives an empty list.
std::vector<Json> RavexService::records(const std::string& kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Json> bodies;
    if (const auto found = m_records.find(kind); found != m_records.end())
        for (const Record& record : found->second)
            bodies.push_back(Json{{"id", record.id}, {"parent", record.parent}, {"body", record.body}});
    return bodies;
}

// An unknown id gives false, just like a trip that is still active.
bool RavexService::tripCancelled(long long tripId) const
{
    std::lock_guard lock(m_mutex);
    const Record* trip = find("viagem-faturada", tripId);
    return trip && trip->cancelled;
}

bool RavexService::routeCancelled(long long routeId) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_routes.begin(), m_routes.end(), [routeId](const PlannedRoute& route) { return route.id == routeId && route.cancelled; });
}

RavexService::Record* RavexService::find(const std::string& kind, long long id)
{
    // The cast is sound because this overload runs on a non-const service, whose records are not
    // const either.
    return const_cast<Record*>(std::as_const(*this).find(kind, id));
}

// Gives null for an unknown kind or id. Cancelled records are found too, so callers must test the
// flag themselves. The pointer holds only until the next record of that kind is added, since
// push_back can move the list.
const RavexService::Record* RavexService::find(const std::string& kind, long long id) const
{
    const auto found = m_records.find(kind);
    if (found == m_records.end())
        return nullptr;
    const auto record = std::find_if(found->second.begin(), found->second.end(), [id](const Record& r) { return r.id == id; });
    return record == found->second.end() ? nullptr : &*record;
}

// Takes no lock because its callers already hold m_mutex, and a std::mutex must not be locked
// twice by one thread.
std::string RavexService::now() const
{
    if (!m_now.empty())
        return m_now;
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this function's own struct, where localtime would use a buffer shared
    // between threads.
    localtime_r(&clock, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    return stamp;
}

void RavexService::token(const httplib::Request& request, httplib::Response& response)
{
    // Read as a form whatever content type the client named.
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    const auto field = [&form](const char* name) {
        const auto found = form.find(name);
        return found == form.end() ? std::string() : found->second;
    };
    // The grant type is checked before the credentials, so a wrong one is reported as such even
    // when the password is wrong too. A missing field reads as empty and fails the same way.
    if (field("grant_type") != "password") {
        ServiceHost::answerJson(response, 400, {{"error", "unsupported_grant_type"}, {"error_description", "grant_type deve ser password"}});
        return;
    }
    if (!m_host.access().accepts(field("username"), field("password"))) {
        ServiceHost::answerJson(response, 400, {{"error", "invalid_grant"}, {"error_description", "usuário ou senha inválidos"}});
        return;
    }
    ServiceHost::answerJson(response, 200,
                            {{"access_token", m_host.access().issueToken()},
                             {"token_type", "bearer"},
                             {"expires_in", m_host.access().tokenLifetime().count()}});
}

// The order of the checks decides the answer: first the body (400), then the simulated fault, then
// the parents (404). A malformed body is therefore 400 even while a fault is set, and nothing is
// stored until every check has passed.
void RavexService::registerRecord(const std::string& kind, const std::string& key, const httplib::Request& request,
                                  httplib::Response& response, const std::vector<std::string>& parentKinds,
                                  const std::vector<std::string>& amounts)
{
    // With exceptions turned off, invalid JSON gives a discarded value for which is_object() is
    // false, so bad syntax and a non-object get the same answer.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        refuse(response, 400, "o corpo deve ser um objeto JSON");
        return;
    }
    // contains() must come first, because operator[] on a const object requires the key to exist.
    if (!body.contains(key) || text(body[key]).empty()) {
        refuse(response, 400, "campo obrigatório ausente: " + key);
        return;
    }
    // An amount may be absent, but one that is present must be a string: "12.5" is stored, 12.5 is
    // refused.
    for (const std::string& amount : amounts) {
        if (body.contains(amount) && !body[amount].is_string()) {
            refuse(response, 400, "campo " + amount + " deve ser texto");
            return;
        }
    }
    // Held to the end, so a parent found below cannot be cancelled before its child is stored.
    std::lock_guard lock(m_mutex);
    // Fault::None falls through to a normal registration, as does a kind with no entry.
    if (const auto fault = m_kindFaults.find(kind); fault != m_kindFaults.end()) {
        if (fault->second == Fault::SuccessFalse) {
            refuse(response, 200, kind + " recusado (falha simulada)");
            return;
        }
        if (fault->second == Fault::ServerError) {
            ServiceHost::answerError(response, 500, "falha interna simulada");
            return;
        }
        if (fault->second == Fault::NotJson) {
            response.status = 200;
            response.set_content("<html><body><h1>Ravex</h1></body></html>", "text/html; charset=utf-8");
            return;
        }
    }
    // For an invoice posted under trip 1010 and delivery 1011, the first pass finds the trip and
    // sets parent to 1010; the second accepts the delivery only if its own parent is 1010. parent
    // ends as 1011, the innermost id, and is stored with the invoice. Without parentKinds it stays
    // 0.
    long long parent = 0;
    for (std::size_t i = 0; i < parentKinds.size(); ++i) {
        const long long id = pathId(request, i + 1);
        const Record* record = find(parentKinds[i], id);
        // Each parent must hang from the one before it: an invoice under another trip's delivery is unknown.
        if (!record || record->cancelled || (i > 0 && record->parent != parent)) {
            refuse(response, 404, parentKinds[i] + " " + request.matches[i + 1].str() + " não encontrado");
            return;
        }
        parent = id;
    }
    const long long id = m_nextId++;
    m_records[kind].push_back({id, parent, now(), body, false});
    ServiceHost::answerJson(response, 200, {{"success", true}, {"data", id}, {"message", kind + " cadastrado"}});
}

void RavexService::findCarrier(const httplib::Request& request, httplib::Response& response)
{
    const std::string document = digits(request.matches[1].str());
    std::lock_guard lock(m_mutex);
    for (const Record& carrier : m_records["transportadora"]) {
        // A search without digits must match nothing; without the empty test it would equal a
        // carrier whose document has no digits.
        if (!document.empty() && digits(text(carrier.body.at("documento"))) == document) {
            ServiceHost::answerJson(response, 200, {{"success", true}, {"id", carrier.id}, {"data", carrier.body}});
            return;
        }
    }
    refuse(response, 200, "Transportadora não encontrada");
}

// The order list must match exactly, sequence included. When a later listing deals one more order
// to the vehicle, that makes a new route and the earlier one stays reachable by its id. A
// cancelled route is not reused, so listing its orders again gives a new id. The returned
// reference holds only until another route is added.
RavexService::PlannedRoute& RavexService::plannedRoute(long long vehicle, const std::string& plate, std::vector<long long> orders)
{
    // The same orders on the same vehicle are the same route, so repeated queries give the same ids.
    for (PlannedRoute& route : m_routes)
        if (!route.cancelled && route.vehicle == vehicle && route.plate == plate && route.orders == orders)
            return route;
    m_routes.push_back({m_nextId++, vehicle, plate, std::move(orders), false});
    return m_routes.back();
}

Json RavexService::routeJson(const PlannedRoute& route) const
{
    const Json vehicle = {{"id", route.vehicle}, {"placa", route.plate}};
    // ordered_json writes keys in the order they are inserted, so inserting veiculo first puts the
    // vehicle's "id" ahead of the route's own "id" in the text.
    Json json = Json::object();
    if (m_layout == RouteLayout::VehicleFirst)
        json["veiculo"] = vehicle;
    json["id"] = route.id;
    json["descricao"] = "Rota " + std::to_string(route.id);
    if (m_layout == RouteLayout::IdFirst)
        json["veiculo"] = vehicle;
    json["quantidadePedidos"] = route.orders.size();
    // The distance follows from the number of orders: three give 8000 + 4500 * 3 = 21500, none
    // give 0.
    json["distanciaAjustadaemMetros"] = route.orders.empty() ? 0 : 8000 + 4500 * static_cast<long long>(route.orders.size());
    // Casting before the multiplication keeps the size computation out of int; a padding of 2
    // gives 2048 characters.
    if (m_paddingKb > 0)
        json["trajeto"] = std::string(static_cast<std::size_t>(m_paddingKb) * 1024, 'x');
    return json;
}

void RavexService::listRoutes(const httplib::Request& request, httplib::Response& response)
{
    // A missing parameter arrives as an empty string, which windowBound turns down, so it is
    // answered with 400 like a malformed one.
    const std::string start = windowBound(request.get_param_value("pDataInicial"));
    const std::string end = windowBound(request.get_param_value("pDataFinal"));
    if (start.empty() || end.empty()) {
        refuse(response, 400, "pDataInicial e pDataFinal devem ser datas yyyy-MM-ddTHH:mm:ss.fffZ");
        return;
    }
    std::lock_guard lock(m_mutex);
    // This reference stays valid although m_records["pedido"] below may insert a key, since
    // std::map does not move its elements on insertion.
    const std::vector<Record>& vehicles = m_records["veiculo"];
    // Orders registered in the window, dealt to the registered vehicles in turn.
    std::vector<std::vector<long long>> dealt(vehicles.size());
    std::size_t next = 0;
    for (const Record& order : m_records["pedido"]) {
        // The window includes its start and excludes its end, so an order stamped exactly on the
        // border of two adjoining windows is in the later one only. Skipping when there are no
        // vehicles also keeps the modulo below from dividing by zero.
        if (vehicles.empty() || order.registeredAt < start || order.registeredAt >= end)
            continue;
        // next advances only for orders inside the window. With two vehicles and three such
        // orders, the first vehicle gets the first and third order and the second vehicle gets the
        // second.
        dealt[next++ % vehicles.size()].push_back(order.id);
    }
    Json routes = Json::array();
    for (std::size_t i = 0; i < vehicles.size(); ++i)
        if (!dealt[i].empty())
            routes.push_back(routeJson(plannedRoute(vehicles[i].id, text(vehicles[i].body.at("placa")), dealt[i])));
    // Vehicle 0 with no orders gives plannedRoute the same key on each call, so this route keeps
    // its id until it is cancelled or the plate changes.
    if (!m_unknownPlate.empty())
        routes.push_back(routeJson(plannedRoute(0, m_unknownPlate, {})));
    const Json data = m_routesData == RoutesData::List ? routes : Json{{"rotas", routes}};
    ServiceHost::answerJson(response, 200, {{"success", true}, {"message", std::to_string(routes.size()) + " rota(s)"}, {"data", data}});
}

void RavexService::listRouteItems(const httplib::Request& request, httplib::Response& response)
{
    const long long id = pathId(request, 1);
    std::lock_guard lock(m_mutex);
    // A cancelled route is answered like one that never existed.
    const auto route = std::find_if(m_routes.begin(), m_routes.end(), [id](const PlannedRoute& r) { return r.id == id && !r.cancelled; });
    if (route == m_routes.end()) {
        refuse(response, 404, "rota " + request.matches[1].str() + " não encontrada");
        return;
    }
    Json items = Json::array();
    int loadingOrder = 0;
    for (const long long orderId : route->orders) {
        // The record is there: a route's order ids come from the pedido list, and records are not
        // removed.
        const Record* order = find("pedido", orderId);
        const std::string number = text(order->body.at("numero"));
        // At most 17 digits fit a long long, so stoll cannot overflow; longer numbers, or ones
        // with other characters, are sent as text. Leading zeros go: "0042" is sent as 42.
        const bool numeric = !number.empty() && digits(number) == number && number.size() < 18;
        ++loadingOrder;
        // Item ids follow from the route and the position, so repeated calls agree: route 1005
        // gives 1005001, then 1005002.
        items.push_back({{"id", route->id * 1000 + loadingOrder},
                         {"pedido", {{"id", orderId}, {"numero", numeric ? Json(std::stoll(number)) : Json(number)},
                                     {"ordemCarregamento", loadingOrder}}}});
    }
    ServiceHost::answerJson(response, 200, {{"success", true}, {"data", items}});
}

void RavexService::cancelRoute(const httplib::Request& request, httplib::Response& response)
{
    const long long id = pathId(request, 1);
    std::lock_guard lock(m_mutex);
    // Unlike listRouteItems, this finds cancelled routes too, so cancelling a second time also
    // succeeds.
    const auto route = std::find_if(m_routes.begin(), m_routes.end(), [id](const PlannedRoute& r) { return r.id == id; });
    if (route == m_routes.end()) {
        refuse(response, 404, "roteiro " + request.matches[1].str() + " não encontrado");
        return;
    }
    route->cancelled = true;
    ServiceHost::answerJson(response, 200, {{"success", true}, {"data", "Roteiro " + std::to_string(id) + " cancelado"}});
}

void RavexService::findTrip(const httplib::Request& request, httplib::Response& response)
{
    const std::string identifier = request.matches[1].str();
    std::lock_guard lock(m_mutex);
    const std::vector<Record>& trips = m_records["viagem-faturada"];
    // Searches from the newest back, so when an identifier was registered more than once the
    // latest trip not cancelled is the answer.
    const auto trip = std::find_if(trips.rbegin(), trips.rend(), [&identifier](const Record& r) {
        return !r.cancelled && text(r.body.at("identificador")) == identifier;
    });
    if (trip == trips.rend()) {
        refuse(response, 200, "Viagem faturada não encontrada");
        return;
    }
    ServiceHost::answerJson(response, 200, {{"success", true}, {"data", {{"id", trip->id}, {"identificador", identifier}}}});
}

void RavexService::findDelivery(const httplib::Request& request, httplib::Response& response)
{
    const long long tripId = pathId(request, 1);
    const std::string point = request.matches[2].str();
    std::lock_guard lock(m_mutex);
    const Record* trip = find("viagem-faturada", tripId);
    // An unknown or cancelled trip is a 404, whereas a valid trip without the delivery is a 200
    // refusal at the end.
    if (!trip || trip->cancelled) {
        refuse(response, 404, "viagem faturada " + request.matches[1].str() + " não encontrada");
        return;
    }
    for (const Record& delivery : m_records["entrega"]) {
        // The parent test passes over the same point in another trip. If one trip has the point
        // twice, the first registered is returned. text() makes 77 and "77" match alike.
        if (delivery.parent == tripId && text(delivery.body.at("pontoReferenciaId")) == point) {
            ServiceHost::answerJson(response, 200, {{"success", true}, {"data", {{"id", delivery.id}, {"pontoReferenciaId", point}}}});
            return;
        }
    }
    refuse(response, 200, "Entrega não encontrada");
}

void RavexService::cancelTrip(const httplib::Request& request, httplib::Response& response)
{
    const Json body = Json::parse(request.body, nullptr, false);
    // A quoted number or a fraction such as 3.5 is refused. The value is only checked, not kept.
    if (!body.is_object() || !body.contains("motivoId") || !body["motivoId"].is_number_integer()) {
        refuse(response, 400, "motivoId deve ser um número");
        return;
    }
    const long long id = pathId(request, 1);
    std::lock_guard lock(m_mutex);
    Record* trip = find("viagem-faturada", id);
    if (!trip) {
        refuse(response, 404, "viagem faturada " + request.matches[1].str() + " não encontrada");
        return;
    }
    // A second cancellation is refused, though with status 200, unlike cancelRoute, which accepts
    // repeats.
    if (trip->cancelled) {
        refuse(response, 200, "viagem faturada já cancelada");
        return;
    }
    // From here on findTrip skips the trip, findDelivery answers 404 for it, and registerRecord
    // takes no more deliveries, invoices or items under it.
    trip->cancelled = true;
    ServiceHost::answerJson(response, 200, {{"success", true}, {"data", "Viagem faturada " + std::to_string(id) + " cancelada"}});
}

} // namespace services
