/*
 * Sends an invoiced trip to Ravex in dependent phases: the trip, its deliveries, then its invoices
 * with their items, because the later URLs carry ids gained earlier. New ids are stored as soon as
 * a sending call succeeds, and records that already have one are not sent again, so Envia pressed
 * after a stop takes up where it ended. Trouble travels in two ways: as false with the session's
 * refused() flag set, or as a norva::Abort that leaves the run. operateInvoicedTrip() is the entry
 * point and builds one InvoicedTripRun per operation.
 */
#include "monitoring/ravex/RavexInvoicedTrip.h"

#include "core/Error.h"
#include "monitoring/CallLog.h"
#include "monitoring/MonitoringCall.h"
#include "monitoring/MonitoringSession.h"
#include "monitoring/ravex/RavexRegistration.h"
#include "monitoring/TripOperations.h"
#include "monitoring/TripValidation.h"

#include <nlohmann/json.hpp>

namespace monitoring::ravex {

namespace {

using json = nlohmann::ordered_json;

const QString kVerique = QStringLiteral(", verique no console de integração");

std::string str(const QString& text) { return text.toStdString(); }

// The result is text, so weights and amounts enter the bodies as JSON strings, not as numbers.
std::string point(double value) { return pontoDecimal(value); }

// "2026-12-15T08:00:00.000Z": local time, unconverted, marked Z.
std::string ravexDate(const QDateTime& moment)
{
    return moment.isValid() ? str(moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))) : std::string();
}

// Ravex success with the new id in "data": an id-less success would leave the record to be sent again.
std::function<bool(const CallReply&)> ravexWithId()
{
    // The rule is made once and captured by value, so the returned function needs nothing from
    // this scope. "data" is looked at only after the rule has passed; if it is empty, the reply
    // counts as one that failed the rule, and the store callbacks can rely on an id being there.
    return [rule = success::ravex()](const CallReply& reply) { return rule(reply) && !reply.field(QStringLiteral("data")).isEmpty(); };
}

// Tells "not there" from a failed lookup: 404 is HTTP's not found, and a 200 that gets this far
// has already missed the Ravex success rule. With another status, such as 500, the lookups return
// nullopt and the reply is treated as a failure.
bool answered(const CallReply& reply) { return reply.status == 200 || reply.status == 404; }

class InvoicedTripRun {
public:
    InvoicedTripRun(MonitoringSession& monitoring, qint64 company, qint64 romaneio, const std::function<bool()>& authenticate)
        : m_monitoring(monitoring), m_queries(monitoring.database(), company, romaneio), m_romaneio(keyText(romaneio)),
          m_authenticate(authenticate)
    {
    }

    bool envia();
    bool cancela();

private:
    // A call whose failure (no connection, a reply that is no JSON object, a resource missing) ends in
    // false with refused() set and the failed call's row written, instead of an abort.
    bool softly(const MonitoringCall& call);
    // A reply Ravex answered but refused: the reply in red, refused(), the failed call's row; no abort. The
    // call answers `answer`.
    void refuseOnRule(MonitoringCall& call, bool answer = false);

    bool localizarViagem(const InvoicedTrip& trip);
    bool enviarViagem(const InvoicedTrip& trip);
    bool localizarEntrega(const QString& tripId, const Delivery& delivery);
    bool enviarEntrega(const QString& tripId, const Delivery& delivery);
    QString enviarNotaFiscal(const Invoice& invoice);
    bool enviarItens(const QString& tripId, const Invoice& invoice, const QString& invoiceId);

    MonitoringSession& m_monitoring;
    InvoicedTripQueries m_queries;
    QString m_romaneio;
    // A reference, not a copy: the caller's function must outlive the run. envia() and cancela()
    // invoke it only after their first check against the database has passed.
    const std::function<bool()>& m_authenticate;
};

bool InvoicedTripRun::softly(const MonitoringCall& call)
{
    try {
        return m_monitoring.call(call).completed;
    } catch (const norva::Abort&) {
        // The session still holds the details of the call that aborted, and the row is written
        // from them. Only norva::Abort is turned into false; an exception of an unrelated type
        // passes through to the caller.
        m_monitoring.setRefused(true);
        const CallOutcome& failure = m_monitoring.failure();
        GravaLogIntegracao(m_monitoring.database(), {call.resource, call.kind, failure.situation, failure.reply, failure.request,
                                                     call.key, failure.status, m_monitoring.apiId(), true});
        return false;
    }
}

