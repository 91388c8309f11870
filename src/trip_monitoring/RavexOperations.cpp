/*
 * Registers orders and vehicles with the monitoring service, sending only what has no id there
 * yet. Each operation reads its records, makes the missing calls in order of dependence and relies
 * on the ids those calls bring back. The order operation keeps new ids in the records it has in
 * memory, whereas the vehicle operation reads its record again. Records that already carry an id
 * are skipped, so an operation can be repeated after stopping halfway.
 */
#include "trip_monitoring/RavexRegistration.h"

#include "db/Query.h"
#include "db/Sequences.h"
#include "trip_monitoring/CallLog.h"
#include "trip_monitoring/MonitoringSession.h"

#include <QHash>

namespace trip_monitoring::ravex {

namespace {

// The order is in the order-integration register as sent ('E'), as a dispatched order would be.
void registerIntegratedOrder(db::Session& session, double sequencialPedido)
{
    db::Query existing(session, QStringLiteral("SELECT id_pedido_integracao, situacao_integracao\n"
                                               "  FROM norva_ven.pedido_integracao\n"
                                               " WHERE sequencial_pedido = :sequencial_pedido"));
    existing.bind(QStringLiteral("sequencial_pedido"), qint64(sequencialPedido));
    // The new row's id travels with the lookup; an order registered before leaves it unused.
    SequenceDraw newId(session, QStringLiteral("norva_ven.sq_pedido_integracao"));
    SequenceDraw::openWith(existing, {&newId});
    if (!existing.isEmpty()) {
        // An order already marked as sent needs no write.
        if (existing.value(0, QStringLiteral("situacao_integracao")).toString() == QLatin1String("E"))
            return;
        // A row in another situation is changed and not duplicated, so the order keeps the row and
        // id it had.
        db::Query update(session, QStringLiteral("UPDATE norva_ven.pedido_integracao SET situacao_integracao = 'E'\n"
                                                 " WHERE id_pedido_integracao = :id_pedido_integracao"));
        update.bind(QStringLiteral("id_pedido_integracao"), existing.value(0, QStringLiteral("id_pedido_integracao")).toInt());
        update.execute();
        return;
    }
    db::Query insert(session, QStringLiteral(
        "INSERT INTO norva_ven.pedido_integracao\n"
        "       (id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)\n"
        "VALUES (:id_pedido_integracao, :sequencial_pedido, 'F', 'E', 'API')"));
    insert.bind(QStringLiteral("id_pedido_integracao"), newId.values().value(0));
    insert.bind(QStringLiteral("sequencial_pedido"), qint64(sequencialPedido));
    insert.execute();
}

// The call also keeps the id it stores in `target`, exactly as it is stored.
MonitoringCall keepingId(MonitoringCall call, const QString& idField, QString& target)
{
    // The call's own success step is wrapped, not replaced, and runs before the id is kept. The
    // target is held by reference, so it must stay alive and in place until the call is over.
    call.onSuccess = [then = std::move(call.onSuccess), idField, &target](const CallReply& reply) {
        if (then)
            then(reply);
        target = reply.id(idField);
    };
    return call;
}

} // namespace

bool OperacaoEnviaPedido(MonitoringSession& monitoring, qint64 company, double sequencialPedido, const QString& idEmpresaRavex)
{
    db::Session& session = monitoring.database();
    // The order and its items come from a single read; when there is no such order, the operation
    // is refused before any call.
    std::optional<OrderWithItems> read = Q_PedidoComItens(session, company, sequencialPedido);
    if (!read) {
        monitoring.refuse(QStringLiteral("enviarPedido"), QStringLiteral("Pedido não encontrado"),
                          QStringLiteral("Atenção, pedido %1 não encontrado na empresa %2.").arg(keyText(sequencialPedido)).arg(company));
        return false;
    }
    // The records are read once; each id this run stores is also kept on them, which is what reading
    // them again would give.
    OrderToRegister& order = read->order;
    // A customer without a type has no reference group to send.
    if (order.grupoReferenciaId.isEmpty() && order.sequencialTipoCliente != 0)
        monitoring.call(keepingId(enviarGrupoReferencia(order), QStringLiteral("data"), order.grupoReferenciaId));
    // The order passed here already holds the group id if the call above has just obtained one, so
    // the reference point must come after the group.
    if (order.pontoReferenciaId.isEmpty())
        monitoring.call(keepingId(enviarPontoReferencia(order), QStringLiteral("data"), order.pontoReferenciaId));

    QList<ItemToRegister>& items = read->items;
    // An item list may name a product twice; it goes once.
    QHash<qint64, QString> productsSent;
    for (const ItemToRegister& item : std::as_const(items)) {
        // Skips a product that has an id or was already sent in this run. For items of products 7,
        // 7 and 9 without ids, two calls are made, one for 7 and one for 9.
        if (!item.prodIntegracaoRavex.isEmpty() || productsSent.contains(item.sequencialProduto))
            continue;
        // This inserts an empty entry and refers to it. Another insertion may move the hash's
        // entries, so the id has to be filled in before the next turn of the loop.
        QString& id = productsSent[item.sequencialProduto];
        monitoring.call(keepingId(enviarProdutos(item), QStringLiteral("data"), id));
    }
    // Gives the new id to every item of a product, including the repeated ones that made no call.
    for (ItemToRegister& item : items) {
        if (const auto sent = productsSent.constFind(item.sequencialProduto); sent != productsSent.cend())
            item.prodIntegracaoRavex = *sent;
    }

    if (order.pedIntegracaoRavex.isEmpty())
        monitoring.call(keepingId(enviarPedido(order, idEmpresaRavex), QStringLiteral("data"), order.pedIntegracaoRavex));
    // Items go last because each is sent with the order's id, which may have been obtained just
    // above.
    for (const ItemToRegister& item : std::as_const(items)) {
        if (item.itemIntegracaoRavex.isEmpty())
            monitoring.call(enviarItensPedido(item, order.pedIntegracaoRavex));
    }
    // The register is written after the calls, so an operation interrupted by an exception does
    // not leave the order marked as sent.
    registerIntegratedOrder(session, sequencialPedido);
    monitoring.exibirLog(QStringLiteral("Pedido integrado com sucesso..."), LogColour::Green);
    return true;
}

bool OperacaoEnviaCarga(MonitoringSession& monitoring, qint64 codigoEquipamento)
{
    db::Session& session = monitoring.database();
    std::optional<VehicleToRegister> vehicle = Q_Veiculo(session, codigoEquipamento);
    if (!vehicle) {
        monitoring.refuse(QStringLiteral("enviarVeiculo"), QStringLiteral("Veículo não encontrado"),
                          QStringLiteral("Atenção, veículo %1 não encontrado.").arg(codigoEquipamento));
        return false;
    }
    // A fleet type is required: code 0 means none, and the vehicle is refused before any call is
    // made.
    if (vehicle->codigoTipo == 0) {
        monitoring.refuse(QStringLiteral("enviarTipoVeiculo"), QStringLiteral("Tipo de frota não informado"),
                          QStringLiteral("Atenção, veículo %1 sem tipo de frota informado.").arg(codigoEquipamento));
        return false;
    }
    if (vehicle->tipoVeiculoId.isEmpty())
        monitoring.call(enviarTipoVeiculo(*vehicle));

    bool found = false;
    // The carrier is searched by its tax number, so without one there is no search. The call
    // reports through found, which is meaningful only after it returns.
    if (!vehicle->cnpjCpf.isEmpty()) {
        monitoring.call(localizarTransportadora(*vehicle, found));
        if (!found)
            monitoring.exibirLog(QStringLiteral("Transportadora não localizada"), LogColour::Highlight);
    }
    // Read again: the fleet type's and the carrier's ids are the ones just stored.
    vehicle = Q_Veiculo(session, codigoEquipamento);
    // A vehicle that already has an id is done, even though its type and carrier were looked after
    // first.
    if (!vehicle->equipamentoId.isEmpty())
        return true;
    // A vehicle is not sent without its carrier's id. The message is logged here only when there
    // was no tax number, because a search without result has logged it above.
    if (vehicle->transportadorId.isEmpty()) {
        if (vehicle->cnpjCpf.isEmpty())
            monitoring.exibirLog(QStringLiteral("Transportadora não localizada"), LogColour::Highlight);
        return false;
    }
    monitoring.call(enviarVeiculo(*vehicle));
    return true;
}

} // namespace trip_monitoring::ravex
