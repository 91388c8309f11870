/*
 * Carries one manifest through the Trafegus calls. operate builds a TrafegusTrip for the action;
 * ready loads settings, crew and header and authenticates, and only then do calls go out. For a
 * sending, each entity is searched, with the insert run from inside the search's failure handler,
 * then the trip is inserted and made effective. Two signals steer the chain: the bool a step
 * returns, which ends it at once, and the session's refused() flag, which lets a step finish but
 * holds back later ones. tripDocument builds the trip's JSON from the queries, apart from the
 * calls.
 */
#include "monitoring/trafegus/TrafegusTrip.h"

#include "monitoring/CallLog.h"
#include "monitoring/MonitoringSession.h"
#include "monitoring/TripOperations.h"
#include "monitoring/TripValidation.h"

#include <functional>

namespace monitoring::trafegus {

namespace {

using json = nlohmann::ordered_json;

const QString kVerique = QStringLiteral(", verique no console de integração");

std::string str(const QString& text) { return text.toStdString(); }

// The first text under the reply's "error" (a text, or the first text in its array or object); the
// whole reply when it has none.
QString errorText(const CallReply& reply)
{
    // A std::function captured by reference, because the lambda calls itself. For {"cpf": ["",
    // "CPF inválido"]} it enters the object, then the array, skips the empty text and returns "CPF
    // inválido".
    const std::function<QString(const json&)> firstText = [&firstText](const json& value) -> QString {
        if (value.is_string())
            return QString::fromStdString(value.get<std::string>());
        if (value.is_array() || value.is_object()) {
            for (const json& element : value)
                if (const QString text = firstText(element); !text.isEmpty())
                    return text;
            // An empty text means "nothing here", so the caller's loop moves on to the next
            // element instead of stopping at an empty branch.
            return {};
        }
        // Numbers and booleans are shown as their JSON text, 42 as "42"; a null counts as no text.
        return value.is_null() ? QString() : QString::fromStdString(value.dump());
    };
    // find answers end() also when the reply is not a JSON object, so an array or an unparsed
    // reply falls through to the raw text.
    const auto error = reply.json.find("error");
    const QString text = error == reply.json.end() ? QString() : firstText(*error);
    return text.isEmpty() ? reply.text : text;
}

// A reply Trafegus answered but refused: the failure as the call log keeps it, `line` in red,
// refused() set and the failed call's row written; no abort. The call answers `answer`: a refused insert
// answers true, so that the chain goes on to the steps it runs also when refused() is set.
void refuseOnRule(MonitoringSession& monitoring, MonitoringCall& call, std::function<QString(const CallReply&)> lineOf,
                  bool answer = false)
{
    // The call's fields are copied here, so resource, body, kind, pendingIdentifier and key must
    // be set before refuseOnRule is called; a later change would not reach the stored failure or
    // the log row.
    call.onRuleFailed = [&monitoring, resource = call.resource, body = QString::fromUtf8(call.body), kind = call.kind,
                         pending = call.pendingIdentifier, key = call.key, lineOf, answer](const CallReply& reply) -> std::optional<bool> {
        monitoring.keepFailure({false, reply.status, resource, body, reply.text, pending, {}});
        monitoring.setRefused(true);
        monitoring.exibirLog(lineOf(reply), LogColour::Red);
        GravaLogIntegracao(monitoring.database(), {resource, kind, pending, reply.text, body, key, reply.status, monitoring.apiId(), true});
        return answer;
    };
}

// A 404 counts as an answer because it says the entity is not registered, which leads to the
// insert. A 500 says nothing about the entity and must not.
bool answered(const CallReply& reply) { return (reply.status >= 200 && reply.status < 300) || reply.status == 404; }

// One entity of a search-then-insert pair.
struct Entity {
    // An entity is filled in by envia and then read by both search and insert, whose callbacks
    // refer to it without copying; it has to live until search returns.
    QString searchResource, insertResource;
    QString key;          // what the search appends to its URL
    QString logKey;       // the insert's call-log key
    QString wrapper;      // "veiculo", "motorista", ...
    json object;          // the insert's entity
    QString codeField;    // the insert's success field
    QString searchProgress, foundText, notFoundText, searchFailure;
    LogColour foundColour = LogColour::Green, notFoundColour = LogColour::Highlight;
    QString insertProgress, insertSuccess, insertFailure;
    bool searchLoggedAlways = true; // vehicle and driver log their search row whatever the answer
    std::function<void(const QString& code)> store; // none: the code is not kept
};

// The state of one action on one manifest. The constructor only stores its arguments; settings,
// header and crew are empty until ready runs, so the steps that use them come after it.
class TrafegusTrip {
public:
    TrafegusTrip(MonitoringSession& monitoring, qint64 company, qint64 romaneio, const std::function<bool()>& authenticate)
        : m_monitoring(monitoring), m_queries(monitoring.database(), company, romaneio), m_romaneio(keyText(romaneio)),
          m_authenticate(authenticate)
    {
    }