void InvoicedTripRun::refuseOnRule(MonitoringCall& call, bool answer)
{
    // The handler works on copies of the call's fields, so it must be installed after resource,
    // body, kind, key and pendingIdentifier are set: a value assigned later would be missing from
    // the row. The answer decides how the caller sees the refusal: false stops it, true lets it go
    // on. refused() is set in both cases.
    call.onRuleFailed = [this, resource = call.resource, body = QString::fromUtf8(call.body), kind = call.kind,
                         pending = call.pendingIdentifier, key = call.key, answer](const CallReply& reply) -> std::optional<bool> {
        m_monitoring.keepFailure({false, reply.status, resource, body, reply.text, pending, {}});
        m_monitoring.setRefused(true);
        m_monitoring.exibirLog(reply.text, LogColour::Red);
        GravaLogIntegracao(m_monitoring.database(), {resource, kind, pending, reply.text, body, key, reply.status, m_monitoring.apiId(), true});
        return answer;
    };
}

// Found and not found both end in true. What follows from the lookup is not in the return value
// but in the trip row, which envia() reads again. False means that the lookup itself failed.
bool InvoicedTripRun::localizarViagem(const InvoicedTrip& trip)
{
    MonitoringCall call;
    call.resource = QStringLiteral("localizarViagemFaturadaIdentificador");
    call.progressText = QStringLiteral("Localizando Viagem Faturada");
    call.method = "GET";
    call.appendedKey = trip.identificador;
    call.succeeded = success::ravex();
    // A trip Ravex holds while the manifest lost its id (a reply lost on the way) is taken back, so
    // that it is not sent a second time.
    call.onSuccess = [this, sent = trip.idMonitoramento != QLatin1String("0")](const CallReply& reply) {
        if (sent)
            return;
        if (const std::optional<QString> id = reply.idIfAny(QStringLiteral("id")))
            m_queries.storeTrip(*id);
    };
    call.successText = QStringLiteral("Viagem Faturada encontrada");
    call.situation = QStringLiteral("Localiza Viagem Faturada");
    call.key = m_romaneio;
    call.onRuleFailed = [this](const CallReply& reply) -> std::optional<bool> {
        if (!answered(reply))
            return std::nullopt;
        m_monitoring.exibirLog(QStringLiteral("Viagem Faturada não encontrada"), LogColour::Highlight);
        return true;
    };
    call.failurePrefix = QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - ");
    call.pendingIdentifier = QStringLiteral("Localiza Viagem Faturada Pendente");
    return softly(call);
}

bool InvoicedTripRun::enviarViagem(const InvoicedTrip& trip)
{
    // One reading of the clock serves both estimates and keeps them exactly one day apart: a start
    // of 2026-12-15T08:00 gives an end of 2026-12-16T08:00.
    const QDateTime now = m_queries.serverNow();
    // nlohmann turns a list of pairs that each begin with a string into an object, and
    // ordered_json writes the keys in the order given here.
    const json body = {
        {"identificador", str(trip.identificador)},
        {"estimativaInicio", ravexDate(now)},
        {"estimativaFim", ravexDate(now.addDays(1))},
        {"temperaturaMinima", str(trip.temperaturaMinima)},
        {"temperaturaMaxima", str(trip.temperaturaMaxima)},
        {"produto", ""},
        {"observacoes", ""},
        {"tipo", str(trip.tipo)},
        {"pesoBrutoTotal", point(trip.pesoBrutoTotal)},
        {"pesoLiquidoTotal", point(trip.pesoLiquidoTotal)},
        {"valor", point(trip.valor)},
        {"numeroOrdemCarregamento", ""},
        {"kmEstimado", point(trip.kmEstimado)},
        {"quantidadeCaixas", point(trip.quantidadeCaixas)},
        {"possuiOrdemEspecial", false},
        {"divisaoEmpresarial", "0"},
        {"computarIndicador", true},
        {"origemId", "0"},
        {"destinoId", "0"},
        {"tabelaFreteId", "0"},
        {"motoristaId", "0"},
        {"embarcadorId", str(trip.idEmbarcadorRavex)},
        {"unidadeId", str(trip.unidadeId)},
        {"cooperativaId", str(trip.cooperativaId)},
        {"transportadoraId", str(trip.transportadoraId)},
        {"veiculoId", str(trip.veiculoId)},
        {"viagemPlanejadaId", "0"},
        {"projetoId", str(trip.projetoId)},
    };
    MonitoringCall call;
    call.resource = QStringLiteral("enviarViagemFaturada");
    call.progressText = QStringLiteral("Enviando Viagem Faturada");
    call.body = QByteArray::fromStdString(body.dump());
    call.succeeded = ravexWithId();
    call.onSuccess = [this](const CallReply& reply) { m_queries.storeTrip(reply.id(QStringLiteral("data"))); };
    call.successText = QStringLiteral("Viagem Faturada enviada com sucesso");
    call.situation = QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Envio de Viagem Faturada Pendente");
    // A refusal answers false, so envia() stops before the deliveries, whose URLs need the id this
    // call would have brought.
    refuseOnRule(call);
    return softly(call);
}

