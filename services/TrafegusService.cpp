/*
 * Plays the Trafegus API over in-memory maps: the constructor ties each route to a handler, and
 * the handlers read and change records and trips under one mutex. A request first passes
 * admitted(), which checks the application header and any fault set for its kind, then its body is
 * validated, and only then is state touched. Records must be known before a trip can name them,
 * and a trip must be inserted before its status can change. Codes for records and trips come from
 * one counter, so no two share a number.
 */
#include "TrafegusService.h"

#include "ServiceHttp.h"

#include <algorithm>

namespace services {

namespace {

using Json = nlohmann::ordered_json;

// What each kind of record is inserted with: the wrapper, the field that names it, the code answered.
struct Kind {
    const char* kind;
    const char* keyField;
    const char* codeField;
};

const Kind kKinds[] = {
    {"veiculo", "placa", "codigo_veiculo"},
    {"motorista", "cpf_motorista", "codigo_motorista"},
    {"ajudante", "cpf_ajudante", "codigo_embarcador"},
    {"transportador", "documento_transportador", "codigo_transportador"},
};

// Reads a field as text whatever its JSON type: "123" and 123 both give 123. A missing field, a
// null or a parent that is not an object gives an empty string, which callers treat as absent. The
// contains() check must come first, because operator[] on a const object needs the key to exist.
std::string text(const Json& object, const char* name)
{
    if (!object.is_object() || !object.contains(name))
        return {};
    const Json& value = object[name];
    if (value.is_string())
        return value.get<std::string>();
    return value.is_null() ? std::string() : value.dump();
}

// Wraps the message in a one-element array, so a client reads "error" the same way here as in
// insertTrip(), which may list several.
void refuse(httplib::Response& response, int status, const std::string& message)
{
    ServiceHost::answerJson(response, status, {{"error", Json::array({message})}});
}

const char* const kHtml = "<html><body><h1>Trafegus</h1><p>Servi\xc3\xa7o indispon\xc3\xadvel</p></body></html>";

} // namespace

TrafegusService::TrafegusService()
{
    m_host.access().setCredentials({{"bomcorte.trafegus", "trafegus-demo"}});
    // Runs without the mutex, as no server thread exists yet; reset() calls it with the mutex
    // held.
    seed();
    const std::string base = BasePath;
    m_host.addRoute({"POST", base + "/login", Access::Basic, 0}, [this](const httplib::Request& request, httplib::Response& response) {
        if (admitted("login", request, response))
            ServiceHost::answerJson(response, 200, {{"success", true}});
    });
    for (const Kind& kind : kKinds) {
        // The handlers run long after this loop ends, so each captures its own copy of the kind's
        // name.
        const std::string name = kind.kind;
        // The group may be empty, so a GET ending in "/veiculo/" still reaches search() and gets
        // its JSON 404. The status route below uses + instead and needs at least one character.
        m_host.addRoute({"GET", base + "/" + name + "/([^/]*)", Access::Basic, 0},
                        [this, name](const httplib::Request& request, httplib::Response& response) { search(name, request, response); });
        m_host.addRoute({"POST", base + "/" + name, Access::Basic, 0},
                        [this, name](const httplib::Request& request, httplib::Response& response) { insert(name, request, response); });
    }
    m_host.addRoute({"POST", base + "/viagem", Access::Basic, 0},
                    [this](const httplib::Request& request, httplib::Response& response) { insertTrip(request, response); });
    m_host.addRoute({"PUT", base + "/viagem/([^/]+)/status", Access::Basic, 0},
                    [this](const httplib::Request& request, httplib::Response& response) { changeStatus(request, response); });
}

void TrafegusService::seed()
{
    addKnownLocked("motorista", "22233344455");
    addKnownLocked("transportador", "45987654000110");
}

// Drops the kind faults too, but keeps the application code and the code counter. The two seeded
// records get 5001 and 5002 at construction and fresh numbers after a reset, so a code from before
// it is not handed out again.
void TrafegusService::reset()
{
    std::lock_guard lock(m_mutex);
    m_known.clear();
    m_inserted.clear();
    m_trips.clear();
    m_kindFaults.clear();
    seed();
}

void TrafegusService::setApplicationCode(std::string code)
{
    std::lock_guard lock(m_mutex);
    m_applicationCode = std::move(code);
}

std::string TrafegusService::addKnown(const std::string& kind, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    return addKnownLocked(kind, key);
}

// The caller holds m_mutex, which is not recursive; locking here would deadlock insert() and
// reset(). Adding a key already known replaces its code with a new one, so insert() checks for
// duplicates before calling.
std::string TrafegusService::addKnownLocked(const std::string& kind, const std::string& key)
{
    const std::string code = std::to_string(m_nextCode++);
    m_known[kind][key] = code;
    return code;
}

// The kind is not checked against a list: a name that no handler passes to admitted() is stored
// and has no effect. Setting None works the same as having no entry.
void TrafegusService::setKindFault(const std::string& kind, KindFault fault)
{
    std::lock_guard lock(m_mutex);
    m_kindFaults[kind] = fault;
}

std::optional<TrafegusService::KindFault> TrafegusService::kindFaultFromName(const std::string& name)
{
    if (name == "none")
        return KindFault::None;
    if (name == "refuse")
        return KindFault::Refuse;
    if (name == "error500")
        return KindFault::ServerError;
    if (name == "html")
        return KindFault::NotJson;
    return std::nullopt;
}

std::vector<Json> TrafegusService::inserted(const std::string& kind) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_inserted.find(kind);
    return found == m_inserted.end() ? std::vector<Json>() : found->second;
}

