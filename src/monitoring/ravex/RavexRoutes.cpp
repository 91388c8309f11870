/*
 * Imports the routes planned at Ravex as load manifests, and cancels a route there on request. The
 * return asks for routes window by window and hands each one not yet imported to RouteImport,
 * which finds the vehicle, fetches the items and links the orders under a single transaction.
 * Refused orders do not raise errors: they are counted, logged as pending and turned into an
 * Outcome that decides whether the return goes on. Harder failures travel as exceptions up to
 * OperacaoRoteirizadorRetorno, which records them against the route query. The MonitoringSession
 * carries the database session, the messages and the current manifest number through all of it.
 */
#include "monitoring/ravex/RavexRoutes.h"

#include "core/Error.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Sequences.h"
#include "db/StatementBatch.h"
#include "db/Transaction.h"
#include "monitoring/CallLog.h"
#include "monitoring/IntegrationIds.h"
#include "monitoring/MonitoringSession.h"

#include <cmath>
#include <vector>

namespace monitoring::ravex {

namespace {

using Json = nlohmann::ordered_json;

const QString kRecursoRotas = QStringLiteral("obterRotas");
const QString kRecursoItens = QStringLiteral("obterItensRota");
// More than a log text: OperacaoRoteirizadorRetorno compares the failure's situation with it to
// learn whether the route query itself failed. It must stay different from the items' text below.
const QString kRotasPendente = QStringLiteral("Atualização de Rotas Pendente");
const QString kItensPendente = QStringLiteral("Atualização de Ítens Rotas Pendente");
const QString kItensConcluido = QStringLiteral("Atualização de Ítens Rotas Concluído");

// The defaults describe an order that was not found, so `linked` and `cancelled` mean something
// only when `exists` is true.
struct OrderOfRoute {
    bool exists = false; // of the company
    bool linked = false; // already on an existing load manifest
    bool cancelled = false;
};

// Must run inside the caller's transaction: the row lock lasts until that transaction ends, which
// keeps the order unchanged between these checks and the update that links it. `draws` are
// sequence draws to be opened in the same round trip.
OrderOfRoute readOrder(db::Session& session, qint64 company, qint64 numero, std::initializer_list<SequenceDraw*> draws)
{
    // Locked first and read by a statement of its own: a run that waited for the lock then sees what
    // the run before it committed, the load manifest it created included.
    db::Query lock(session, QStringLiteral(
        "SELECT 1 FROM norva_ven.pedido\n"
        " WHERE sequencial_pedido = :sequencial_pedido AND codigo_empresa = :codigo_empresa\n"
        "   FOR UPDATE"));
    // An order counts as linked only while the manifest it points at exists, so a number left over
    // from a deleted manifest does not block it. Situations 'C' and 'R' both count as cancelled.
    db::Query query(session, QStringLiteral(
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM norva_ven.romaneio r WHERE r.sequencial_romaneio = p.sequencial_romaneio) THEN 1 ELSE 0 END vinculado,\n"
        "       CASE WHEN p.situacao IN ('C', 'R') THEN 1 ELSE 0 END cancelado\n"
        "  FROM norva_ven.pedido p\n"
        " WHERE p.sequencial_pedido = :sequencial_pedido AND p.codigo_empresa = :codigo_empresa"));
    // The two statements take the same parameters, so they lock and read the same row.
    for (db::Query* statement : {&lock, &query}) {
        statement->bind(QStringLiteral("sequencial_pedido"), numero);
        statement->bind(QStringLiteral("codigo_empresa"), company);
    }
    // The ids an accepted order needs travel with its read; a refused order leaves them unused.
    std::vector<db::Query*> together{&lock, &query};
    for (SequenceDraw* draw : draws)
        together.push_back(&draw->query());
    // When the order's read opened but a draw did not, the error is handed to that draw. In the
    // other cases the original exception goes on to the caller.
    try {
        db::Query::openTogether(together);
    } catch (const db::DatabaseError& error) {
        for (SequenceDraw* draw : draws) {
            if (query.isOpen() && !draw->query().isOpen())
                draw->fail(error);
        }
        throw;
    }
    OrderOfRoute order;
    // No row means an unknown number or an order of another company; the two are not told apart.
    if (query.isEmpty())
        return order;
    order.exists = true;
    order.linked = query.value(0, QStringLiteral("vinculado")).toInt() != 0;
    order.cancelled = query.value(0, QStringLiteral("cancelado")).toInt() != 0;
    return order;
}

// True when the order must be refused; each check logs its own message.
bool ValidaPedidoEmpresa(MonitoringSession& monitoring, const OrderOfRoute& order)
{
    if (order.exists)
        return false;
    monitoring.exibirLog(QStringLiteral("Pedido não é da empresa corrente"), LogColour::Red);
    return true;
}

// Also catches an order listed twice in one route: the first item links it to the new manifest,
// and the second read, in the same transaction, already sees that link.
bool ValidaPedidoRomaneio(MonitoringSession& monitoring, const OrderOfRoute& order)
{
    if (!order.linked)
        return false;
    monitoring.exibirLog(QStringLiteral("Pedido já está vinculado a um romaneio"), LogColour::Red);
    return true;
}

bool ValidaPedidoCancelado(MonitoringSession& monitoring, const OrderOfRoute& order)
{
    if (!order.cancelled)
        return false;
    monitoring.exibirLog(QStringLiteral("Pedido cancelado"), LogColour::Red);
    return true;
}

// Falls back to "0" when the company has no parameter row or the value is blank, so the manifest
// gets a freight mode in either case.
QString fretePadrao(db::Session& session, qint64 company)
{
    db::Query query(session, QStringLiteral("SELECT frete_padrao FROM norva_ven.parametros WHERE codigo_empresa = :codigo_empresa"));
    query.bind(QStringLiteral("codigo_empresa"), company);
    query.open();
    const QString frete = query.isEmpty() ? QString() : query.value(0, 0).toString().trimmed();
    return frete.isEmpty() ? QStringLiteral("0") : frete;
}

// Relies on the route id that insertHeaderAndManifest stores on the manifest. A route whose work
// was rolled back left no manifest, so it is found as new by the next run.
bool routeImported(db::Session& session, qint64 company, const QString& routeId)
{
    db::Query query(session, QStringLiteral("SELECT 1 FROM norva_ven.romaneio\n"
                                            " WHERE codigo_empresa = :codigo_empresa AND id_integracao_ravex = :id_rota\n"
                                            " LIMIT 1"));
    query.bind(QStringLiteral("codigo_empresa"), company);
    query.bind(QStringLiteral("id_rota"), routeId);
    query.open();
    return !query.isEmpty();
}

// A description of the two calls: GET with an empty object, the Ravex rule, the caller logs.
MonitoringCall routeCall(const QString& resource, const QString& progress, const QString& failurePrefix,
                         const QString& pending)
{
    MonitoringCall call;
    call.resource = resource;
    call.progressText = progress;
    call.method = "GET";
    call.succeeded = success::ravex();
    // The rows are written by the import instead, because the items' reply is split into one row
    // per order.
    call.writesCallLog = false;
    call.failurePrefix = failurePrefix;
    call.pendingIdentifier = pending;
    return call;
}

// One route's work: the vehicle, the items fetched, then the header, load manifest and orders in one
// transaction with a savepoint per order, so an accepted order never points at a load manifest that
// was discarded.
class RouteImport {
public:
    // One object serves every route of a return, so the freight mode and the user are read once
    // and passed in. The monitoring session is held by reference and must outlive it.
    RouteImport(MonitoringSession& monitoring, qint64 company, QString frete, QString usuario)
        : m_monitoring(monitoring), m_session(monitoring.database()), m_company(company), m_frete(std::move(frete)),
          m_usuario(std::move(usuario))
    {
    }

