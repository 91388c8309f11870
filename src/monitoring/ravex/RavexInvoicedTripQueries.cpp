// The statements of the Ravex invoiced trip, bound to the load manifest and the company (0: any).
#include "monitoring/ravex/RavexInvoicedTrip.h"

#include "db/Query.h"
#include "monitoring/IntegrationIds.h"
#include "db/Transaction.h"

namespace monitoring::ravex {

namespace {

// Works only in a statement that gives romaneio the alias r, and each statement built with it must
// bind codigo_empresa. With company 5 the first half keeps that company's manifests; with 0 the
// second half is true for each row and the filter drops out. The CAST gives the parameter a type
// where it is compared with a bare literal.
const QString kCompany = QStringLiteral("(r.codigo_empresa = :codigo_empresa OR CAST(:codigo_empresa AS bigint) = 0)");

// Fills the two parameters shared by the reading statements that contain kCompany. The updates
// further down don't use it: they go by key alone and have no company parameter to bind.
void bindManifest(db::Query& query, qint64 company, qint64 romaneio)
{
    query.bind(QStringLiteral("codigo_empresa"), company);
    query.bind(QStringLiteral("sequencial_romaneio"), romaneio);
}

} // namespace

// Which condition of Q_ViagemFaturada fails, in the order the refusal lists them; empty when every one
// holds or the manifest is not found.
QString InvoicedTripQueries::refusalReason()
{
    // CASE stops at the first true condition, so a manifest that is both a transshipment and
    // cancelled reports only the transshipment. The four tests are the negation of the WHERE of
    // Q_ViagemFaturada; change one side and the other must follow, or a refused manifest gets the
    // wrong reason. Returned invoices are looked up through the manifest's orders, authorised ones
    // through the outgoing invoice's own manifest number.
    db::Query query(m_session, QStringLiteral(
        "SELECT CASE WHEN COALESCE(r.transbordo_carga, 0) <> 0 THEN 'o romaneio é transbordo.'\n"
        "            WHEN UPPER(COALESCE(r.situacao, ' ')) = 'C' THEN 'o romaneio está cancelado.'\n"
        "            WHEN EXISTS (SELECT 1 FROM norva_ven.pedido p\n"
        "                           JOIN norva_mat.nota_saida ns ON ns.sequencial_pedido = p.sequencial_pedido\n"
        "                           JOIN norva_mat.nota_devolucao nd ON nd.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "                          WHERE p.sequencial_romaneio = r.sequencial_romaneio)\n"
        "                 THEN 'o romaneio possui nota devolvida.'\n"
        "            WHEN NOT EXISTS (SELECT 1 FROM norva_mat.nota_saida ns\n"
        "                               JOIN norva_nfe.nota_fiscal nf ON nf.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "                              WHERE ns.sequencial_romaneio = r.sequencial_romaneio AND nf.situacao = 'A')\n"
        "                 THEN 'o romaneio não possui nota fiscal autorizada.'\n"
        "            ELSE '' END motivo\n"
        "  FROM norva_ven.romaneio r\n"
        " WHERE ") + kCompany + QStringLiteral("\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio"));
    bindManifest(query, m_company, m_romaneio);
    query.open();
    // A manifest that isn't found gives the same empty text as one that passes, so an empty reason
    // alone doesn't prove that the trip qualifies.
    return query.isEmpty() ? QString() : query.value(0, QStringLiteral("motivo")).toString();
}