// Looks the trip up by the code this service gave it, not by the client's external code; an
// unknown code gives nullopt.
std::optional<int> TrafegusService::tripStatus(const std::string& code) const
{
    std::lock_guard lock(m_mutex);
    const auto trip = std::find_if(m_trips.begin(), m_trips.end(), [&code](const Trip& t) { return t.code == code; });
    if (trip == m_trips.end())
        return std::nullopt;
    return trip->status;
}

std::vector<Json> TrafegusService::trips() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Json> all;
    // Trips come out in insertion order, cancelled ones included, and "body" is the inner trip
    // object without its "viagem" wrapper.
    for (const Trip& trip : m_trips)
        all.push_back({{"cod_viagem", trip.code}, {"status", trip.status}, {"body", trip.body}});
    return all;
}

// Takes m_mutex itself and frees it on return, so handlers must call it before they lock. When it
// returns false the response is already filled in and the handler must leave it alone. A missing
// header gives 401 and a wrong code 403, both ahead of any simulated fault.
bool TrafegusService::admitted(const std::string& kind, const httplib::Request& request, httplib::Response& response) const
{
    std::lock_guard lock(m_mutex);
    if (!request.has_header("X-App-Trafegus")) {
        ServiceHost::answerJson(response, 401, {{"error", Json::array({"cabeçalho X-App-Trafegus ausente"})}});
        return false;
    }
    if (request.get_header_value("X-App-Trafegus") != m_applicationCode) {
        ServiceHost::answerJson(response, 403, {{"error", Json::array({"aplicação não autorizada"})}});
        return false;
    }
    const auto fault = m_kindFaults.find(kind);
    switch (fault == m_kindFaults.end() ? KindFault::None : fault->second) {
    case KindFault::None:
        return true;
    case KindFault::Refuse:
        refuse(response, 400, kind + " recusado (falha simulada)");
        return false;
    case KindFault::ServerError:
        refuse(response, 500, "falha interna simulada");
        return false;
    case KindFault::NotJson:
        // Status 200 with an HTML body means a client that looks only at the status takes this for
        // success.
        response.status = 200;
        response.set_content(kHtml, "text/html; charset=utf-8");
        return false;
    }
    return true;
}