    enum class Outcome {
        Imported,      // every order of the route taken
        NothingTaken,  // every order refused: nothing kept, nothing to stop for
        Stopped,       // some refused, some taken: the return stops after this route
    };
    Outcome run(const RouteFromReply& route);

private:
    qint64 BuscaVeiculoPlaca(const QString& placa, qint64 romaneio);
    void insertHeaderAndManifest(const RouteFromReply& route, qint64 header, qint64 romaneio, qint64 vehicle);
    void attachOrder(db::StatementBatch& work, const RouteFromReply& route, qint64 header, qint64 romaneio,
                     const RouteItemFromReply& item, int ordem, qint64 idItem);

    MonitoringSession& m_monitoring;
    db::Session& m_session;
    qint64 m_company;
    QString m_frete;
    QString m_usuario;
};

// Takes the lowest code among the active vehicles with that plate. Both sides are trimmed and have
// hyphens turned into spaces, so "ABC-1234" matches "ABC 1234" but not "ABC1234". When none
// matches, the inconsistency is recorded and norva::Abort leaves the route.
qint64 RouteImport::BuscaVeiculoPlaca(const QString& placa, qint64 romaneio)
{
    db::Query vehicle(m_session, QStringLiteral(
        "SELECT codigo_equipamento FROM norva_fro.equipamento\n"
        " WHERE ativo_inativo = 'A'\n"
        "   AND REPLACE(TRIM(numero_placa), '-', ' ') = REPLACE(TRIM(:placa), '-', ' ')\n"
        " ORDER BY codigo_equipamento LIMIT 1"));
    vehicle.bind(QStringLiteral("placa"), placa);
    vehicle.open();
    if (!vehicle.isEmpty())
        return vehicle.value(0, 0).toInt();

    // A transaction of its own, committed before the throw, so the record survives the abort. This
    // works because the search runs before the route's transaction is opened.
    db::Transaction transaction(m_session);
    db::Query insert(m_session, QStringLiteral(
        "INSERT INTO norva_ven.retorno_roteirizador_inconsis\n"
        "  (id_inconsistencia, sequencial_romaneio, sequencial_pedido, descricao_inconsistencia, codigo_empresa,\n"
        "   data_importacao, placa)\n"
        "VALUES (:id_inconsistencia, :sequencial_romaneio, 0, 'Veículo não cadastrado.', :codigo_empresa,\n"
        "        DATE_TRUNC('second', CLOCK_TIMESTAMP()::timestamp), SUBSTR(:placa, 1, 10))"));
    insert.bind(QStringLiteral("id_inconsistencia"), qint64(Sequence(m_session, QStringLiteral("norva_ven.sq_retorno_roteirizador_incon"))));
    insert.bind(QStringLiteral("sequencial_romaneio"), romaneio);
    insert.bind(QStringLiteral("codigo_empresa"), m_company);
    insert.bind(QStringLiteral("placa"), placa);
    insert.execute();
    transaction.commit();
    m_monitoring.exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), LogColour::Red);
    // Nothing is returned for an unknown plate: the exception passes through run and ends the
    // whole return, not just this route.
    throw norva::Abort();
}