// Gives the trip header, or nullopt when no row comes back: the manifest is unknown, belongs to
// another company, fails one of the conditions, or its company has no parametros row. That last
// case isn't among the reasons refusalReason can name.
std::optional<InvoicedTrip> InvoicedTripQueries::Q_ViagemFaturada()
{
    // The invoice totals are summed in a subquery grouped by manifest, so the joins can't multiply
    // them and the statement keeps one row per manifest. They take in each outgoing invoice of the
    // manifest, authorised or not: weights of 100 and 50 give 150. The outer joins keep the trip
    // when the vehicle or its owner is missing, leaving those ids null. COALESCE on situacao
    // matters because a null compared with <> 'C' would drop the row.
    db::Query query(m_session, QStringLiteral(
        "SELECT CAST(r.sequencial_romaneio AS varchar) identificador,\n"
        "       '0' temperaturaminima, '0' temperaturamaxima, 'DIS' tipo,\n"
        "       COALESCE(s.peso_bruto, 0) pesobrutototal, COALESCE(s.peso_liquido, 0) pesoliquidototal,\n"
        "       COALESCE(s.valor_total, 0) valor, COALESCE(s.volumes, 0) quantidadecaixas,\n"
        "       COALESCE(r.km_final, 0) kmestimado, '0' projetoid,\n"
        "       TRIM(par.id_embarcador_ravex) id_embarcador_ravex, TRIM(par.id_empresa_ravex) unidadeid,\n"
        "       TRIM(pr.id_integracao_ravex) transportadoraid, TRIM(e.id_integracao_ravex) veiculoid,\n"
        "       COALESCE(NULLIF(TRIM(r.id_viagem_monitoramento), ''), '0') id_monitoramento\n"
        "  FROM norva_ven.romaneio r\n"
        "  JOIN norva_ven.parametros par ON par.codigo_empresa = r.codigo_empresa\n"
        "  LEFT JOIN norva_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo\n"
        "  LEFT JOIN norva_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario\n"
        "  LEFT JOIN (SELECT ns.sequencial_romaneio, SUM(ns.peso_bruto) peso_bruto, SUM(ns.peso_liquido) peso_liquido,\n"
        "                    SUM(ns.valor_total) valor_total, SUM(ns.quantidade_volumes) volumes\n"
        "               FROM norva_mat.nota_saida ns GROUP BY ns.sequencial_romaneio) s\n"
        "         ON s.sequencial_romaneio = r.sequencial_romaneio\n"
        " WHERE ") + kCompany + QStringLiteral("\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND COALESCE(r.transbordo_carga, 0) = 0\n"
        "   AND UPPER(COALESCE(r.situacao, ' ')) <> 'C'\n"
        "   AND NOT EXISTS (SELECT 1 FROM norva_ven.pedido p\n"
        "                     JOIN norva_mat.nota_saida ns ON ns.sequencial_pedido = p.sequencial_pedido\n"
        "                     JOIN norva_mat.nota_devolucao nd ON nd.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "                    WHERE p.sequencial_romaneio = r.sequencial_romaneio)\n"
        "   AND EXISTS (SELECT 1 FROM norva_mat.nota_saida ns\n"
        "                 JOIN norva_nfe.nota_fiscal nf ON nf.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "                WHERE ns.sequencial_romaneio = r.sequencial_romaneio AND nf.situacao = 'A')"));
    bindManifest(query, m_company, m_romaneio);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    // Both readers look at row 0 only, which is why the empty check has to come before them.
    const auto text = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toString(); };
    const auto number = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toDouble(); };
    InvoicedTrip trip;
    trip.identificador = text("identificador");
    trip.temperaturaMinima = text("temperaturaminima");
    trip.temperaturaMaxima = text("temperaturamaxima");
    trip.tipo = text("tipo");
    trip.pesoBrutoTotal = number("pesobrutototal");
    trip.pesoLiquidoTotal = number("pesoliquidototal");
    trip.valor = number("valor");
    trip.quantidadeCaixas = number("quantidadecaixas");
    trip.kmEstimado = number("kmestimado");
    trip.projetoId = text("projetoid");
    trip.idEmbarcadorRavex = text("id_embarcador_ravex");
    trip.unidadeId = text("unidadeid");
    // The query yields a single carrier id, that of the vehicle's owner, and it serves as both the
    // cooperative and the carrier.
    trip.cooperativaId = trip.transportadoraId = text("transportadoraid");
    trip.veiculoId = text("veiculoid");
    // A null or blank stored id arrives here as "0", not as empty text, so a test for an unsent
    // trip must compare with "0". tripId reads the same column but gives an empty string in that
    // case.
    trip.idMonitoramento = text("id_monitoramento");
    return trip;
}