// Answers true for a delivery found and for one not found, and the difference only shows in the
// log: envia() decides about sending by the id stored with the delivery. A lookup that fails in
// another way answers false and ends the operation.
bool InvoicedTripRun::localizarEntrega(const QString& tripId, const Delivery& delivery)
{
    MonitoringCall call;
    call.resource = QStringLiteral("localizarEntrega");
    call.method = "GET";
    call.placeholders = {{QStringLiteral(":id_viagem_monitoramento"), tripId},
                         {QStringLiteral(":id_integracao_ravex_pedido"), delivery.pontoReferenciaId}};
    call.succeeded = success::ravex();
    call.successText = QStringLiteral("Entrega encontrada");
    call.situation = QStringLiteral("Localiza Entrega");
    call.key = m_romaneio;
    call.onRuleFailed = [this](const CallReply& reply) -> std::optional<bool> {
        if (!answered(reply))
            return std::nullopt;
        m_monitoring.exibirLog(QStringLiteral("Entrega não encontrada"), LogColour::Highlight);
        return true;
    };
    call.failurePrefix = QStringLiteral("Atenção! Falha no Localiza Entrega - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Localiza Entrega Pendente");
    return softly(call);
}

bool InvoicedTripRun::enviarEntrega(const QString& tripId, const Delivery& delivery)
{
    const json body = {
        {"sequencia", std::to_string(delivery.sequencia)},
        {"quantidadeEstimadaNotasFiscais", "1"},
        {"latitude", str(delivery.latitude)},
        {"longitude", str(delivery.longitude)},
        {"dataEstimadaInicioEntrega", nullptr},
        {"dataEstimadaFimEntrega", nullptr},
        {"pesoBruto", point(delivery.pesoBruto)},
        {"pesoLiquido", point(delivery.pesoLiquido)},
        {"cubagem", 0},
        {"tipoCliente", str(delivery.tipoCliente)},
        {"cidade", str(delivery.cidade)},
        {"bairro", str(delivery.bairro)},
        {"pontoReferenciaId", str(delivery.pontoReferenciaId)},
        {"agendamentoDataHora", nullptr},
    };
    MonitoringCall call;
    call.resource = QStringLiteral("enviarEntregas");
    call.placeholders = {{QStringLiteral(":id_viagem_monitoramento"), tripId}};
    call.body = QByteArray::fromStdString(body.dump());
    call.succeeded = ravexWithId();
    call.onSuccess = [this, order = delivery.sequencialPedido](const CallReply& reply) {
        m_queries.storeDelivery(order, reply.id(QStringLiteral("data")));
    };
    call.successText = QStringLiteral("Entrega enviada com sucesso");
    call.situation = QStringLiteral("Confirmação de Envio de Entrega Concluído");
    call.key = keyText(delivery.sequencialPedido);
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio de Entrega - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Envio de Entrega Pendente");
    // A refused delivery leaves refused() set: the others are still looked up, and skipped.
    refuseOnRule(call, true);
    return softly(call);
}