// Runs inside the transaction opened by run. The header goes first because the manifest refers to
// its id, and both must exist before an order is linked.
void RouteImport::insertHeaderAndManifest(const RouteFromReply& route, qint64 header, qint64 romaneio, qint64 vehicle)
{
    db::Query insertHeader(m_session, QStringLiteral(
        "INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao)\n"
        "VALUES (:id_retorno_roteirizador, :codigo_empresa, DATE_TRUNC('second', CLOCK_TIMESTAMP()::timestamp),\n"
        "        'Retorno Integração RAVEX', 'F')"));
    insertHeader.bind(QStringLiteral("id_retorno_roteirizador"), header);
    insertHeader.bind(QStringLiteral("codigo_empresa"), m_company);
    insertHeader.execute();

    db::Query insertManifest(m_session, QStringLiteral(
        "INSERT INTO norva_ven.romaneio\n"
        "  (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio, codigo_empresa, exportacao, tipo_transporte,\n"
        "   expedido, liberado, valor_frete, local_expedicao, possui_romaneio_transbordo, codigo_modalidade_frete, frete,\n"
        "   data, data_saida, km_final, km_inicial, vale, sobra, em_expedicao, impresso_faturamento, impresso_estoque,\n"
        "   nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega, despesa_adicional_frete, expedicao_palm,\n"
        "   usuario_visto, codigo_veiculo, valor_pedagio)\n"
        "VALUES (:id_integracao_ravex, :id_retorno_roteirizador, :sequencial_romaneio, :codigo_empresa, 0, 'PR',\n"
        "        0, 1, 0, 'L', 0, :codigo_modalidade_frete, 'E',\n"
        "        DATE_TRUNC('second', CLOCK_TIMESTAMP()::timestamp), DATE_TRUNC('second', CLOCK_TIMESTAMP()::timestamp),\n"
        "        :km_final, 0, 0, 0, 0, 0, 0,\n"
        "        0, 0, 0, 0, 0, 0,\n"
        "        :usuario_visto, :codigo_veiculo, 0)"));
    // Once committed, this id marks the route as imported: routeImported looks for it and skips
    // the route in later runs.
    insertManifest.bind(QStringLiteral("id_integracao_ravex"), route.id);
    insertManifest.bind(QStringLiteral("id_retorno_roteirizador"), header);
    insertManifest.bind(QStringLiteral("sequencial_romaneio"), romaneio);
    insertManifest.bind(QStringLiteral("codigo_empresa"), m_company);
    insertManifest.bind(QStringLiteral("codigo_modalidade_frete"), m_frete);
    insertManifest.bind(QStringLiteral("km_final"), route.kmFinal);
    insertManifest.bind(QStringLiteral("usuario_visto"), m_usuario);
    insertManifest.bind(QStringLiteral("codigo_veiculo"), vehicle);
    insertManifest.execute();
}