// Lists the manifest's orders in delivery sequence. Of the conditions in Q_ViagemFaturada it
// repeats only the cancelled one, so it relies on the manifest having been checked before. An
// order whose customer row is missing is left out by the inner join.
QList<Delivery> InvoicedTripQueries::Q_Entregas()
{
    // The sequence runs from the highest loading order down: orders loaded 1, 2, 3 and one with
    // none get 3, 2, 1 and 4, and ties go by order number. When the order has a delivery place,
    // coordinates, city and district all come from it, even where they are null, so two addresses
    // are never mixed. Otherwise they come from the customer, the shipping one first. City and
    // state are joined with ||, which gives null if either is null. Weights are subqueries per
    // order, so several invoices don't repeat the delivery.
    db::Query query(m_session, QStringLiteral(
        "SELECT CAST(ROW_NUMBER() OVER (ORDER BY p.ordem_carregamento DESC NULLS LAST, p.sequencial_pedido) AS integer) sequencia,\n"
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.latitude ELSE le.latitude END latitude,\n"
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.longitude ELSE le.longitude END longitude,\n"
        "       (SELECT COALESCE(SUM(ns.peso_bruto), 0) FROM norva_mat.nota_saida ns WHERE ns.sequencial_pedido = p.sequencial_pedido) peso_bruto,\n"
        "       (SELECT COALESCE(SUM(ns.peso_liquido), 0) FROM norva_mat.nota_saida ns WHERE ns.sequencial_pedido = p.sequencial_pedido) peso_liquido,\n"
        "       tc.descricao tipocliente,\n"
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cidade || '/' || c.uf ELSE le.cidade || '/' || le.uf END cidade,\n"
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END bairro,\n"
        "       TRIM(c.id_integracao_ravex) pontoreferenciaid,\n"
        "       p.sequencial_pedido,\n"
        "       NULLIF(TRIM(p.id_entrega_monitoramento), '') id_entrega_monitoramento\n"
        "  FROM norva_ven.romaneio r\n"
        "  JOIN norva_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  JOIN norva_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)\n"
        "  LEFT JOIN norva_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente\n"
        "  LEFT JOIN norva_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega\n"
        " WHERE ") + kCompany + QStringLiteral("\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND UPPER(COALESCE(r.situacao, ' ')) <> 'C'\n"
        " ORDER BY sequencia"));
    bindManifest(query, m_company, m_romaneio);
    query.open();
    QList<Delivery> deliveries;
    for (int row = 0; row < query.rowCount(); ++row) {
        const auto text = [&](const char* name) { return query.value(row, QString::fromLatin1(name)).toString().trimmed(); };
        const auto number = [&](const char* name) { return query.value(row, QString::fromLatin1(name)).toDouble(); };
        Delivery delivery;
        delivery.sequencia = int(query.value(row, QStringLiteral("sequencia")).toInt());
        delivery.latitude = text("latitude");
        delivery.longitude = text("longitude");
        delivery.pesoBruto = number("peso_bruto");
        delivery.pesoLiquido = number("peso_liquido");
        delivery.tipoCliente = text("tipocliente");
        delivery.cidade = text("cidade");
        delivery.bairro = text("bairro");
        delivery.pontoReferenciaId = text("pontoreferenciaid");
        delivery.sequencialPedido = query.value(row, QStringLiteral("sequencial_pedido")).toInt();
        // Null and blank ids both end up as empty text here, the mark of a delivery still to be
        // sent. The value that storeDelivery writes is what fills it on the next read.
        delivery.idEntregaMonitoramento = text("id_entrega_monitoramento");
        deliveries.append(delivery);
    }
    return deliveries;
}

