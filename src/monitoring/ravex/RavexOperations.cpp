#include "monitoring/ravex/RavexRegistration.h"

#include "db/Query.h"
#include "db/Sequences.h"
#include "monitoring/CallLog.h"
#include "monitoring/MonitoringSession.h"

#include <QHash>

#include <functional>

namespace monitoring::ravex {

namespace {

// The order is in the order-integration register as sent ('E'), as a dispatched order would be.
void registerIntegratedOrder(db::Session& session, qint64 sequencialPedido)
{
    db::Query existing(session, QStringLiteral("SELECT id_pedido_integracao, situacao_integracao\n"
                                               "  FROM norva_ven.pedido_integracao\n"
                                               " WHERE sequencial_pedido = :sequencial_pedido"));
    existing.bind(QStringLiteral("sequencial_pedido"), sequencialPedido);
    // The new row's id travels with the lookup; an order registered before leaves it unused.
    SequenceDraw newId(session, QStringLiteral("norva_ven.sq_pedido_integracao"));
    SequenceDraw::openWith(existing, {&newId});
    if (!existing.isEmpty()) {
        if (existing.value(0, QStringLiteral("situacao_integracao")).toString() == QLatin1String("E"))
            return;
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
    insert.bind(QStringLiteral("sequencial_pedido"), sequencialPedido);
    insert.execute();
}

// A host table that keeps a Ravex id, and its key column.
struct RavexRecord {
    const char* table;
    const char* key;
};
constexpr RavexRecord kTipoCliente{"norva_fin.tipo_cliente", "sequencial_tipo_cliente"};
constexpr RavexRecord kCliente{"norva_fin.cliente", "codigo_cliente"};
constexpr RavexRecord kProduto{"norva_ven.produto", "sequencial_produto"};
constexpr RavexRecord kPedido{"norva_ven.pedido", "sequencial_pedido"};
constexpr RavexRecord kItemPedido{"norva_ven.item_pedido", "sequencial_item_pedido"};
constexpr RavexRecord kTipoFrota{"norva_fro.tipo_frota", "codigo_tipo"};
constexpr RavexRecord kEquipamento{"norva_fro.equipamento", "codigo_equipamento"};

// The record's Ravex id as it stands now, read under its row lock: a session that is storing one is
// waited for. The lock ends with the statement unless a transaction is open.
QString storedRavexId(db::Session& session, const RavexRecord& record, qint64 key)
{
    db::Query query(session, QStringLiteral("SELECT COALESCE(TRIM(id_integracao_ravex), '') FROM %1\n"
                                            " WHERE %2 = :chave\n"
                                            "   FOR UPDATE")
                                 .arg(QLatin1String(record.table), QLatin1String(record.key)));
    query.bind(QStringLiteral("chave"), key);
    query.open();
    return query.isEmpty() ? QString() : query.value(0, 0).toString();
}

// The call also keeps the id it stores in `target`, exactly as it is stored.
MonitoringCall keepingId(MonitoringCall call, const QString& idField, QString& target)
{
    call.onSuccess = [then = std::move(call.onSuccess), idField, &target](const CallReply& reply) {
        if (then)
            then(reply);
        target = reply.id(idField);
    };
    return call;
}

// A vehicle whose carrier Ravex does not know cannot go: said in red and kept in the call log, where
// the console shows what is still to be resolved.
void reportUnknownCarrier(MonitoringSession& monitoring, const VehicleToRegister& vehicle, const QString& document,
                          const CallReply& reply)
{
    const QString resource = QStringLiteral("localizarTransportadora");
    const QString pending = QStringLiteral("Consulta de Transportadora Pendente");
    monitoring.keepFailure({false, reply.status, resource, QStringLiteral("{}"), reply.text, pending, {}});
    monitoring.setRefused(true);
    monitoring.exibirLog(QStringLiteral("Atenção! Transportadora %1 não localizada na Ravex, o veículo %2 não foi enviado, "
                                        "verifique no console de integração")
                             .arg(document, vehicle.placa),
                         LogColour::Red);
    GravaLogIntegracao(monitoring.database(), {resource, OperationKind::Consulta, pending, reply.text, QStringLiteral("{}"),
                                               QString::number(vehicle.codigoProprietario), reply.status, monitoring.apiId(), true});
}

// Sends the record unless another session stored its Ravex id since this run read it; `id` ends as
// the record's id either way.
void sendUnlessStored(MonitoringSession& monitoring, const RavexRecord& record, qint64 key, QString& id,
                      const std::function<MonitoringCall()>& call)
{
    id = storedRavexId(monitoring.database(), record, key);
    if (id.isEmpty())
        monitoring.call(keepingId(call(), QStringLiteral("data"), id));
}

} // namespace

bool OperacaoEnviaPedido(MonitoringSession& monitoring, qint64 company, qint64 sequencialPedido, const QString& idEmpresaRavex)
{
    db::Session& session = monitoring.database();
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
        sendUnlessStored(monitoring, kTipoCliente, order.sequencialTipoCliente, order.grupoReferenciaId,
                         [&] { return enviarGrupoReferencia(order); });
    if (order.pontoReferenciaId.isEmpty())
        sendUnlessStored(monitoring, kCliente, order.codigoCliente, order.pontoReferenciaId, [&] { return enviarPontoReferencia(order); });

    QList<ItemToRegister>& items = read->items;
    // An item list may name a product twice; it goes once.
    QHash<qint64, QString> productsSent;
    for (const ItemToRegister& item : std::as_const(items)) {
        if (!item.prodIntegracaoRavex.isEmpty() || productsSent.contains(item.sequencialProduto))
            continue;
        sendUnlessStored(monitoring, kProduto, item.sequencialProduto, productsSent[item.sequencialProduto],
                         [&] { return enviarProdutos(item); });
    }
    for (ItemToRegister& item : items) {
        if (const auto sent = productsSent.constFind(item.sequencialProduto); sent != productsSent.cend())
            item.prodIntegracaoRavex = *sent;
    }

    if (order.pedIntegracaoRavex.isEmpty())
        sendUnlessStored(monitoring, kPedido, order.sequencialPedido, order.pedIntegracaoRavex,
                         [&] { return enviarPedido(order, idEmpresaRavex); });
    for (ItemToRegister& item : items) {
        if (item.itemIntegracaoRavex.isEmpty())
            sendUnlessStored(monitoring, kItemPedido, item.sequencialItemPedido, item.itemIntegracaoRavex,
                             [&] { return enviarItensPedido(item, order.pedIntegracaoRavex); });
    }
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
    if (vehicle->codigoTipo == 0) {
        monitoring.refuse(QStringLiteral("enviarTipoVeiculo"), QStringLiteral("Tipo de frota não informado"),
                          QStringLiteral("Atenção, veículo %1 sem tipo de frota informado.").arg(codigoEquipamento));
        return false;
    }
    if (vehicle->tipoVeiculoId.isEmpty())
        sendUnlessStored(monitoring, kTipoFrota, vehicle->codigoTipo, vehicle->tipoVeiculoId, [&] { return enviarTipoVeiculo(*vehicle); });

    bool found = false;
    CallReply notFound;
    if (!vehicle->cnpjCpf.isEmpty())
        monitoring.call(localizarTransportadora(*vehicle, found, notFound));
    // Read again: the fleet type's and the carrier's ids are the ones just stored.
    const QString owner = vehicle->cnpjCpf;
    vehicle = Q_Veiculo(session, codigoEquipamento);
    const bool unknownCarrier = !owner.isEmpty() && !found;
    if (unknownCarrier && vehicle->transportadorId.isEmpty() && vehicle->equipamentoId.isEmpty()) {
        reportUnknownCarrier(monitoring, *vehicle, owner, notFound);
        return false;
    }
    // The owner's Ravex id from before, or the vehicle already at Ravex: nothing is held back.
    if (unknownCarrier)
        monitoring.exibirLog(QStringLiteral("Transportadora não localizada"), LogColour::Highlight);
    if (!vehicle->equipamentoId.isEmpty())
        return true;
    sendUnlessStored(monitoring, kEquipamento, vehicle->codigoEquipamento, vehicle->equipamentoId, [&] { return enviarVeiculo(*vehicle); });
    return true;
}

} // namespace monitoring::ravex