// Only queues two statements in the batch; nothing reaches the database until the caller executes
// it. The caller must have checked and locked the order with readOrder.
void RouteImport::attachOrder(db::StatementBatch& work, const RouteFromReply& route, qint64 header, qint64 romaneio,
                              const RouteItemFromReply& item, int ordem, qint64 idItem)
{
    db::Query& insertItem = work.add(QStringLiteral(
        "INSERT INTO norva_ven.retorno_roteirizador_pedido\n"
        "  (id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido)\n"
        "VALUES (:id_item, :id_retorno_roteirizador, :codigo_empresa, SUBSTR(:placa, 1, 10), :ordem_carregamento, :sequencial_pedido)"));
    insertItem.bind(QStringLiteral("id_item"), idItem);
    insertItem.bind(QStringLiteral("id_retorno_roteirizador"), header);
    insertItem.bind(QStringLiteral("codigo_empresa"), m_company);
    insertItem.bind(QStringLiteral("placa"), route.placa);
    insertItem.bind(QStringLiteral("ordem_carregamento"), ordem);
    insertItem.bind(QStringLiteral("sequencial_pedido"), item.numero);

    // The order number alone is enough here, since readOrder has already confirmed that the order
    // belongs to the company.
    db::Query& update = work.add(QStringLiteral(
        "UPDATE norva_ven.pedido\n"
        "   SET sequencial_romaneio = :sequencial_romaneio, usuario_inclusao_romaneio = :usuario,\n"
        "       data_inclusao_romaneio = DATE_TRUNC('second', CLOCK_TIMESTAMP()::timestamp)\n"
        " WHERE sequencial_pedido = :sequencial_pedido"));
    update.bind(QStringLiteral("sequencial_romaneio"), romaneio);
    update.bind(QStringLiteral("usuario"), m_usuario);
    update.bind(QStringLiteral("sequencial_pedido"), item.numero);
}