void TrafegusService::search(const std::string& kind, const httplib::Request& request, httplib::Response& response)
{
    if (!admitted(kind, request, response))
        return;
    const std::string key = request.matches[1].str();
    std::lock_guard lock(m_mutex);
    // operator[] adds an empty map for a kind with no records yet, so even this lookup can change
    // m_known and needs the lock.
    const auto& known = m_known[kind];
    const auto found = known.find(key);
    if (key.empty() || found == known.end()) {
        refuse(response, 404, kind + " não encontrado");
        return;
    }
    // The key goes back under a name that depends on the kind: "placa" for veiculo, "documento"
    // for transportador, "cpf" for motorista and ajudante. These differ from the insert fields,
    // such as "cpf_motorista". Keys match exactly, so a document with punctuation does not find
    // one stored as digits.
    ServiceHost::answerJson(response, 200, {{"codigo", found->second}, {kind == "veiculo" ? "placa" : kind == "transportador" ? "documento" : "cpf", key}});
}

void TrafegusService::insert(const std::string& kind, const httplib::Request& request, httplib::Response& response)
{
    if (!admitted(kind, request, response))
        return;
    // The result is used without an end check because the kind comes from the constructor's loop
    // over this same table. A route added for another kind needs its row here first.
    const Kind& rule = *std::find_if(std::begin(kKinds), std::end(kKinds), [&kind](const Kind& k) { return kind == k.kind; });
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so ends in the 400 below.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains(kind) || !body[kind].is_array() || body[kind].size() != 1 || !body[kind][0].is_object()) {
        refuse(response, 400, "o corpo deve ser {\"" + kind + "\": [ {...} ]}");
        return;
    }
    const Json& entity = body[kind][0];
    const std::string key = text(entity, rule.keyField);
    if (key.empty()) {
        refuse(response, 400, std::string("campo obrigatório ausente: ") + rule.keyField);
        return;
    }
    // Vehicles have no name; the other three kinds must bring a non-empty "nome".
    if (kind != "veiculo" && text(entity, "nome").empty()) {
        refuse(response, 400, "campo obrigatório ausente: nome");
        return;
    }
    // The duplicate check and the insertion share one lock, so of two simultaneous inserts of the
    // same key just one succeeds and the other gets 400.
    std::lock_guard lock(m_mutex);
    if (m_known[kind].count(key)) {
        refuse(response, 400, kind + " " + key + " já cadastrado");
        return;
    }
    const std::string code = addKnownLocked(kind, key);
    // Only accepted inserts are kept here; records from seed() or addKnown() are known but do not
    // show up in inserted().
    m_inserted[kind].push_back(entity);
    ServiceHost::answerJson(response, 200, {{rule.codeField, code}, {"mensagem", kind + " cadastrado"}});
}