    bool envia();
    bool resolve(int status);
    bool cancela(int status);

private:
    bool ready(bool forTrip);
    bool search(const Entity& entity);
    bool insert(const Entity& entity);
    bool inserirViagem();
    bool changeStatus(int newStatus);

    MonitoringSession& m_monitoring;
    TrafegusQueries m_queries;
    QString m_romaneio;
    TrafegusSettings m_settings;
    // Filled only by ready(true). envia and inserirViagem dereference it without a check, so they
    // depend on that call having succeeded.
    std::optional<TripHeader> m_header;
    // Loaded by ready and read again by changeStatus. It may be empty on the ready(false) path,
    // where nothing requires a crew.
    std::optional<TripCrew> m_crew;
    // A reference, so the function must outlive this object. It does in operate, where the trip is
    // a local and the function a parameter.
    const std::function<bool()>& m_authenticate;
};

// Refusals before any call: what Trafegus would receive empty is not sent.
bool TrafegusTrip::ready(bool forTrip)
{
    m_settings = Q_ConfiguracaoTrafegus(m_monitoring.database(), m_monitoring.apiId());
    if (m_settings.codigoAplicacao.isEmpty()) {
        m_monitoring.refuse(QStringLiteral("Parametrização"), QStringLiteral("Código de aplicação não encontrado"),
                            QStringLiteral("Atenção, código de aplicação Trafegus (X-App-Trafegus) não parametrizado no "
                                           "Console de Integração"));
        return false;
    }
    // Read for both paths, but checked only when a trip is to be sent.
    m_crew = m_queries.crew();
    // Making effective or cancelling concerns a trip Trafegus already holds, so the manifest is
    // not asked again whether it qualifies: one whose invoice was returned after the sending can
    // still be cancelled.
    if (!forTrip)
        return m_authenticate();
    const QString recurso = QStringLiteral("Validação Romaneio Trafegus");
    m_header = m_queries.Q_InserirViagemTrafegus();
    if (!m_header) {
        m_monitoring.refuse(recurso, m_romaneio,
                            QStringLiteral("Atenção, romaneio %1 não pode ser enviado como viagem: está cancelado, é transbordo, "
                                           "não possui nota fiscal de saída ou possui nota devolvida").arg(m_romaneio)
                                + withReason(m_queries.refusalReason()));
        return false;
    }
    bool complete = true;
    // Records the refusal and goes on rather than returning, so one attempt reports all that is
    // missing: a manifest with neither plate nor CPF gets two messages, not one per try.
    const auto require = [&](bool present, const QString& message) {
        if (!present) {
            m_monitoring.refuse(recurso, m_romaneio, message.arg(m_romaneio));
            complete = false;
        }
    };
    // The test of m_crew comes first because the optional may be empty; a manifest with no crew
    // row then gets both the vehicle and the driver message.
    require(m_crew && !m_crew->placa.isEmpty(), QStringLiteral("Atenção, romaneio %1 sem veículo com placa informada"));
    require(m_crew && !m_crew->cpfMotorista.isEmpty(), QStringLiteral("Atenção, romaneio %1 sem motorista com CPF informado"));
    require(!m_header->documentoTransportador.isEmpty(), QStringLiteral("Atenção, romaneio %1 sem transportador com CNPJ informado"));
    // The user is not asked to authenticate for a manifest already refused. Success here also
    // guarantees that m_crew and m_header hold values.
    return complete && m_authenticate();
}

// Answers for the whole search-then-insert pair: a found entity has its code stored, a missing one
// is inserted from onRuleFailed, and the insert's result becomes the search's. The caller
// therefore needs just this one bool, plus refused().
bool TrafegusTrip::search(const Entity& entity)
{
    MonitoringCall call;
    call.resource = entity.searchResource;
    call.progressText = entity.searchProgress;
    call.method = "GET";
    call.appendedKey = entity.key;
    call.kind = OperationKind::Consulta;
    call.situation = m_romaneio;
    call.key = entity.key;
    // Both parts are needed: a 200 without "codigo" means not found, and an error status is not a
    // find even if its body happens to carry a "codigo".
    call.succeeded = [](const CallReply& reply) { return answered(reply) && !reply.field(QStringLiteral("codigo")).isEmpty(); };
    call.onSuccess = [&entity](const CallReply& reply) {
        if (entity.store)
            entity.store(reply.id(QStringLiteral("codigo")));
    };
    call.successText = entity.foundText;
    call.successColour = entity.foundColour;
    // Not found (an answer without a code): the insert. Any other status is a failure of the search.
    call.onRuleFailed = [this, &entity, situation = call.situation](const CallReply& reply) -> std::optional<bool> {
        // No value means the rule does not handle this reply and it stays a failure. Without this
        // test a 500 would pass for "not found" and the entity would be inserted although it may
        // already exist.
        if (!answered(reply))
            return std::nullopt;
        // Written before the insert runs, so the search row precedes the insert's. Helper and
        // carrier skip it.
        if (entity.searchLoggedAlways)
            GravaLogIntegracao(m_monitoring.database(), {entity.searchResource, OperationKind::Consulta, situation, reply.text,
                                                         QStringLiteral("{}"), entity.key, reply.status,
                                                         m_monitoring.apiId(), false});
        m_monitoring.exibirLog(entity.notFoundText, entity.notFoundColour);
        // Runs while the search call is still being handled, so the two calls are nested and the
        // insert's answer is what the search returns.
        return insert(entity);
    };
    call.failurePrefix = entity.searchFailure;
    call.pendingIdentifier = entity.searchResource + QStringLiteral(" Pendente");
    return m_monitoring.call(call).completed;
}

// Reached only from search, after Trafegus answered without a code. Success is judged by codeField
// being filled in the reply, and the same field is what store receives.
bool TrafegusTrip::insert(const Entity& entity)
{
    MonitoringCall call;
    call.resource = entity.insertResource;
    call.progressText = entity.insertProgress;
    // Trafegus gets the entity as a one-element list under its wrapper, such as {"veiculo":
    // [{"placa": "ABC1234", "tipo_veiculo": "..."}]}.
    call.body = QByteArray::fromStdString(json{{str(entity.wrapper), json::array({entity.object})}}.dump());
    call.succeeded = success::fieldNotEmpty(entity.codeField);
    call.onSuccess = [&entity](const CallReply& reply) {
        if (entity.store)
            entity.store(reply.id(entity.codeField));
    };
    call.successText = entity.insertSuccess;
    call.situation = m_romaneio;
    call.key = entity.logKey;
    call.failurePrefix = entity.insertFailure;
    call.pendingIdentifier = entity.insertResource + QStringLiteral(" Pendente");
    // Set last, since it copies the fields assigned above. With true, a refused vehicle does not
    // end envia: search answers true, driver and helper are skipped by refused(), the carrier is
    // still searched, and the chain stops before the trip.
    refuseOnRule(m_monitoring, call, [](const CallReply& reply) { return QStringLiteral("Falha! ") + errorText(reply); }, true);
    return m_monitoring.call(call).completed;
}

// Answers true only when the trip has been both inserted and made effective. The entities go first
// because the trip document refers to them by plate, CPF and carrier document.
bool TrafegusTrip::envia()
{
    if (!ready(true))
        return false;
    // Points into m_crew, which changeStatus replaces at the end of the chain; crew must not be
    // read after that call.
    const TripCrew& crew = *m_crew;

    Entity vehicle;
    vehicle.searchResource = QStringLiteral("BuscarVeiculo");
    vehicle.insertResource = QStringLiteral("EnviarVeiculo");
    vehicle.key = vehicle.logKey = crew.placa;
    vehicle.wrapper = QStringLiteral("veiculo");
    vehicle.object = {{"placa", str(crew.placa)}, {"tipo_veiculo", str(crew.tipoRodado)}};
    vehicle.codeField = QStringLiteral("codigo_veiculo");
    vehicle.searchProgress = QStringLiteral("Buscando veículo");
    vehicle.foundText = QStringLiteral("Veículo encontrado, iniciando atualização do veículo");
    vehicle.notFoundText = QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo");
    vehicle.searchFailure = QStringLiteral("Atenção! Falha na Busca de Veículo - ");
    vehicle.insertProgress = QStringLiteral("Enviando veículo");
    vehicle.insertSuccess = QStringLiteral("Veículo enviado com sucesso!");
    vehicle.insertFailure = QStringLiteral("Atenção! Falha no Envio de Veículo - ");
    // Runs whether the vehicle was found or just inserted, so the manifest's vehicle gets its
    // Trafegus code either way. The vehicle's own code is copied into the lambda.
    vehicle.store = [this, code = crew.codigoVeiculo](const QString& id) { m_queries.storeVehicleCode(code, id); };
    if (!search(vehicle))
        return false;

    // search may answer true although the insert was refused; the flag is what tells the two
    // apart.
    if (!m_monitoring.refused()) {
        Entity driver;
        driver.searchResource = QStringLiteral("BuscarMotorista");
        driver.insertResource = QStringLiteral("EnviarMotorista");
        driver.key = crew.cpfMotorista;
        // The search is keyed by the CPF and the insert by the entity number, so the log rows of
        // one driver carry two different keys.
        driver.logKey = QString::number(crew.idEntidadeMotorista);
        driver.wrapper = QStringLiteral("motorista");
        driver.object = {{"cpf_motorista", str(crew.cpfMotorista)}, {"nome", str(crew.nomeMotorista)}};
        driver.codeField = QStringLiteral("codigo_motorista");
        driver.searchProgress = QStringLiteral("Buscando motorista");
        driver.foundText = QStringLiteral("Motorista encontrado, iniciando atualização do motorista");
        driver.notFoundText = QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista");
        driver.searchFailure = QStringLiteral("Atenção! Falha na Busca de Motorista - ");
        driver.insertProgress = QStringLiteral("Enviando Motorista");
        driver.insertSuccess = QStringLiteral("Motorista enviado com sucesso!");
        driver.insertFailure = QStringLiteral("Atenção! Falha no Envio do Motorista - ");
        driver.store = [this, entity = crew.idEntidadeMotorista](const QString& id) { m_queries.storeEmployeeCode(entity, id); };
        if (!search(driver))
            return false;
    }

    // Only the first helper travels; a manifest whose only helper is the second has none to send.
    if (!m_monitoring.refused() && crew.possuiEntregador && !crew.cpfAjudante.isEmpty()) {
        Entity helper;
        helper.searchResource = QStringLiteral("BuscarAjudante");
        helper.insertResource = QStringLiteral("EnviarAjudante");
        helper.key = crew.cpfAjudante;
        helper.logKey = QString::number(crew.idEntidadeAjudante);
        helper.wrapper = QStringLiteral("ajudante");
        helper.object = {{"cpf_ajudante", str(crew.cpfAjudante)}, {"nome", str(crew.nomeAjudante)}};
        // The helper's insert is recognised by this field, and its value is what storeEmployeeCode
        // keeps.
        helper.codeField = QStringLiteral("codigo_embarcador");
        helper.searchProgress = QStringLiteral("Buscando Ajudante");
        helper.foundText = QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante");
        helper.notFoundText = QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante");
        helper.searchFailure = QStringLiteral("Atenção! Falha na Busca do Ajudante - ");
        helper.insertProgress = QStringLiteral("Enviando ajudante");
        helper.insertSuccess = QStringLiteral("Ajudante enviado com sucesso!");
        helper.insertFailure = QStringLiteral("Atenção! Falha no Envio do Ajudante - ");
        helper.searchLoggedAlways = false;
        helper.store = [this, entity = crew.idEntidadeAjudante](const QString& id) { m_queries.storeEmployeeCode(entity, id); };
        if (!search(helper))
            return false;
    }

    // Not guarded by refused(), so the carrier is handled even after a refused vehicle, driver or
    // helper. It has no store: its code is not kept, and the trip names it by document.
    Entity carrier;
    carrier.searchResource = QStringLiteral("BuscarTransportador");
    carrier.insertResource = QStringLiteral("EnviarTransportador");
    carrier.key = carrier.logKey = m_header->documentoTransportador;
    carrier.wrapper = QStringLiteral("transportador");
    carrier.object = {{"documento_transportador", str(m_header->documentoTransportador)},
                      {"tipo_pessoa", "pjur"},
                      {"nome", str(m_header->razaoSocial)},
                      {"razao_social", str(m_header->razaoSocial)}};
    carrier.codeField = QStringLiteral("codigo_transportador");
    carrier.searchProgress = QStringLiteral("Buscando Transportador");
    carrier.foundText = QStringLiteral("Transportador encontrado");
    carrier.notFoundText = QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador");
    carrier.searchFailure = QStringLiteral("Atenção! Falha na Busca do Transportador - ");
    carrier.insertProgress = QStringLiteral("Enviando Transportador");
    carrier.insertSuccess = QStringLiteral("Transportador enviado com sucesso!");
    carrier.insertFailure = QStringLiteral("Atenção! Falha no Envio do Transportador - ");
    carrier.searchLoggedAlways = false;
    if (!search(carrier))
        return false;

    // A refusal in one of the inserts above has not ended the chain yet; it ends here, so that no
    // trip is sent naming an entity Trafegus did not accept.
    if (m_monitoring.refused())
        return false;
    if (!inserirViagem())
        return false;
    if (m_monitoring.refused())
        return false;
    // If this last call fails, the trip is already inserted. Resolve then repeats only this step,
    // without a second insert.
    return changeStatus(2);
}

bool TrafegusTrip::inserirViagem()
{
    MonitoringCall call;
    call.resource = QStringLiteral("InserirViagem");
    call.progressText = QStringLiteral("Enviando Viagem");
    // Relies on ready(true) for the header and crew. The clock is read here, so the forecast times
    // count from the moment the document is built, after the entity calls.
    call.body = QByteArray::fromStdString(
        tripDocument(m_queries, *m_header, *m_crew, m_settings, QDateTime::currentDateTime()).dump(4));
    call.succeeded = success::fieldNotEmpty(QStringLiteral("cod_viagem"));
    // The trip's code has to be stored before changeStatus runs, since that step reads it back
    // from the database to address the trip.
    call.onSuccess = [this](const CallReply& reply) { m_queries.tripInserted(reply.id(QStringLiteral("cod_viagem"))); };
    call.successText = QStringLiteral("Viagem enviada com sucesso!");
    call.situation = QStringLiteral("Envio de Viagem Concluído");
    call.key = m_romaneio;
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio de Viagem - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Envio de viagem");
    // Here the refusal answers false, unlike in insert: without a trip there is nothing to make
    // effective, so envia stops.
    refuseOnRule(m_monitoring, call, [](const CallReply& reply) { return errorText(reply); });
    return m_monitoring.call(call).completed;
}

// 2: made effective (AtualizarViagem); 3: cancelled (cancelarViagem). Trafegus answers 201.
bool TrafegusTrip::changeStatus(int newStatus)
{
    // The trip's code as the manifest holds it now: the insert may have just stored it.
    m_crew = m_queries.crew();
    const bool effective = newStatus == 2;
    MonitoringCall call;
    call.resource = effective ? QStringLiteral("AtualizarViagem") : QStringLiteral("cancelarViagem");
    call.progressText = effective ? QStringLiteral("Efetivando Viagem") : QStringLiteral("CancelarViagem");
    call.method = "PUT";
    // Falls back to "0", the same value the crew uses for a manifest without a trip.
    call.placeholders = {{QStringLiteral(":id_viagem"), m_crew ? m_crew->idViagemTrafegus : QStringLiteral("0")}};
    // The numbers sent differ from those kept on the manifest: newStatus 2 goes out as 1, and
    // newStatus 3 as 2.
    call.body = effective ? QByteArray(" {\"status_viagem\": {\"id_novo_status\": 1}}")
                          : QByteArray(" {\"status_viagem\": {\"id_novo_status\": 2}}");
    // Only 201 counts: a 200 takes the refusal path, and the manifest keeps its former status
    // because setStatus runs on success alone.
    call.succeeded = success::statusIs(201);
    call.onSuccess = [this, newStatus](const CallReply&) { m_queries.setStatus(newStatus); };
    call.successText = effective ? QStringLiteral("Viagem Efetivada com sucesso!") : QStringLiteral("Viagem Cancelada com sucesso!");
    call.situation = effective ? QStringLiteral("Efetivando viagem") : QStringLiteral("Cancelamento viagem");
    call.key = m_romaneio;
    call.failurePrefix = effective ? QStringLiteral("Atenção! Falha na efetivação da viagem - ")
                                   : QStringLiteral("Atenção! Falha no cancelamento da viagem - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = effective ? QStringLiteral("Efetivando viagem Pendente") : QStringLiteral("Cancelamento viagem Pendente");
    refuseOnRule(m_monitoring, call, [](const CallReply& reply) { return reply.text; });
    return m_monitoring.call(call).completed;
}

// Finishes a sending that stopped between the insert and the change of status.
bool TrafegusTrip::resolve(int status)
{
    // With a status other than 1 there is no pending trip to make effective; the result is then
    // that of the authentication alone, with no trip call.
    if (status != 1)
        return m_authenticate();
    return ready(false) && changeStatus(2);
}

bool TrafegusTrip::cancela(int status)
{
    // Covers both a trip never sent and one already cancelled: with status 0 or 3 a line is logged
    // and no cancellation goes out.
    if (status != 1 && status != 2) {
        m_monitoring.exibirLog(QStringLiteral("Viagem não enviada ao Trafegus, nada a cancelar"), LogColour::Highlight);
        return m_authenticate();
    }
    return ready(false) && changeStatus(3);
}

// The city is a parameter because the same JSON field gets the municipality's name for the origin
// and the IBGE code for deliveries and destination.
json placeObject(const TripPlace& place, const QString& cidade)
{
    return {{"vloc_descricao", str(place.nomeFantasia)},
            {"logradouro", str(place.endereco)},
            {"complemento", ""},
            {"cep", str(place.cep)},
            {"numero", str(place.numero)},
            {"bairro", str(place.bairro)},
            {"cida_descricao_ibge", str(cidade)},
            {"sigla_estado", str(place.estado)}};
}

// Invoices are queried here by idCte; document.notas is not read. A document without invoices goes
// with an empty list.
json transportDocumentObject(TrafegusQueries& queries, const TripTransportDocument& document)
{
    json invoices = json::array();
    for (const TripInvoice& invoice : queries.Q_NFeConhecimentosTrafegus(document.idCte))
        invoices.push_back({{"vnfi_numero", str(invoice.numero)}, {"vnfi_pedido", str(invoice.pedido)}, {"vnfi_valor", str(invoice.valor)}});
    return {{"vlco_numero", str(document.numero)}, {"vlco_valor", str(document.valor)}, {"notas_fiscais", invoices}};
}

// A local time comes out to the second and without an offset, as in 2024-05-10T08:00:00, so it is
// the workstation's wall clock that travels.
std::string isoDateTime(const QDateTime& moment) { return str(moment.toString(Qt::ISODate)); }

} // namespace

json tripDocument(TrafegusQueries& queries, const TripHeader& header, const TripCrew& crew, const TrafegusSettings& settings,
                  const QDateTime& now)
{
    const TripPlace origin = queries.Q_OrigemEmpresaTrafegus();
    json origem = placeObject(origin, origin.municipio);
    origem["pais"] = str(origin.estado);

    json locais = json::array();
    const QList<TripPlace> places = queries.Q_LocalEntregaTrafegus();
    // Three levels of queries nest here: places, the documents of the place's customer, and each
    // document's invoices. A place without documents still goes, with an empty list.
    for (const TripPlace& place : places) {
        json object = placeObject(place, place.codigoIbge);
        json documents = json::array();
        for (const TripTransportDocument& document : queries.Q_ConhecimentosTrafegus(place.codigoCliente))
            documents.push_back(transportDocumentObject(queries, document));
        object["conhecimentos"] = documents;
        locais.push_back(object);
    }

    // The address is that of the first place, which also stays in locais: with places A, B and C
    // the destination is A. With no places, the same keys go out with empty texts.
    json destino = places.isEmpty() ? placeObject(TripPlace{}, QString()) : placeObject(places.first(), places.first().codigoIbge);
    destino["pais"] = "";
    destino["refe_latitude"] = places.isEmpty() ? std::string() : str(places.first().latitude);
    destino["refe_longitude"] = places.isEmpty() ? std::string() : str(places.first().longitude);
    // Holds one document or none, taken from the last-delivery query and not from the first
    // place's customer.
    json lastDocuments = json::array();
    if (const std::optional<TripTransportDocument> document = queries.Q_ConhecimentoUltimaEntregaTrafegus())
        lastDocuments.push_back(transportDocumentObject(queries, *document));
    destino["conhecimentos"] = lastDocuments;

    // The forecast is fixed offsets from now: built at 08:00, the trip starts at 08:10 and ends at
    // 08:00 the next day. The extra braces in veiculos and motoristas make a list holding one
    // object, [{"placa": "ABC1234"}]; with a pair fewer, key and value would become two plain list
    // items.
    json trip = {
        {"viag_codigo_externo", str(header.viagCodigoExterno)},
        {"viag_ttra_codigo", str(header.viagTtraCodigo)},
        {"viag_pgpg_codigo", str(header.viagPgpgCodigo)},
        {"documento_transportador", str(header.documentoTransportador)},
        {"veiculos", json::array({{{"placa", str(crew.placa)}}})},
        {"motoristas", json::array({{{"cpf_moto", str(crew.cpfMotorista)}}})},
        {"viag_previsao_inicio", isoDateTime(now.addSecs(600))},
        {"viag_previsao_fim", isoDateTime(now.addSecs(24 * 3600))},
        {"rota_codigo", str(settings.rotaCodigo)},
        {"rota_descricao", str(settings.rotaDescricao)},
        {"coordenadas", str(crew.polyline)},
        {"origem", origem},
        {"locais", locais},
        {"destino", destino},
    };
    return {{"viagem", json::array({trip})}};
}

// status is used by Resolve and Cancela only; a sending does not look at it, so refusing a
// repeated one is up to the validation beforehand.
bool operate(MonitoringSession& monitoring, TripAction action, qint64 company, qint64 romaneio, int status,
             const std::function<bool()>& authenticate)
{
    TrafegusTrip trip(monitoring, company, romaneio, authenticate);
    switch (action) {
    case TripAction::Envia: return trip.envia();
    case TripAction::Resolve: return trip.resolve(status);
    case TripAction::Cancela: return trip.cancela(status);
    // Other actions have no Trafegus call; they only authenticate and answer its result.
    default: return authenticate();
    }
}

} // namespace monitoring::trafegus