// Does everything that can fail outside the database first: plate search, item query and reading
// of the reply come before the transaction. The orders are then taken one by one, and a refused
// one does not undo those already accepted.
RouteImport::Outcome RouteImport::run(const RouteFromReply& route)
{
    m_monitoring.exibirLog(QStringLiteral("Iniciando Roteirização"), LogColour::Black);
    // Drawn before the route is known to be usable, because the failure records need the number. A
    // route that is dropped leaves a gap in the sequence.
    const qint64 romaneio = Sequence(m_session, QStringLiteral("norva_ven.sq_romaneio"));
    // The route's failures are logged under the manifest it was to become.
    m_monitoring.setManifest(romaneio);
    // Comes before the item query, so a route with an unknown vehicle makes no further call to the
    // service.
    const qint64 vehicle = BuscaVeiculoPlaca(route.placa, romaneio);

    // The items are fetched before the route's transaction opens: a slow peer holds no row locks.
    MonitoringCall itemsCall = routeCall(kRecursoItens, QStringLiteral("Localizando Ítens Rotas..."),
                                         QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - "), kItensPendente);
    itemsCall.placeholders = {{QStringLiteral(":id_rota"), route.id}};
    CallReply reply;
    // The answer is copied out because its JSON, text, status and byte count are all used long
    // after the call has returned.
    itemsCall.onSuccess = [&reply](const CallReply& answer) { reply = answer; };
    m_monitoring.call(itemsCall);

    QList<RouteItemFromReply> items;
    try {
        // All items are read before the first row is written, so one malformed item stops the
        // route with nothing of it stored.
        items = itensDaResposta(reply.json);
    } catch (const norva::Error&) {
        m_monitoring.failCall(itemsCall, reply.status, QStringLiteral("{}"), reply.text);
    }
    const QString key = reply.field(QStringLiteral("id"));
    // The template for this route's log rows, describing a success. Accepted orders and refusals
    // each work on a copy and change only what differs.
    const CallLogEntry logRow{kRecursoItens, OperationKind::Inclusao, kItensConcluido, reply.text, QStringLiteral("{}"),
                              key, reply.status, m_monitoring.apiId(), false};
    // The items' resource is the one the call just read: every order's row goes under it.
    const std::optional<IntegrationResource> itemsResource =
        IntegrationRegistry(m_session).Q_ParametrosIntegracao(logRow.idApi, logRow.resourceName);

    // Opened only now that the service has answered. Header, manifest and accepted orders are kept
    // or dropped together at its end.
    db::Transaction routeWork(m_session);
    const qint64 header = qint64(Sequence(m_session, QStringLiteral("norva_ven.sq_retorno_roteirizador")));
    insertHeaderAndManifest(route, header, romaneio, vehicle);
    int refused = 0;
    int accepted = 0;
    // Starts at 0, which is what leading items without a loading order receive: null, 3, null, 5
    // becomes 0, 3, 3, 5.
    int ordem = 0;
    // Each order's row keeps its own item of the reply, not the whole reply.
    const Json& itemsOfReply = reply.json.at("data");
    QStringList refusedItems;
    qsizetype index = 0;
    for (const RouteItemFromReply& item : items) {
        // The index moves on for refused items too, as it is advanced before the checks. It stays
        // in step because itensDaResposta returns exactly one item per element, in the same
        // sequence.
        const QString itemReply = m_monitoring.blanked(elementReplyText(itemsOfReply.at(size_t(index++)), reply.bytes));
        // A loading order left null follows the item before it.
        ordem = item.ordemCarregamento.value_or(ordem);
        // Both draws are fresh for each item and are opened by readOrder, so an accepted order
        // needs no extra round trip for its ids.
        SequenceDraw itemId(m_session, QStringLiteral("norva_ven.sq_retorno_roteirizador_pedido"));
        SequenceDraw logId(m_session, QString::fromLatin1(kCallLogSequence));
        const OrderOfRoute order = readOrder(m_session, m_company, item.numero, {&itemId, &logId});
        // The first check that refuses ends the chain, so a refused order logs one message.
        // Existence must be tested first, since the other two flags mean nothing for an order that
        // was not found.
        if (ValidaPedidoEmpresa(m_monitoring, order) || ValidaPedidoRomaneio(m_monitoring, order)
            || ValidaPedidoCancelado(m_monitoring, order)) {
            ++refused;
            // Only collected here. A row written now would belong to the route's transaction and
            // vanish if that is rolled back.
            refusedItems.append(itemReply);
            continue;
        }
        // The order's rows, its link and its log row: one unit under the route's work, in one round trip.
        db::StatementBatch orderWork(m_session);
        // The first drawn value becomes the id of the item row; the draw was filled when readOrder
        // opened it.
        attachOrder(orderWork, route, header, romaneio, item, ordem, itemId.values().value(0));
        if (itemsResource) {
            CallLogEntry orderRow = logRow;
            orderRow.idRecurso = itemsResource->idRecurso;
            orderRow.idLog = logId.values().value(0);
            orderRow.reply = itemReply;
            addCallLogRow(orderWork, orderRow);
        }
        // Must run before the next item is read, so that a repeated order number is seen as
        // already linked.
        orderWork.execute();
        ++accepted;
    }
    // A route none of whose orders was taken leaves no header and no load manifest.
    if (accepted > 0)
        routeWork.commit();
    else
        routeWork.rollback();
    // The refusals stay on record whatever became of the route's work.
    CallLogEntry pendingRow = logRow;
    pendingRow.situation = kItensPendente;
    pendingRow.failed = true;
    for (const QString& itemReply : std::as_const(refusedItems)) {
        pendingRow.reply = itemReply;
        GravaLogIntegracao(m_session, pendingRow);
    }
    // With five items, two refused gives Stopped and five refused gives NothingTaken. An empty
    // list leaves both counts at zero: the work was rolled back, yet the route falls through to
    // Imported.
    if (refused > 0 && accepted > 0)
        return Outcome::Stopped;
    if (refused > 0) {
        m_monitoring.exibirLog(QStringLiteral("Roteirização id: %1 sem pedidos importados.").arg(route.id), LogColour::Highlight);
        return Outcome::NothingTaken;
    }
    m_monitoring.exibirLog(QStringLiteral("Roteirização id: %1 concluída...").arg(route.id), LogColour::Green);
    return Outcome::Imported;
}

} // namespace