void TrafegusService::insertTrip(const httplib::Request& request, httplib::Response& response)
{
    if (!admitted("viagem", request, response))
        return;
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("viagem") || !body["viagem"].is_array() || body["viagem"].size() != 1
        || !body["viagem"][0].is_object()) {
        refuse(response, 400, "o corpo deve ser {\"viagem\": [ {...} ]} com uma viagem");
        return;
    }
    const Json& trip = body["viagem"][0];
    // Problems are gathered rather than returned one at a time, so a client sees all of them in
    // one 400 answer.
    std::vector<std::string> errors;
    for (const char* field : {"viag_codigo_externo", "viag_ttra_codigo", "viag_pgpg_codigo", "documento_transportador",
                              "viag_previsao_inicio", "viag_previsao_fim", "rota_codigo"})
        if (text(trip, field).empty())
            errors.push_back(std::string("campo obrigatório ausente: ") + field);
    if (!trip.contains("origem") || !trip["origem"].is_object())
        errors.push_back("origem deve ser um objeto");
    if (!trip.contains("destino") || !trip["destino"].is_object())
        errors.push_back("destino deve ser um objeto");
    if (!trip.contains("locais") || !trip["locais"].is_array())
        errors.push_back("locais deve ser uma lista");
    // Held from the first lookup to the push_back, so records and trips cannot change between the
    // checks and the insertion.
    std::lock_guard lock(m_mutex);
    const auto knownList = [&](const char* list, const char* field, const std::string& kind) {
        if (!trip.contains(list) || !trip[list].is_array() || trip[list].empty()) {
            errors.push_back(std::string(list) + " deve ser uma lista não vazia");
            return;
        }
        // An entry that is not an object, or lacks the field, yields an empty key and is reported
        // as not registered unless that empty key is known.
        for (const Json& entry : trip[list])
            if (!m_known[kind].count(text(entry, field)))
                errors.push_back(kind + " " + text(entry, field) + " não cadastrado");
    };
    knownList("veiculos", "placa", "veiculo");
    knownList("motoristas", "cpf_moto", "motorista");
    // An empty document was already reported as a missing field, so it is skipped here to avoid a
    // second error for the same cause.
    if (!text(trip, "documento_transportador").empty() && !m_known["transportador"].count(text(trip, "documento_transportador")))
        errors.push_back("transportador " + text(trip, "documento_transportador") + " não cadastrado");
    const std::string external = text(trip, "viag_codigo_externo");
    // A cancelled trip (status 2) frees its external code: after cancelling trip "A1" a client may
    // insert "A1" again, while one at status 0 or 1 blocks it.
    if (std::any_of(m_trips.begin(), m_trips.end(), [&external](const Trip& t) { return t.externalCode == external && t.status != 2; }))
        errors.push_back("viagem " + external + " já cadastrada");
    if (!errors.empty()) {
        ServiceHost::answerJson(response, 400, {{"error", errors}});
        return;
    }
    // Taken only after every check has passed, so a refused trip uses up no code.
    const std::string code = std::to_string(m_nextCode++);
    m_trips.push_back({code, external, trip, 0});
    ServiceHost::answerJson(response, 200, {{"cod_viagem", code}, {"mensagem", "viagem cadastrada"}});
}

void TrafegusService::changeStatus(const httplib::Request& request, httplib::Response& response)
{
    if (!admitted("status", request, response))
        return;
    const Json body = Json::parse(request.body, nullptr, false);
    const bool wellFormed = body.is_object() && body.contains("status_viagem") && body["status_viagem"].is_object()
                         && body["status_viagem"].contains("id_novo_status") && body["status_viagem"]["id_novo_status"].is_number_integer();
    if (!wellFormed) {
        refuse(response, 400, "o corpo deve ser {\"status_viagem\": {\"id_novo_status\": N}}");
        return;
    }
    const int next = body["status_viagem"]["id_novo_status"].get<int>();
    const std::string code = request.matches[1].str();
    std::lock_guard lock(m_mutex);
    const auto trip = std::find_if(m_trips.begin(), m_trips.end(), [&code](const Trip& t) { return t.code == code; });
    if (trip == m_trips.end()) {
        refuse(response, 404, "viagem " + code + " não encontrada");
        return;
    }
    // Allowed moves are 0 to 1, 0 to 2 and 1 to 2. Repeating a status, going back, or leaving 2
    // gets 400, so a client that sends the same change twice notices.
    if (next == 1 && trip->status == 0) {
        trip->status = 1;
        ServiceHost::answerJson(response, 201, {{"mensagem", "viagem " + code + " efetivada"}});
    } else if (next == 2 && trip->status != 2) {
        trip->status = 2;
        ServiceHost::answerJson(response, 201, {{"mensagem", "viagem " + code + " cancelada"}});
    } else {
        refuse(response, 400, "mudança de status não permitida para a viagem " + code);
    }
}

} // namespace services