// The trip id and the delivery id are read from the database as they stand at the time of the
// call. The trip and the deliveries must therefore be stored first; a list read earlier carries
// both fields empty for a trip that is new.
QList<Invoice> InvoicedTripQueries::Q_NotasFiscais()
{
    // The lateral subquery picks at most one authorised CT-e for each outgoing invoice, the one
    // with the lowest id: with 7 and 9 it takes 7. Without LIMIT 1 the invoice would come once per
    // CT-e and be listed twice. ON TRUE with the outer join keeps an invoice that has none. The
    // order is also an outer join, so an invoice without an order still comes, with numeroPedido
    // empty.
    db::Query query(m_session, QStringLiteral(
        "SELECT CAST(nf.numero AS varchar) numero, nf.serie,\n"
        "       COALESCE(ns.peso_bruto, 0) peso_bruto, COALESCE(ns.peso_liquido, 0) peso_liquido,\n"
        "       COALESCE(ns.valor_total, 0) valor, COALESCE(ns.quantidade_volumes, 0) quantidade_caixas,\n"
        "       ct.id_cte, CAST(ct.numero_documento AS varchar) numero_cte, ct.data_emissao data_emissao_cte,\n"
        "       COALESCE(ct.valor_prestacao_servico_total, 0) valor_cte,\n"
        "       TRIM(par.id_embarcador_ravex) remetente_id,\n"
        "       NULLIF(TRIM(r.id_viagem_monitoramento), '') id_viagem_monitoramento,\n"
        "       ns.sequencial_nota_saida,\n"
        "       NULLIF(TRIM(p.id_entrega_monitoramento), '') numero_pedido,\n"
        "       NULLIF(TRIM(nf.id_integracao_monitoramento), '') id_monitoramento_nota,\n"
        "       nf.id_nota_fiscal\n"
        "  FROM norva_ven.romaneio r\n"
        "  JOIN norva_ven.parametros par ON par.codigo_empresa = r.codigo_empresa\n"
        "  JOIN norva_mat.nota_saida ns ON ns.sequencial_romaneio = r.sequencial_romaneio\n"
        "  JOIN norva_nfe.nota_fiscal nf ON nf.sequencial_nota_saida = ns.sequencial_nota_saida AND nf.situacao = 'A'\n"
        "  LEFT JOIN norva_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido\n"
        "  LEFT JOIN LATERAL (SELECT c.id_cte, c.numero_documento, c.data_emissao, c.valor_prestacao_servico_total\n"
        "                       FROM norva_fis.cte_viagem_pedido cvp\n"
        "                       JOIN norva_fis.cte_viagem cv ON cv.id_cte_viagem = cvp.id_cte_viagem\n"
        "                       JOIN norva_fis.cte c ON c.id_cte = cv.id_cte\n"
        "                      WHERE cvp.sequencial_nota_saida = ns.sequencial_nota_saida AND c.situacao = 'A'\n"
        "                      ORDER BY c.id_cte LIMIT 1) ct ON TRUE\n"
        " WHERE ") + kCompany + QStringLiteral("\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        " ORDER BY ns.sequencial_nota_saida, nf.id_nota_fiscal"));
    bindManifest(query, m_company, m_romaneio);
    query.open();
    QList<Invoice> invoices;
    for (int row = 0; row < query.rowCount(); ++row) {
        const auto value = [&](const char* name) { return query.value(row, QString::fromLatin1(name)); };
        const auto text = [&](const char* name) { return value(name).toString().trimmed(); };
        Invoice invoice;
        invoice.numero = text("numero");
        invoice.serie = text("serie");
        invoice.pesoBruto = value("peso_bruto").toDouble();
        invoice.pesoLiquido = value("peso_liquido").toDouble();
        invoice.valor = value("valor").toDouble();
        invoice.quantidadeCaixas = value("quantidade_caixas").toDouble();
        // The CT-e key decides whether there is one. The value can't serve for that, since
        // COALESCE turns a missing CT-e into 0; number, date and value mean something only when
        // this is true.
        invoice.temCte = !value("id_cte").isNull();
        invoice.numeroCte = text("numero_cte");
        invoice.dataEmissaoCte = value("data_emissao_cte").toDateTime();
        invoice.valorCte = value("valor_cte").toDouble();
        invoice.remetenteId = text("remetente_id");
        // The query has no item count, so the number of boxes stands in as the estimate.
        invoice.quantidadeEstimadaItens = invoice.quantidadeCaixas;
        invoice.idViagemMonitoramento = text("id_viagem_monitoramento");
        invoice.sequencialNotaSaida = value("sequencial_nota_saida").toInt();
        invoice.numeroPedido = text("numero_pedido");
        invoice.idMonitoramentoNota = text("id_monitoramento_nota");
        invoice.idNotaFiscal = value("id_nota_fiscal").toInt();
        invoices.append(invoice);
    }
    return invoices;
}

// Lists the items of one invoice, normally with an idNotaFiscal taken from Q_NotasFiscais. The
// joins back to the manifest mean that an invoice of another manifest, or of a cancelled one,
// gives an empty list.
QList<InvoiceItem> InvoicedTripQueries::Q_ItensNotasFiscais(qint64 idNotaFiscal)
{
    // The WHERE applies before ROW_NUMBER, so the sequence starts at 1 for each invoice. For items
    // sold in KG the quantity already is the weight; otherwise it is multiplied by the product's
    // gross weight: 12 KG gives 12, while 12 units of 2.5 give 30. An item without a product, or a
    // product without a weight, gives 0 unless its unit is KG. The quantidade column is the number
    // of volumes, not the quantity used for the weight.
    db::Query query(m_session, QStringLiteral(
        "SELECT CAST(ROW_NUMBER() OVER (ORDER BY ns.sequencial_nota_saida, it.id_item_nota) AS integer) sequencia,\n"
        "       pr.codigo_produto referenciaitem, COALESCE(it.descricao, pr.descricao) descricaoitem, it.unidade,\n"
        "       COALESCE(it.valor_unitario, 0) valorunitario, COALESCE(it.quantidade_volumes, 0) quantidade,\n"
        "       CASE WHEN UPPER(TRIM(it.unidade)) = 'KG' THEN COALESCE(it.quantidade, 0)\n"
        "            ELSE COALESCE(it.quantidade, 0) * COALESCE(pr.peso_bruto, 0) END pesobruto,\n"
        "       it.id_item_nota, NULLIF(TRIM(it.id_integracao_monitoramento), '') id_integracao_monitoramento,\n"
        "       TRIM(pr.id_integracao_ravex) produtoid\n"
        "  FROM norva_nfe.item_nota it\n"
        "  JOIN norva_nfe.nota_fiscal nf ON nf.id_nota_fiscal = it.id_nota_fiscal\n"
        "  JOIN norva_mat.nota_saida ns ON ns.sequencial_nota_saida = nf.sequencial_nota_saida\n"
        "  JOIN norva_ven.romaneio r ON r.sequencial_romaneio = ns.sequencial_romaneio\n"
        "  LEFT JOIN norva_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto\n"
        " WHERE it.id_nota_fiscal = :id_nota_fiscal\n"
        "   AND ") + kCompany + QStringLiteral("\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND UPPER(COALESCE(r.situacao, ' ')) <> 'C'\n"
        " ORDER BY sequencia"));
    // This statement has a third parameter besides the two that bindManifest fills.
    query.bind(QStringLiteral("id_nota_fiscal"), idNotaFiscal);
    bindManifest(query, m_company, m_romaneio);
    query.open();
    QList<InvoiceItem> items;
    for (int row = 0; row < query.rowCount(); ++row) {
        const auto value = [&](const char* name) { return query.value(row, QString::fromLatin1(name)); };
        const auto text = [&](const char* name) { return value(name).toString().trimmed(); };
        InvoiceItem item;
        item.sequencia = int(value("sequencia").toInt());
        item.referenciaItem = text("referenciaitem");
        item.descricaoItem = text("descricaoitem");
        item.unidade = text("unidade");
        item.valorUnitario = value("valorunitario").toDouble();
        item.quantidade = value("quantidade").toDouble();
        // The query computes one weight per item, and it serves as both gross and net.
        item.pesoBruto = item.pesoLiquido = value("pesobruto").toDouble();
        item.idItemNota = value("id_item_nota").toInt();
        item.idIntegracaoMonitoramento = text("id_integracao_monitoramento");
        item.produtoId = text("produtoid");
        items.append(item);
    }
    return items;
}

QString InvoicedTripQueries::tripId()
{
    // Only the company and the manifest number are tested here. A manifest cancelled or returned
    // after it was sent no longer passes Q_ViagemFaturada, yet its trip id can still be read for
    // cancelling.
    db::Query query(m_session, QStringLiteral(
        "SELECT NULLIF(TRIM(r.id_viagem_monitoramento), '') FROM norva_ven.romaneio r\n"
        " WHERE ") + kCompany + QStringLiteral(" AND r.sequencial_romaneio = :sequencial_romaneio"));
    bindManifest(query, m_company, m_romaneio);
    query.open();
    // The column has no alias, so it is read by position.
    return query.isEmpty() ? QString() : query.value(0, 0).toString();
}

QDateTime InvoicedTripQueries::serverNow()
{
    // The time comes from the database server's clock, without a time zone and to the millisecond.
    // A SELECT with no table gives one row, hence no empty check before reading it.
    db::Query query(m_session, QStringLiteral("SELECT LOCALTIMESTAMP(3)"));
    query.open();
    return query.value(0, 0).toDateTime();
}

void InvoicedTripQueries::storeTrip(const QString& id)
{
    // The four store methods hand gravaIdIntegracao the same shape of statement: :id for the Ravex
    // id and :chave for the row's key. Keep those two names when changing the SQL. The stored id
    // is what lets a later run pass over this record.
    gravaIdIntegracao(m_session, QStringLiteral("UPDATE norva_ven.romaneio SET id_viagem_monitoramento = :id WHERE sequencial_romaneio = :chave"), id, m_romaneio);
}

void InvoicedTripQueries::storeDelivery(qint64 sequencialPedido, const QString& id)
{
    // Q_NotasFiscais reads this column as numeroPedido, so storing it is what ties the order's
    // invoices to their delivery.
    gravaIdIntegracao(m_session, QStringLiteral("UPDATE norva_ven.pedido SET id_entrega_monitoramento = :id WHERE sequencial_pedido = :chave"), id, sequencialPedido);
}

void InvoicedTripQueries::storeInvoice(qint64 idNotaFiscal, const QString& id)
{
    // The key is idNotaFiscal, the electronic invoice, and not sequencialNotaSaida, which Invoice
    // also carries.
    gravaIdIntegracao(m_session, QStringLiteral("UPDATE norva_nfe.nota_fiscal SET id_integracao_monitoramento = :id WHERE id_nota_fiscal = :chave"), id, idNotaFiscal);
}

void InvoicedTripQueries::storeItem(qint64 idItemNota, const QString& id)
{
    // The key is the item's own idItemNota; sequencia restarts with each invoice and can't
    // identify a row.
    gravaIdIntegracao(m_session, QStringLiteral("UPDATE norva_nfe.item_nota SET id_integracao_monitoramento = :id WHERE id_item_nota = :chave"), id, idItemNota);
}

// Leaves the manifest as if it had never been sent, so that a later Envia sends everything again.
void InvoicedTripQueries::clearIds()
{
    // The four updates share one transaction because a partial clearing would mislead the next
    // run: with the trip id gone but a delivery id left, that delivery would count as already sent
    // and be passed over.
    db::Transaction transaction(m_session);
    // Each statement given to this helper must use :sequencial_romaneio as its only parameter,
    // since nothing else is bound.
    const auto run = [&](const QString& sql) {
        db::Query update(m_session, sql);
        update.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
        update.execute();
    };
    run(QStringLiteral("UPDATE norva_ven.romaneio SET id_viagem_monitoramento = NULL WHERE sequencial_romaneio = :sequencial_romaneio"));
    run(QStringLiteral("UPDATE norva_ven.pedido SET id_entrega_monitoramento = NULL WHERE sequencial_romaneio = :sequencial_romaneio"));
    // Items hold no manifest number, so they are reached through the electronic invoice and its
    // outgoing invoice. The subquery goes by keys and not by the Ravex ids, so it doesn't matter
    // which of the four tables is cleared first.
    run(QStringLiteral(
        "UPDATE norva_nfe.item_nota SET id_integracao_monitoramento = NULL\n"
        " WHERE id_nota_fiscal IN (SELECT nf.id_nota_fiscal FROM norva_nfe.nota_fiscal nf\n"
        "                            JOIN norva_mat.nota_saida ns ON ns.sequencial_nota_saida = nf.sequencial_nota_saida\n"
        "                           WHERE ns.sequencial_romaneio = :sequencial_romaneio)"));
    // There is no test for situacao = 'A' here, unlike in Q_NotasFiscais: an invoice that was sent
    // and has since lost its authorised status is cleared too.
    run(QStringLiteral(
        "UPDATE norva_nfe.nota_fiscal SET id_integracao_monitoramento = NULL\n"
        " WHERE sequencial_nota_saida IN (SELECT ns.sequencial_nota_saida FROM norva_mat.nota_saida ns\n"
        "                                  WHERE ns.sequencial_romaneio = :sequencial_romaneio)"));
    // Reached only after the four updates have run; until then none of them is final.
    transaction.commit();
}

} // namespace monitoring::ravex