// True only when all windows were gone through and no route was left without orders. A false
// result comes either at once, from a partly taken route, or at the end, from routes with nothing
// taken; other failures are reported through failCall.
bool OperacaoRoteirizadorRetorno(MonitoringSession& monitoring, qint64 company)
{
    db::Session& session = monitoring.database();
    MonitoringCall routesCall = routeCall(kRecursoRotas, QStringLiteral("Localizando Rotas"),
                                          QStringLiteral("Atenção! Falha na Atualização de Rotas - "), kRotasPendente);
    monitoring.holdPointerOnFailure(kRecursoRotas);
    // Its dataInicial is the pointer from which the windows are counted; an invalid one makes
    // janelasDeConsulta treat this as a first run.
    const IntegrationResource resource = monitoring.lookUpResource(kRecursoRotas);
    RouteImport routes(monitoring, company, fretePadrao(session, company), UsuarioAtual(session));
    // Lives outside the loop and the try block, so the failure handlers and the closing log row
    // can use the answer of the latest successful route query.
    CallReply reply;
    bool refusals = false;
    try {
        // The windows are laid out once, from the database server's clock, so time spent importing
        // does not add further ones.
        for (const auto& [start, end] : janelasDeConsulta(resource.dataInicial, DataHoraServidor(session))) {
            // The same call object serves every window; only its query bounds are replaced.
            routesCall.appendedQuery = {{QStringLiteral("pDataInicial"), momentoRavex(start)},
                                        {QStringLiteral("pDataFinal"), momentoRavex(end)}};
            routesCall.onSuccess = [&reply](const CallReply& answer) { reply = answer; };
            monitoring.call(routesCall);
            // The whole window is read before its first route is imported, so one malformed route
            // stops it with none of its routes taken.
            const QList<RouteFromReply> found = rotasDaResposta(reply.json);
            if (found.isEmpty()) {
                monitoring.exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), LogColour::Highlight);
                // An empty window does not end the return; later windows may still hold routes.
                continue;
            }
            monitoring.exibirLog(QStringLiteral("Rotas Localizadas"), LogColour::Green);
            for (const RouteFromReply& route : found) {
                // A route already on a load manifest was imported by an earlier run that stopped.
                if (routeImported(session, company, route.id))
                    continue;
                const RouteImport::Outcome outcome = routes.run(route);
                // Leaves the remaining routes and windows to a later run and writes no closing
                // row. What this route accepted is already committed, and routeImported will skip
                // it then.
                if (outcome == RouteImport::Outcome::Stopped)
                    return false;
                // Remembered rather than acted on: the other routes are still imported, and only
                // the final result tells the caller.
                refusals = refusals || outcome == RouteImport::Outcome::NothingTaken;
            }
        }
    } catch (const norva::Abort&) {
        // The route query's own failure has said so already; a stop inside a route ends the return too.
        if (monitoring.failure().situation == kRotasPendente)
            throw;
        // Reached, for example, when a plate is unknown: the inconsistency is already recorded,
        // and the route query is now marked as pending as well, with its last reply.
        monitoring.failCall(routesCall, reply.status, QStringLiteral("{}"), reply.text);
    } catch (const std::exception&) {
        // Takes the remaining errors, such as a malformed route reply or a database failure inside
        // a route, and records them as the same pending route query.
        monitoring.failCall(routesCall, reply.status, QStringLiteral("{}"), reply.text);
    }
    // Written once, after the last window, with that window's reply. Routes whose orders were all
    // refused do not prevent it.
    GravaLogIntegracao(session, {kRecursoRotas, OperationKind::Inclusao, QStringLiteral("Rotas finalizada e Concluído"),
                                 reply.text, QStringLiteral("{}"), reply.field(QStringLiteral("id")), reply.status,
                                 monitoring.apiId(), false});
    return !refusals;
}