// The invoice's new id; a refusal or failure aborts the operation.
QString InvoicedTripRun::enviarNotaFiscal(const Invoice& invoice)
{
    json body = {
        {"sequencia", "1"},
        {"numero", str(invoice.numero)},
        {"serie", str(invoice.serie)},
        {"tipoOperacao", "E"},
        {"estimativaInicio", nullptr},
        {"estimativaFim", nullptr},
        {"pesoBruto", point(invoice.pesoBruto)},
        {"pesoLiquido", point(invoice.pesoLiquido)},
        {"cubagem", 0},
        {"valor", point(invoice.valor)},
        {"quantidadeCaixas", point(invoice.quantidadeCaixas)},
        {"observacoes", nullptr},
        {"numeroOrdem", nullptr},
        {"ordemEspecial", false},
    };
    // Without a CTe the three keys are left out altogether, not sent as null. ordered_json
    // appends, so adding the remaining fields below keeps the CTe keys ahead of remetenteId.
    if (invoice.temCte) {
        body["numeroCte"] = str(invoice.numeroCte);
        body["dataEmissaoCte"] = ravexDate(invoice.dataEmissaoCte);
        body["valorCte"] = point(invoice.valorCte);
    }
    body["remetenteId"] = str(invoice.remetenteId);
    body["quantidadeEstimadaItens"] = point(invoice.quantidadeEstimadaItens);
    body["gerenteId"] = 0;
    body["supervisorId"] = 0;
    body["vendedorId"] = 0;
    body["numeroPedido"] = str(invoice.numeroPedido);

    QString newId;
    MonitoringCall call;
    call.resource = QStringLiteral("enviarNotasFiscais");
    // numeroPedido fills the delivery's part of the URL and so must not be empty; envia() checks
    // that before it calls this method.
    call.placeholders = {{QStringLiteral(":id_viagem_monitoramento"), invoice.idViagemMonitoramento},
                         {QStringLiteral(":id_entrega_monitoramento"), invoice.numeroPedido}};
    call.body = QByteArray::fromStdString(body.dump());
    call.succeeded = ravexWithId();
    // newId is captured by reference, so the callback may run only while this function is active.
    // Running the call before the return keeps to that; keeping the call for later would not.
    call.onSuccess = [this, &newId, id = invoice.idNotaFiscal](const CallReply& reply) {
        newId = reply.id(QStringLiteral("data"));
        m_queries.storeInvoice(id, newId);
    };
    call.successText = QStringLiteral("Nota Fiscal enviada com sucesso");
    call.situation = QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído");
    call.key = QString::number(invoice.idNotaFiscal);
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio de Nota Fiscal - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Envio de Nota Fiscal Pendente");
    // Made without softly(), so an abort passes through envia() as well. That is why the caller
    // uses the returned id without testing it.
    m_monitoring.call(call);
    return newId;
}

// Every item of the invoice that has no Ravex id; a refused item stops them (and the invoice phase).
bool InvoicedTripRun::enviarItens(const QString& tripId, const Invoice& invoice, const QString& invoiceId)
{
    // An invoice without items answers true. Each id is stored before the next item is sent: if
    // the second of three items is refused, the next press logs the first as integrated and begins
    // with the second.
    for (const InvoiceItem& item : m_queries.Q_ItensNotasFiscais(invoice.idNotaFiscal)) {
        const QString itemKey = QString::number(item.idItemNota);
        if (!item.idIntegracaoMonitoramento.isEmpty()) {
            m_monitoring.exibirLog(QStringLiteral("Item Nota Fiscal: ") + itemKey + QStringLiteral(" já está integrado com Ravex"),
                                   LogColour::Highlight);
            continue;
        }
        m_monitoring.exibirLog(QStringLiteral("Item Nota Fiscal: ") + itemKey, LogColour::Black);
        const json body = {
            {"sequencia", std::to_string(item.sequencia)},
            {"referenciaItem", str(item.referenciaItem)},
            {"descricaoItem", str(item.descricaoItem)},
            {"unidade", str(item.unidade)},
            {"valorUnitario", point(item.valorUnitario)},
            {"quantidade", point(item.quantidade)},
            {"pesoBruto", point(item.pesoBruto)},
            {"pesoLiquido", point(item.pesoLiquido)},
            {"prioridade", std::to_string(item.sequencia)},
            {"validoAte", nullptr},
            {"dataFabricacao", nullptr},
            {"produtoId", str(item.produtoId)},
        };
        MonitoringCall call;
        call.resource = QStringLiteral("enviarItensNotasFiscais");
        call.placeholders = {{QStringLiteral(":id_viagem_monitoramento"), tripId},
                             {QStringLiteral(":id_entrega_monitoramento"), invoice.numeroPedido},
                             {QStringLiteral(":id_integracao_monitoramento_nota"), invoiceId}};
        call.body = QByteArray::fromStdString(body.dump());
        call.succeeded = ravexWithId();
        call.onSuccess = [this, id = item.idItemNota](const CallReply& reply) {
            m_queries.storeItem(id, reply.id(QStringLiteral("data")));
        };
        call.successText = QStringLiteral("Itens da Nota Fiscal enviados com sucesso...");
        call.situation = QStringLiteral("Envio Itens da Nota Fiscal Concluído");
        call.key = itemKey;
        call.failurePrefix = QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ");
        call.failureSuffix = kVerique;
        call.pendingIdentifier = QStringLiteral("Envio Itens da Nota Fiscal Pendente");
        // A refusal by Ravex writes its row and answers false. A failure such as a lost connection
        // is not caught by softly() here and aborts the operation instead.
        refuseOnRule(call);
        if (!m_monitoring.call(call).completed)
            return false;
    }
    return true;
}

