/*
 * Reads the company's monitoring parameters and one load manifest's orders, route checks and crew
 * from the database, and writes the manifest's monitoring status. The queries run afresh at each
 * call and nothing is cached, so a result shows the rows as they were when it was read. Missing
 * rows are not errors here: they give default values or empty lists, which callers have to tell
 * from real data. Company and manifest come from the object and are bound as parameters, never put
 * into the SQL text.
 */
#include "monitoring/TripQueries.h"

#include "db/Query.h"
#include "monitoring/MonitoringService.h"

namespace monitoring {

namespace {

// Keeps a column that is null apart from one that holds 0, which a plain integer could not do.
std::optional<qint64> optionalKey(const db::Value& value)
{
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toInt());
}

// A route id or point of interest counts only when it has more than blanks, as an empty text is no
// value at all in the host's other database.
const QString kRouteIdMissing = QStringLiteral("NULLIF(TRIM(p.rota_monitoramento_id), '') IS NULL");

} // namespace

// The choice is left to the layout's service, which picks its own among the API ids read by
// Q_Parametros(); that query must therefore have run first.
qint64 MonitoringParameters::idApiOfLayout() const
{
    return monitoringServiceFor(layout()).apiOf(*this);
}

MonitoringParameters TripQueries::Q_Parametros()
{
    db::Query query(m_session, QStringLiteral(
        "SELECT layout_integracao, id_api_carga_pathfind, id_api_carga_trafegus, id_api_ravex,\n"
        "       codigo_pgr_padrao, id_empresa_ravex, id_embarcador_ravex\n"
        "  FROM norva_ven.parametros\n"
        " WHERE codigo_empresa = :codigo_empresa"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.open();
    MonitoringParameters parameters;
    // A company without a parameters row gets the defaults: no layout text and no API ids.
    if (query.isEmpty())
        return parameters;
    // Blanks around the code are cut off, so that "X " and "X" mean the same layout.
    parameters.layoutIntegracao = query.value(0, QStringLiteral("layout_integracao")).toString().trimmed();
    parameters.idApiCargaPathfind = optionalKey(query.value(0, QStringLiteral("id_api_carga_pathfind")));
    parameters.idApiCargaTrafegus = optionalKey(query.value(0, QStringLiteral("id_api_carga_trafegus")));
    parameters.idApiRavex = optionalKey(query.value(0, QStringLiteral("id_api_ravex")));
    parameters.codigoPgrPadrao = query.value(0, QStringLiteral("codigo_pgr_padrao")).toString();
    parameters.idEmpresaRavex = query.value(0, QStringLiteral("id_empresa_ravex")).toString();
    parameters.idEmbarcadorRavex = query.value(0, QStringLiteral("id_embarcador_ravex")).toString();
    return parameters;
}

// Returns one entry per order, lowest order number first. The manifest's own columns, such as
// status, plate and driver, are repeated in each entry. The orders are inner-joined, so a manifest
// without orders gives an empty list, just like one that does not exist for the company.
QList<ManifestOrder> TripQueries::Q_Romaneio()
{
    // The vehicle and the driver are outer-joined so that a manifest whose plate or driver was not found
    // still lists its orders.
    db::Query query(m_session, QStringLiteral(
        "SELECT COALESCE(r.id_viagem_trafegus, '0') id_viagem_trafegus,\n"
        "       COALESCE(NULLIF(TRIM(p.rota_monitoramento_id), ''), '0') rota_monitoramento_id,\n"
        "       LPAD(CAST(p.sequencial_pedido AS varchar), 15, '0') numero_pedido,\n"
        "       COALESCE(r.status_monitoramento, 0) status_monitoramento,\n"
        "       r.sequencial_romaneio,\n"
        "       CASE WHEN ") + kRouteIdMissing + QStringLiteral(" THEN 1 ELSE 0 END rota_monitoramento_pendente,\n"
        "       r.codigo_veiculo,\n"
        "       REPLACE(COALESCE(r.placa_veiculo, e.numero_placa), ' ', '') placa_veiculo,\n"
        "       CASE e.tipo_rodado WHEN '00' THEN '1' WHEN '03' THEN '2' WHEN '01' THEN '3'\n"
        "                          WHEN '04' THEN '5' WHEN '05' THEN '6' WHEN '02' THEN '7' END tipo_rodado,\n"
        "       r.codigo_motorista,\n"
        "       en.cpf_cnpj cpf_cnpj_motorista,\n"
        "       f.nome nome_motorista,\n"
        "       f.id_entidade id_entidade_motorista,\n"
        "       f.id_motorista_trafegus,\n"
        "       r.polyline_roteirizador\n"
        "  FROM norva_ven.romaneio r\n"
        "  JOIN norva_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  LEFT JOIN norva_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo\n"
        "  LEFT JOIN norva_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista\n"
        "  LEFT JOIN norva_ven.entidade en ON en.id_entidade = f.id_entidade\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        " ORDER BY p.sequencial_pedido"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    QList<ManifestOrder> orders;
    for (int row = 0; row < query.rowCount(); ++row) {
        // Both helpers read from the current row by column alias, so an alias changed in the SQL
        // has to change here too.
        const auto text = [&](const char* name) { return query.value(row, QString::fromLatin1(name)).toString(); };
        const auto key = [&](const char* name) { return query.value(row, QString::fromLatin1(name)).toInt(); };
        ManifestOrder order;
        // Text "0" stands for a manifest that has no trip id stored.
        order.idViagemTrafegus = text("id_viagem_trafegus");
        // A missing or blank route id arrives as "0"; the pending flag below is what tells that it
        // was missing.
        order.rotaMonitoramentoId = text("rota_monitoramento_id");
        // Kept as text because the zeros in front count: order 1234 becomes 000000000001234, 15
        // digits long.
        order.numeroPedido = text("numero_pedido");
        // A status that was never set reads as 0.
        order.statusMonitoramento = int(key("status_monitoramento"));
        order.sequencialRomaneio = query.value(row, QStringLiteral("sequencial_romaneio")).toInt();
        // Computed from the stored column, not from the "0" put in its place, with the same
        // condition that Q_ValidaRotaIdRomaneio() filters by, so the two agree on which orders
        // lack a route.
        order.rotaMonitoramentoPendente = key("rota_monitoramento_pendente") == 1;
        order.codigoVeiculo = key("codigo_veiculo");
        // The plate on the manifest wins over the one of the vehicle's record, and inner blanks
        // are dropped: ABC 1234 becomes ABC1234.
        order.placaVeiculo = text("placa_veiculo");
        // Translated by the CASE in the query: a stored 03 becomes 2 and 04 becomes 5. A code
        // outside the six listed, or a vehicle that was not found, gives null.
        order.tipoRodado = text("tipo_rodado");
        order.codigoMotorista = key("codigo_motorista");
        order.cpfCnpjMotorista = text("cpf_cnpj_motorista");
        order.nomeMotorista = text("nome_motorista");
        order.idEntidadeMotorista = key("id_entidade_motorista");
        order.idMotoristaTrafegus = text("id_motorista_trafegus");
        order.polylineRoteirizador = text("polyline_roteirizador");
        orders.append(order);
    }
    return orders;
}

// Asks the database again instead of using the orders loaded earlier, whose status may have
// changed since.
int TripQueries::Q_ValidaStatusRomaneio()
{
    db::Query query(m_session, QStringLiteral(
        "SELECT COALESCE(status_monitoramento, 0) status_monitoramento\n"
        "  FROM norva_ven.romaneio\n"
        " WHERE codigo_empresa = :codigo_empresa\n"
        "   AND sequencial_romaneio = :sequencial_romaneio"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    // 0 covers three cases alike: a status of 0, a null one and a manifest that was not found.
    return query.isEmpty() ? 0 : int(query.value(0, 0).toInt());
}

// Lists the orders that still need a route. An empty list means that none is missing one, which
// also holds for a manifest without orders.
QList<OrderWithoutRoute> TripQueries::Q_ValidaRotaIdRomaneio()
{
    // The shared condition names its column through the alias p, so the order table must keep that
    // alias in each query that uses it.
    db::Query query(m_session, QStringLiteral(
        "SELECT p.rota_monitoramento_id, p.sequencial_pedido\n"
        "  FROM norva_ven.pedido p\n"
        "  JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND ") + kRouteIdMissing + QStringLiteral("\n"
        " ORDER BY p.sequencial_pedido"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    QList<OrderWithoutRoute> orders;
    for (int row = 0; row < query.rowCount(); ++row)
        orders.append(OrderWithoutRoute{query.value(row, QStringLiteral("sequencial_pedido")).toInt()});
    return orders;
}

// Gives each distinct pair of point and route once, placed by the lowest order number that uses
// it. With orders 10 (A, R1), 11 (B, R1) and 12 (A, R1) the result is A then B, since A's lowest
// order is 10. The same point on two routes appears twice, and orders with a blank point are left
// out before grouping.
QList<RoutePoint> TripQueries::Q_ValidaRotaMonitoramentoPOI()
{
    // The first row is the point of the manifest's first order: its route names the confirmation.
    db::Query query(m_session, QStringLiteral(
        "SELECT p.rota_monitoramento_poi, p.rota_monitoramento_id\n"
        "  FROM norva_ven.pedido p\n"
        "  JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND NULLIF(TRIM(p.rota_monitoramento_poi), '') IS NOT NULL\n"
        " GROUP BY p.rota_monitoramento_poi, p.rota_monitoramento_id\n"
        " ORDER BY MIN(p.sequencial_pedido)"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    QList<RoutePoint> points;
    // The route id comes as stored here, without the "0" that Q_Romaneio() puts in place of a
    // blank one.
    for (int row = 0; row < query.rowCount(); ++row)
        points.append(RoutePoint{query.value(row, QStringLiteral("rota_monitoramento_poi")).toString(),
                       query.value(row, QStringLiteral("rota_monitoramento_id")).toString()});
    return points;
}

// Starts from the manifest and outer-joins everything else, so a missing carrier, driver or helper
// leaves its own fields without a value but does not lose the rest of the crew.
ManifestCrew TripQueries::Q_BuscaAjudanteRomaneio()
{
    db::Query query(m_session, QStringLiteral(
        "SELECT t.razao_social,\n"
        "       f.nome nome_motorista,\n"
        "       a1.id_entidade id_entidade_ajudante1, e1.cpf_cnpj cpf_cnpj_ajudante1, a1.nome nome_ajudante1,\n"
        "       a2.id_entidade id_entidade_ajudante2, e2.cpf_cnpj cpf_cnpj_ajudante2, a2.nome nome_ajudante2,\n"
        "       SUBSTR(norva_fro.descricao_equipamento(r.codigo_veiculo), 1, 100) descricao_veiculo,\n"
        "       CASE WHEN r.codigo_ajudante1 IS NULL AND r.codigo_ajudante2 IS NULL THEN 0 ELSE 1 END possui_entregador\n"
        "  FROM norva_ven.romaneio r\n"
        "  LEFT JOIN norva_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora\n"
        "  LEFT JOIN norva_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista\n"
        "  LEFT JOIN norva_rh.funcionario a1 ON a1.codigo_funcionario = r.codigo_ajudante1\n"
        "  LEFT JOIN norva_ven.entidade e1 ON e1.id_entidade = a1.id_entidade\n"
        "  LEFT JOIN norva_rh.funcionario a2 ON a2.codigo_funcionario = r.codigo_ajudante2\n"
        "  LEFT JOIN norva_ven.entidade e2 ON e2.id_entidade = a2.id_entidade\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    ManifestCrew crew;
    // No such manifest for the company: the caller gets an empty crew, not an error.
    if (query.isEmpty())
        return crew;
    const auto text = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toString(); };
    crew.razaoSocialTransportadora = text("razao_social");
    crew.nomeMotorista = text("nome_motorista");
    // Each helper's name and entity id come from the employee record, and the document number from
    // the entity that record points to. A helper without an entity can thus have a name and no
    // document.
    crew.ajudante1 = {query.value(0, QStringLiteral("id_entidade_ajudante1")).toInt(), text("cpf_cnpj_ajudante1"),
                      text("nome_ajudante1")};
    crew.ajudante2 = {query.value(0, QStringLiteral("id_entidade_ajudante2")).toInt(), text("cpf_cnpj_ajudante2"),
                      text("nome_ajudante2")};
    // The query cuts the description to its first 100 characters.
    crew.descricaoVeiculo = text("descricao_veiculo");
    // Decided by the helper codes on the manifest itself, so it is true even when the employee
    // record behind a code was not found. One code of the two is enough.
    crew.possuiEntregador = query.value(0, QStringLiteral("possui_entregador")).toInt() == 1;
    return crew;
}

// Changes only the database row: orders already read by Q_Romaneio() keep the old status, while
// Q_ValidaStatusRomaneio() reads the column anew.
void TripQueries::setStatus(int status)
{
    db::Query update(m_session, QStringLiteral(
        "UPDATE norva_ven.romaneio SET status_monitoramento = :status_monitoramento\n"
        " WHERE sequencial_romaneio = :sequencial_romaneio"));
    update.bind(QStringLiteral("status_monitoramento"), status);
    // The row is chosen by the manifest number alone; the company is not part of the condition,
    // unlike in the queries above.
    update.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    // An update that matches no row is not reported to the caller, as the method returns nothing.
    update.execute();
}

} // namespace monitoring