// Two PUT calls under the same id, first the route and then its orders. Unlike the return, it
// writes nothing to the load manifests here.
bool OperacaoRoteirizadorCancelaRotas(MonitoringSession& monitoring, qint64 idRetornoRoteirizador)
{
    const auto cancel = [&](const QString& resource, const QString& successText) {
        MonitoringCall call;
        call.resource = resource;
        call.method = "PUT";
        // Both resources use the same placeholder name, so one lambda can serve them.
        call.placeholders = {{QStringLiteral(":roteiro_integracao_ravex"), QString::number(idRetornoRoteirizador)}};
        call.succeeded = success::ravex();
        call.situationField = QStringLiteral("data");
        call.kind = OperationKind::Alteracao;
        call.successText = successText;
        call.failurePrefix = QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - ");
        call.pendingIdentifier = QStringLiteral("Cancelamento da Roteirização Pendente");
        return monitoring.call(call).completed;
    };
    // The orders are cancelled only if the route's cancellation completed. If the second call
    // fails the result is false, although the route is already cancelled at Ravex. The success
    // text goes to the second call alone, so it is tied to both having gone through.
    return cancel(QStringLiteral("cancelarRota"), {})
        && cancel(QStringLiteral("cancelarPedido"), QStringLiteral("Roteirização Cancelada com sucesso..."));
}

} // namespace monitoring::ravex