bool InvoicedTripRun::envia()
{
    // Checked before authentication, so a manifest that cannot go as an invoiced trip is refused
    // without any call.
    std::optional<InvoicedTrip> trip = m_queries.Q_ViagemFaturada();
    if (!trip) {
        m_monitoring.refuse(QStringLiteral("Validação Romaneio Ravex"), m_romaneio,
                            QStringLiteral("Atenção, romaneio %1 não pode ser enviado como viagem faturada: é transbordo, está "
                                           "cancelado, possui nota devolvida ou não possui nota fiscal autorizada").arg(m_romaneio)
                                + withReason(m_queries.refusalReason()));
        return false;
    }
    if (!m_authenticate())
        return false;
    if (!localizarViagem(*trip))
        return false;
    // The lookup may just have stored an id, so the row is read again: in the old copy
    // idMonitoramento would still be "0" and the trip would be sent a second time. A row that no
    // longer qualifies ends the run here.
    trip = m_queries.Q_ViagemFaturada();
    if (!trip)
        return false;
    if (trip->idMonitoramento == QLatin1String("0")) {
        if (!enviarViagem(*trip))
            return false;
    } else {
        m_monitoring.exibirLog(QStringLiteral("Viagem já está integrada com Ravex"), LogColour::Highlight);
    }
    // The flag is tested as well as the return values, because a step can set refused() and still
    // answer true.
    if (m_monitoring.refused())
        return false;

    // Read only now, when the trip's id has been stored, be it by an earlier run, by the lookup or
    // by the sending just done.
    const QString tripId = m_queries.tripId();
    for (const Delivery& delivery : m_queries.Q_Entregas()) {
        const QString order = keyText(delivery.sequencialPedido);
        m_monitoring.exibirLog(QStringLiteral("Localizando Entrega: ") + order, LogColour::Black);
        if (!localizarEntrega(tripId, delivery))
            return false;
        m_monitoring.exibirLog(QStringLiteral("Enviando Entrega"), LogColour::Black);
        if (!delivery.idEntregaMonitoramento.isEmpty()) {
            m_monitoring.exibirLog(delivery.sequencialPedido == 0
                                       ? QStringLiteral("Entrega já está integrada com Ravex")
                                       : QStringLiteral("Entrega do pedido: ") + order + QStringLiteral(" já está integrada com Ravex"),
                                   LogColour::Highlight);
            continue;
        }
        // If the second of three new deliveries is refused, the third is still looked up but not
        // sent, and the test after the loop holds back the invoices.
        if (m_monitoring.refused())
            continue;
        m_monitoring.exibirLog(QStringLiteral("Entrega do pedido: ") + order, LogColour::Black);
        if (!enviarEntrega(tripId, delivery))
            return false;
    }
    if (m_monitoring.refused())
        return false;

    m_monitoring.exibirLog(QStringLiteral("Enviando Notas Fiscais"), LogColour::Black);
    // Queried after the deliveries, so the rows can reflect the delivery ids just stored. The list
    // is read once: an id stored during the loop does not appear in the rows already in hand.
    for (const Invoice& invoice : m_queries.Q_NotasFiscais()) {
        const QString document = QStringLiteral("Nota Fiscal Documento: ") + invoice.numero + QStringLiteral(" Série: ") + invoice.serie;
        if (!invoice.idMonitoramentoNota.isEmpty()) {
            m_monitoring.exibirLog(document + QStringLiteral(" já está integrada com Ravex"), LogColour::Highlight);
            m_monitoring.exibirLog(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), LogColour::Black);
            // An invoice's id is stored before its items go out, so a run that stopped in between
            // leaves an integrated invoice with items still to send. This sends just those.
            if (!enviarItens(tripId, invoice, invoice.idMonitoramentoNota))
                return false;
            continue;
        }
        m_monitoring.exibirLog(document, LogColour::Black);
        if (invoice.numeroPedido.isEmpty()) {
            // Its order's delivery is not at Ravex: the invoice has nowhere to go.
            m_monitoring.refuse(QStringLiteral("enviarNotasFiscais"), QStringLiteral("Entrega Pendente"),
                                QStringLiteral("Atenção, a entrega do pedido da nota fiscal %1 não está integrada com Ravex")
                                    .arg(invoice.numero));
            return false;
        }
        const QString invoiceId = enviarNotaFiscal(invoice);
        m_monitoring.exibirLog(QStringLiteral("Enviando Itens da Nota Fiscal"), LogColour::Black);
        // The row in hand still has an empty idMonitoramentoNota, so the id just received is
        // passed on for the items' URLs.
        if (!enviarItens(tripId, invoice, invoiceId))
            return false;
    }
    m_monitoring.exibirLog(QStringLiteral("Notas Fiscais Concluídas"), LogColour::Green);
    return true;
}

