/*
 * Reads from the database what a Ravex registration needs and copies it into plain records. Each
 * read builds a query, binds its keys and opens it; an empty result becomes std::nullopt, so a
 * caller can tell a missing order or vehicle from one with blank fields. An order and its items
 * are two queries opened in one go, while a vehicle arrives with its fleet type and owner in a
 * single row. Nothing is written or cached here, so a caller that has just stored a Ravex id
 * either reads again or keeps the id on its own record.
 */
#include "monitoring/ravex/RavexRegistration.h"

#include "db/Query.h"

#include <memory>

namespace monitoring::ravex {

namespace {

// The weight of one item in kilograms: shipped items by their shipped weight (boarding mode 'b'
// excepted), unit items by quantity times the average weight, items sold by weight by their quantity.
const QString kItemWeight = QStringLiteral(
    "CASE WHEN it.expedido = 1 AND LOWER(COALESCE(it.modo_embarque, ' ')) <> 'b'\n"
    "          THEN COALESCE(NULLIF(it.quantidade_peso, 0), it.quantidade, 0)\n"
    "     WHEN LOWER(it.tipo_unidade_medida) = 'u'\n"
    "          THEN COALESCE(it.quantidade, 1) * COALESCE(NULLIF(it.peso_medio_estoque, 0), pr.peso_liquido, 0)\n"
    "     ELSE COALESCE(it.quantidade, 0) END");

// Q_Pedido: the customer is the delivery customer when the order names one; the address is the
// delivery place's when the order has one.
std::unique_ptr<db::Query> pedidoQuery(db::Session& session, qint64 company, qint64 sequencialPedido)
{
    // Gives no row when the order is not found under this company or its customer row is missing.
    // The address columns all test the same delivery place key, so street, number, district and
    // postcode come from one source and never mix. The number is joined on unless it is blank:
    // 'Rua A' and '120' give 'Rua A, 120', a blank number leaves 'Rua A'. The total weight is 0
    // for an order without items; an unshipped unit item with quantity 10, average weight 0 and
    // net weight 2.5 adds 25.
    auto query = std::make_unique<db::Query>(session, QStringLiteral(
        "SELECT p.sequencial_pedido, p.data_entrega, p.data_emissao, p.valor, p.observacao,\n"
        "       c.codigo_cliente, c.cgc, c.inscricao_estadual, c.razao_social,\n"
        "       SUBSTR(norva.so_numero(pkg_entidade.telefone_entidade(c.id_entidade, NULL)), 1, 20) telefone,\n"
        "       c.e_mail, c.contato,\n"
        "       COALESCE(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.endereco ELSE le.endereco END, '')\n"
        "         || CASE WHEN NULLIF(TRIM(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.numero ELSE le.numero END), '') IS NULL\n"
        "                 THEN '' ELSE ', ' || CASE WHEN le.sequencial_local_entrega IS NULL THEN c.numero ELSE le.numero END END endereco,\n"
        "       COALESCE(NULLIF(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END, ''), ' ') bairro,\n"
        "       SUBSTR(norva.so_numero(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cep ELSE le.cep END), 1, 10) cep,\n"
        "       c.sequencial_tipo_cliente, tc.descricao descricao_tipo_cliente,\n"
        "       tc.id_integracao_ravex grupo_referencia_id, c.id_integracao_ravex ponto_referencia_id,\n"
        "       p.id_integracao_ravex ped_integracao_ravex,\n"
        "       (SELECT ROUND(COALESCE(SUM(") + kItemWeight + QStringLiteral("), 0), 2)\n"
        "          FROM norva_ven.item_pedido it\n"
        "          JOIN norva_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto\n"
        "         WHERE it.sequencial_pedido = p.sequencial_pedido) peso_total\n"
        "  FROM norva_ven.pedido p\n"
        "  JOIN norva_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)\n"
        "  LEFT JOIN norva_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente\n"
        "  LEFT JOIN norva_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega\n"
        " WHERE p.codigo_empresa = :codigo_empresa\n"
        "   AND p.sequencial_pedido = :sequencial_pedido"));
    query->bind(QStringLiteral("codigo_empresa"), company);
    query->bind(QStringLiteral("sequencial_pedido"), sequencialPedido);
    return query;
}

// Copies row 0, so the query must be open and not empty; Q_PedidoComItens checks that first. The
// names looked up are the column aliases of pedidoQuery, so renaming one there means renaming it
// here.
OrderToRegister orderFrom(const db::Query& query)
{
    const auto value = [&](const char* name) { return query.value(0, QString::fromLatin1(name)); };
    const auto text = [&](const char* name) { return value(name).toString().trimmed(); };
    OrderToRegister order;
    order.sequencialPedido = value("sequencial_pedido").toInt();
    order.dataEntrega = value("data_entrega").toDateTime();
    order.dataEmissao = value("data_emissao").toDateTime();
    order.valor = value("valor").toDouble();
    order.observacao = value("observacao").toString();
    order.codigoCliente = value("codigo_cliente").toInt();
    order.cgc = text("cgc");
    order.inscricaoEstadual = text("inscricao_estadual");
    order.razaoSocial = text("razao_social");
    order.telefone = text("telefone");
    order.eMail = text("e_mail");
    order.contato = text("contato");
    order.endereco = value("endereco").toString();
    // Left untrimmed: the query turns a missing district into a single space, which trimming would
    // reduce to an empty string.
    order.bairro = value("bairro").toString();
    order.cep = text("cep");
    // A null type reads as 0, the value on which OperacaoEnviaPedido skips the reference group.
    order.sequencialTipoCliente = value("sequencial_tipo_cliente").toInt();
    order.descricaoTipoCliente = text("descricao_tipo_cliente");
    // The three Ravex ids are trimmed so that a column holding just spaces counts as empty, which
    // the caller takes as "not sent yet". storedRavexId trims in the same way, so both reads
    // agree.
    order.grupoReferenciaId = text("grupo_referencia_id");
    order.pontoReferenciaId = text("ponto_referencia_id");
    order.pedIntegracaoRavex = text("ped_integracao_ravex");
    order.pesoTotal = value("peso_total").toDouble();
    return order;
}

// Q_ItemPedido: one row per item of the order.
std::unique_ptr<db::Query> itemPedidoQuery(db::Session& session, qint64 company, qint64 sequencialPedido)
{
    // Both joins are inner, so an item whose product row is missing does not appear. Item and
    // product each have an id_integracao_ravex column, and the aliases keep the two apart. The
    // sort by item key also fixes the sequence in which OperacaoEnviaPedido sends products and
    // items.
    auto query = std::make_unique<db::Query>(session, QStringLiteral(
        "SELECT it.sequencial_item_pedido, it.quantidade, it.valor_unitario,\n"
        "       it.id_integracao_ravex item_integracao_ravex,\n"
        "       pr.sequencial_produto, pr.codigo_produto, pr.descricao, pr.unidade_medida_indea,\n"
        "       pr.peso_bruto, pr.peso_liquido, pr.id_integracao_ravex prod_integracao_ravex\n"
        "  FROM norva_ven.item_pedido it\n"
        "  JOIN norva_ven.pedido p ON p.sequencial_pedido = it.sequencial_pedido\n"
        "  JOIN norva_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto\n"
        " WHERE p.codigo_empresa = :codigo_empresa\n"
        "   AND p.sequencial_pedido = :sequencial_pedido\n"
        " ORDER BY it.sequencial_item_pedido"));
    query->bind(QStringLiteral("codigo_empresa"), company);
    query->bind(QStringLiteral("sequencial_pedido"), sequencialPedido);
    query->setOrdered();
    return query;
}

// An order without items gives an empty list, which is not an error.
QList<ItemToRegister> itemsFrom(const db::Query& query)
{
    QList<ItemToRegister> items;
    for (int row = 0; row < query.rowCount(); ++row) {
        // Built anew in each pass because it reads the current row; the columns are found by the
        // aliases of itemPedidoQuery.
        const auto value = [&](const char* name) { return query.value(row, QString::fromLatin1(name)); };
        ItemToRegister item;
        item.sequencialItemPedido = value("sequencial_item_pedido").toInt();
        item.quantidade = value("quantidade").toDouble();
        item.valorUnitario = value("valor_unitario").toDouble();
        item.itemIntegracaoRavex = value("item_integracao_ravex").toString().trimmed();
        item.sequencialProduto = value("sequencial_produto").toInt();
        item.codigoProduto = value("codigo_produto").toString().trimmed();
        item.descricao = value("descricao").toString();
        item.unidadeMedidaIndea = value("unidade_medida_indea").toString().trimmed();
        item.pesoBruto = value("peso_bruto").toDouble();
        item.pesoLiquido = value("peso_liquido").toDouble();
        // This id belongs to the product, so two items of the same product carry the same value.
        // When it is empty, the caller sends the product once and copies the new id to all of that
        // product's items.
        item.prodIntegracaoRavex = value("prod_integracao_ravex").toString().trimmed();
        items.append(item);
    }
    return items;
}

} // namespace

// The result is empty when there is no such order for the company; an order that exists but has no
// items still comes back, with an empty list.
std::optional<OrderWithItems> Q_PedidoComItens(db::Session& session, qint64 company, qint64 sequencialPedido)
{
    const std::unique_ptr<db::Query> order = pedidoQuery(session, company, sequencialPedido);
    const std::unique_ptr<db::Query> items = itemPedidoQuery(session, company, sequencialPedido);
    // Both queries take the same two keys and run without waiting for the order to be found. The
    // raw pointers stay owned by the two locals, which must live until the rows have been copied
    // out below.
    db::Query::openTogether({order.get(), items.get()});
    if (order->isEmpty())
        return std::nullopt;
    return OrderWithItems{orderFrom(*order), itemsFrom(*items)};
}

// OperacaoEnviaCarga calls this a second time after sending the fleet type and looking up the
// carrier, to pick up ids stored in between, so the result must come fresh from the tables.
std::optional<VehicleToRegister> Q_Veiculo(db::Session& session, qint64 codigoEquipamento)
{
    // The left joins keep a vehicle that has no fleet type or owner. A null or other wheel code
    // falls to ELSE and gives '3' axles. The type's tare is the highest among the vehicles of that
    // type: 7000 and 7400 give 7400.
    db::Query query(session, QStringLiteral(
        "SELECT e.codigo_equipamento, e.numero_patrimonio frota, e.numero_placa placa,\n"
        "       CASE WHEN e.tipo_rodado IN ('02', '05') THEN '2' ELSE '3' END eixos,\n"
        "       e.tara_kg, e.id_integracao_ravex equipamento_id,\n"
        "       tf.codigo_tipo, tf.capacidade_kg, tf.capacidade_m3, tf.id_integracao_ravex tipo_veiculo_id,\n"
        "       (SELECT MAX(o.tara_kg) FROM norva_fro.equipamento o WHERE o.codigo_tipo = tf.codigo_tipo) tara_tipo,\n"
        "       pr.codigo_proprietario, pr.descricao nome_proprietario, pr.cnpj_cpf,\n"
        "       pr.id_integracao_ravex transportador_id\n"
        "  FROM norva_fro.equipamento e\n"
        "  LEFT JOIN norva_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo\n"
        "  LEFT JOIN norva_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario\n"
        " WHERE e.codigo_equipamento = :codigo_equipamento"));
    query.bind(QStringLiteral("codigo_equipamento"), codigoEquipamento);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    const auto value = [&](const char* name) { return query.value(0, QString::fromLatin1(name)); };
    const auto text = [&](const char* name) { return value(name).toString().trimmed(); };
    VehicleToRegister vehicle;
    vehicle.codigoEquipamento = value("codigo_equipamento").toInt();
    vehicle.frota = text("frota");
    vehicle.placa = text("placa");
    vehicle.eixos = text("eixos");
    vehicle.taraVeiculo = value("tara_kg").toDouble();
    vehicle.equipamentoId = text("equipamento_id");
    // Taken from the joined fleet type, not from the vehicle's own column: a vehicle without a
    // type, or with a code that matches none, reads as 0 and is refused by OperacaoEnviaCarga.
    vehicle.codigoTipo = value("codigo_tipo").toInt();
    vehicle.capacidadeKg = value("capacidade_kg").toDouble();
    vehicle.capacidadeM3 = value("capacidade_m3").toDouble();
    vehicle.taraTipo = value("tara_tipo").toDouble();
    vehicle.tipoVeiculoId = text("tipo_veiculo_id");
    vehicle.codigoProprietario = value("codigo_proprietario").toInt();
    vehicle.nomeProprietario = text("nome_proprietario");
    // Empty when the vehicle has no owner or the owner has no document; the caller then skips the
    // carrier lookup.
    vehicle.cnpjCpf = text("cnpj_cpf");
    vehicle.transportadorId = text("transportador_id");
    return vehicle;
}

} // namespace monitoring::ravex