bool InvoicedTripRun::cancela()
{
    // Without a trip id there is no URL to build for the cancel, so the operation is refused
    // before authentication.
    const QString tripId = m_queries.tripId();
    if (tripId.isEmpty()) {
        m_monitoring.refuse(QStringLiteral("cancelarViagemFaturada"), m_romaneio,
                            QStringLiteral("Atenção, romaneio %1 não possui viagem faturada integrada com Ravex").arg(m_romaneio));
        return false;
    }
    if (!m_authenticate())
        return false;
    MonitoringCall call;
    call.resource = QStringLiteral("cancelarViagemFaturada");
    call.progressText = QStringLiteral("Cancelando Viagem Faturada");
    call.method = "PUT";
    call.placeholders = {{QStringLiteral(":id_viagem_monitoramento"), tripId}};
    // The nested braces make an object, {"motivoId":20020}, with the value as a JSON number and
    // not as text.
    call.body = QByteArray::fromStdString(json{{"motivoId", 20020}}.dump());
    call.succeeded = success::ravex();
    // Clearing waits for Ravex's success. Done earlier, a failed cancel would leave a trip at
    // Ravex whose id the manifest no longer knows.
    call.onSuccess = [this](const CallReply&) { m_queries.clearIds(); };
    call.successText = QStringLiteral("Viagem Faturada cancelada com sucesso");
    call.situation = QStringLiteral("Cancelamento Viagem Faturada Concluído");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - ");
    call.failureSuffix = kVerique;
    call.pendingIdentifier = QStringLiteral("Envio de Viagem Faturada Pendente");
    // A JSON answer that is no success: Ravex refused; the ids stay.
    refuseOnRule(call);
    // Made without softly(): a refusal answers false through refuseOnRule(), while a lost
    // connection aborts.
    return m_monitoring.call(call).completed;
}

} // namespace

// The run lives only as long as this call, which keeps the references it holds valid. Actions
// other than Envia and Cancela authenticate and do nothing more, and the result of that is the
// answer.
bool operateInvoicedTrip(MonitoringSession& monitoring, TripAction action, qint64 company, qint64 romaneio,
                         const std::function<bool()>& authenticate)
{
    InvoicedTripRun run(monitoring, company, romaneio, authenticate);
    switch (action) {
    case TripAction::Envia: return run.envia();
    case TripAction::Cancela: return run.cancela();
    default: return authenticate();
    }
}

} // namespace monitoring::ravex
