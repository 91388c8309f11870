// The statements of the Trafegus trip protocol, all bound to the company and the load manifest.
#include "monitoring/trafegus/TrafegusTrip.h"

#include "db/Query.h"
#include "monitoring/IntegrationIds.h"

namespace monitoring::trafegus {

namespace {

// A manifest qualifies as a trip when it is neither cancelled nor a transshipment, has outgoing
// invoices and none of them was returned; `r` is the manifest.
const QString kQualifies = QStringLiteral(
    "UPPER(COALESCE(r.situacao, ' ')) <> 'C'\n"
    "   AND COALESCE(r.transbordo_carga, 0) = 0\n"
    "   AND EXISTS (SELECT 1 FROM norva_mat.nota_saida ns WHERE ns.sequencial_romaneio = r.sequencial_romaneio)\n"
    "   AND NOT EXISTS (SELECT 1 FROM norva_mat.nota_saida ns\n"
    "                     JOIN norva_mat.nota_devolucao nd ON nd.sequencial_nota_saida = ns.sequencial_nota_saida\n"
    "                    WHERE ns.sequencial_romaneio = r.sequencial_romaneio)");

// The delivery customer of an order `p` (its delivery customer when set) as `c`, its delivery place as
// `le`, and the address fields taken from the place when the order has one.
const QString kPlaceColumns = QStringLiteral(
    "c.codigo_cliente, c.nome_fantazia,\n"
    "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.endereco ELSE le.endereco END endereco,\n"
    "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.numero ELSE le.numero END numero,\n"
    "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cidade ELSE le.cidade END municipio,\n"
    "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END bairro,\n"
    "       UPPER(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END) estado,\n"
    "       norva.so_numero(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cep ELSE le.cep END) cep,\n"
    "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.latitude ELSE le.latitude END latitude,\n"
    "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.longitude ELSE le.longitude END longitude,\n"
    "       c.cgc, p.ordem_carregamento, le.sequencial_local_entrega");

// Builds a place from one row of a query that selects kPlaceColumns and codigo_municipio_ibge.
// Columns are read by name, so renaming an alias there has to be repeated here. Every text is
// trimmed before it is shortened, so blanks at the ends do not use up the allowed length.
TripPlace placeOf(db::Query& query, int row)
{
    const auto text = [&](const char* name) { return query.value(row, QString::fromLatin1(name)).toString().trimmed(); };
    TripPlace place;
    place.codigoCliente = query.value(row, QStringLiteral("codigo_cliente")).toInt();
    place.nomeFantasia = nomeFantasiaTrafegus(text("nome_fantazia"));
    // The number goes out twice: joined to the address here, and on its own in the next field.
    place.endereco = enderecoComNumero(text("endereco"), text("numero"));
    place.numero = text("numero");
    place.municipio = text("municipio").left(30);
    place.bairro = text("bairro").left(30);
    place.estado = text("estado");
    place.cep = text("cep");
    // Coordinates are cut and not rounded: a text of "-23.5505199" has 11 characters and becomes
    // "-23.550519".
    place.latitude = text("latitude").left(10);
    place.longitude = text("longitude").left(10);
    QString cnpj = text("cgc");
    // Punctuation has to go before the cut to 14, or the last digits would be lost:
    // "12.345.678/0001-90" has 18 characters and becomes "12345678000190", exactly 14.
    cnpj.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    place.cnpj = cnpj.left(14);
    place.codigoIbge = text("codigo_municipio_ibge");
    return place;
}

} // namespace

// Joins address and number as "address,number" and shortens only the address when the result would
// pass 50 characters, so the number is kept whole. The comma is added even when the number is
// empty.
QString enderecoComNumero(const QString& endereco, const QString& numero)
{
    const QString address = endereco.trimmed();
    const QString number = numero.trimmed();
    const QString whole = address + QLatin1Char(',') + number;
    if (whole.size() <= 50)
        return whole;
    // One character is set aside for the comma. With an address of 60 characters and the number
    // "123", 50 - 1 - 3 leaves 46 of the address, and 46 + 1 + 3 gives 50 again. The qMax matters
    // for very long numbers, because QString::left returns the whole string when its argument is
    // negative.
    return address.left(qMax(0, 50 - 1 - int(number.size()))) + QLatin1Char(',') + number;
}

// Replaces the capitals Ç, Ã and Õ by C, A and O, then cuts the name to 30 characters:
// "CONSTRUÇÃO" becomes "CONSTRUCAO". Other accented letters, and the lower-case forms of these
// three, pass unchanged. Each replacement is one character for one, so it does not shift where the
// cut falls.
QString nomeFantasiaTrafegus(const QString& nome)
{
    QString name = nome;
    name.replace(QChar(0x00C7), QLatin1Char('C')).replace(QChar(0x00C3), QLatin1Char('A')).replace(QChar(0x00D5), QLatin1Char('O'));
    return name.left(30);
}

// Reads the application code and the route settings of one API record. The route code and
// description have defaults on two levels: the SQL fills them in when a column is null or blank,
// and the initial values below serve when the record does not exist. Both copies of the defaults
// have to be changed together.
TrafegusSettings Q_ConfiguracaoTrafegus(db::Session& session, qint64 idApi)
{
    // NULLIF turns a column that is empty after trimming into null so that COALESCE can replace
    // it: a rota_codigo of three spaces is trimmed to '', becomes null and ends as '3901'. The
    // application code gets no such default.
    db::Query query(session, QStringLiteral(
        "SELECT TRIM(codigo_aplicacao) codigo_aplicacao,\n"
        "       COALESCE(NULLIF(TRIM(rota_codigo), ''), '3901') rota_codigo,\n"
        "       COALESCE(NULLIF(TRIM(rota_descricao), ''), 'Teste Rota') rota_descricao\n"
        "  FROM norva_mat.integracao_api\n"
        " WHERE id_integracao_api = :id_integracao_api"));
    query.bind(QStringLiteral("id_integracao_api"), idApi);
    query.open();
    // Returned as it stands when no record is found, with the application code empty.
    TrafegusSettings settings{QString(), QStringLiteral("3901"), QStringLiteral("Teste Rota")};
    if (query.isEmpty())
        return settings;
    settings.codigoAplicacao = query.value(0, QStringLiteral("codigo_aplicacao")).toString();
    settings.rotaCodigo = query.value(0, QStringLiteral("rota_codigo")).toString();
    settings.rotaDescricao = query.value(0, QStringLiteral("rota_descricao")).toString();
    return settings;
}

// Reads the header of the trip, or nothing when the manifest does not qualify. The join to
// parametros is an inner one, so a company without a row there also gets no header, and
// refusalReason then has no reason to tell. A missing carrier or entity does not prevent the
// header, since those joins are outer.
std::optional<TripHeader> TrafegusQueries::Q_InserirViagemTrafegus()
{
    // viag_ttra_codigo becomes '2' as soon as one invoice goes to another state, else '1'. A null
    // uf_dest counts as the invoice's own uf: 'SP' with null gives '1', 'SP' with 'RJ' gives '2'.
    // The statement ends in kQualifies, which relies on the alias r for the manifest.
    db::Query query(m_session, QStringLiteral(
        "SELECT CAST(r.sequencial_romaneio AS varchar) viag_codigo_externo,\n"
        "       CASE WHEN EXISTS (SELECT 1 FROM norva_mat.nota_saida ns\n"
        "                          WHERE ns.sequencial_romaneio = r.sequencial_romaneio\n"
        "                            AND UPPER(COALESCE(ns.uf_dest, ns.uf)) <> UPPER(ns.uf))\n"
        "            THEN '2' ELSE '1' END viag_ttra_codigo,\n"
        "       TRIM(par.codigo_pgr_padrao) viag_pgpg_codigo,\n"
        "       TRIM(en.cpf_cnpj) documento_transportador,\n"
        "       TRIM(t.razao_social) razao_social\n"
        "  FROM norva_ven.romaneio r\n"
        "  JOIN norva_ven.parametros par ON par.codigo_empresa = r.codigo_empresa\n"
        "  LEFT JOIN norva_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora\n"
        "  LEFT JOIN norva_ven.entidade en ON en.id_entidade = t.id_entidade\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND ") + kQualifies);
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    const auto text = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toString(); };
    // The values are assigned by position, so their order has to follow the order of the fields in
    // TripHeader.
    return TripHeader{text("viag_codigo_externo"), text("viag_ttra_codigo"), text("viag_pgpg_codigo"),
                      text("documento_transportador"), text("razao_social")};
}

// Which condition of the trip's qualification fails, in the order the refusal lists them; empty when
// every one holds or the manifest is not found.
QString TrafegusQueries::refusalReason()
{
    // The branches are the conditions of kQualifies turned round, so a change to one has to be
    // made in the other, or a manifest is refused without a reason. CASE stops at the first match:
    // a cancelled manifest that is also a transshipment is reported as cancelled only.
    db::Query query(m_session, QStringLiteral(
        "SELECT CASE WHEN UPPER(COALESCE(r.situacao, ' ')) = 'C' THEN 'o romaneio está cancelado.'\n"
        "            WHEN COALESCE(r.transbordo_carga, 0) <> 0 THEN 'o romaneio é transbordo.'\n"
        "            WHEN NOT EXISTS (SELECT 1 FROM norva_mat.nota_saida ns WHERE ns.sequencial_romaneio = r.sequencial_romaneio)\n"
        "                 THEN 'o romaneio não possui nota fiscal de saída.'\n"
        "            WHEN EXISTS (SELECT 1 FROM norva_mat.nota_saida ns\n"
        "                           JOIN norva_mat.nota_devolucao nd ON nd.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "                          WHERE ns.sequencial_romaneio = r.sequencial_romaneio)\n"
        "                 THEN 'o romaneio possui nota devolvida.'\n"
        "            ELSE '' END motivo\n"
        "  FROM norva_ven.romaneio r\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    return query.isEmpty() ? QString() : query.value(0, QStringLiteral("motivo")).toString();
}

// Reads vehicle, driver and helper in one row. All joins are outer, so a manifest that lacks any
// of them still returns a crew, and only a manifest that is not found returns nothing. Unlike the
// header query, this one does not test whether the manifest qualifies as a trip.
std::optional<TripCrew> TrafegusQueries::crew()
{
    // Q_Romaneio's vehicle and driver (Q_VeiculoTrafegus, Q_MotoristaTrafegus) and the first helper of
    // Q_BuscaAjudanteRomaneio.
    db::Query query(m_session, QStringLiteral(
        "SELECT r.codigo_veiculo,\n"
        "       REPLACE(COALESCE(r.placa_veiculo, e.numero_placa), ' ', '') placa,\n"
        "       CASE e.tipo_rodado WHEN '00' THEN '1' WHEN '03' THEN '2' WHEN '01' THEN '3'\n"
        "                          WHEN '04' THEN '5' WHEN '05' THEN '6' WHEN '02' THEN '7' END tipo_rodado,\n"
        "       TRIM(em.cpf_cnpj) cpf_moto, TRIM(m.nome) motorista_nome, m.id_entidade id_entidade_motorista,\n"
        "       CASE WHEN r.codigo_ajudante1 IS NULL AND r.codigo_ajudante2 IS NULL THEN 0 ELSE 1 END possui_entregador,\n"
        "       TRIM(ea.cpf_cnpj) cpf_cnpj_entregador, TRIM(a.nome) entregador_nome, a.id_entidade id_entidade_entregador,\n"
        "       COALESCE(r.id_viagem_trafegus, '0') id_viagem_trafegus, r.polyline_roteirizador\n"
        "  FROM norva_ven.romaneio r\n"
        "  LEFT JOIN norva_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo\n"
        "  LEFT JOIN norva_rh.funcionario m ON m.codigo_funcionario = r.codigo_motorista\n"
        "  LEFT JOIN norva_ven.entidade em ON em.id_entidade = m.id_entidade\n"
        "  LEFT JOIN norva_rh.funcionario a ON a.codigo_funcionario = r.codigo_ajudante1\n"
        "  LEFT JOIN norva_ven.entidade ea ON ea.id_entidade = a.id_entidade\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    const auto text = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toString(); };
    const auto key = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toInt(); };
    TripCrew crew;
    crew.codigoVeiculo = key("codigo_veiculo");
    // The plate written on the manifest takes precedence over the one in the vehicle's record, and
    // the query removes its spaces.
    crew.placa = text("placa");
    // Already translated by the CASE in the query, for example '03' to '2' and '04' to '5'. A code
    // that is not listed there gives null and not a default.
    crew.tipoRodado = text("tipo_rodado");
    crew.cpfMotorista = text("cpf_moto");
    crew.nomeMotorista = text("motorista_nome");
    crew.idEntidadeMotorista = key("id_entidade_motorista");
    crew.possuiEntregador = key("possui_entregador") == 1;
    crew.cpfAjudante = text("cpf_cnpj_entregador");
    crew.nomeAjudante = text("entregador_nome");
    crew.idEntidadeAjudante = key("id_entidade_entregador");
    // The query returns '0' for a manifest whose id_viagem_trafegus is null, so '0' has to be read
    // as no stored trip. The column is the one tripInserted writes.
    crew.idViagemTrafegus = text("id_viagem_trafegus").trimmed();
    crew.polyline = text("polyline_roteirizador");
    return crew;
}

// Reads the company's own address as the place of origin. It does not pass through placeOf: the
// texts are trimmed but not shortened, and the number stays apart from the address. Customer code,
// coordinates, CNPJ and IBGE code are not set here.
TripPlace TrafegusQueries::Q_OrigemEmpresaTrafegus()
{
    db::Query query(m_session, QStringLiteral(
        "SELECT nome_fantasia, endereco, norva.so_numero(cep) cep, numero, bairro, cidade, uf\n"
        "  FROM norva_fis.empresa\n"
        " WHERE codigo_empresa = :codigo_empresa"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.open();
    TripPlace place;
    // A company that is not found yields a place with nothing filled in and no error, so the
    // caller has to check the fields it needs.
    if (query.isEmpty())
        return place;
    const auto text = [&](const char* name) { return query.value(0, QString::fromLatin1(name)).toString().trimmed(); };
    place.nomeFantasia = text("nome_fantasia");
    place.endereco = text("endereco");
    place.cep = text("cep");
    place.numero = text("numero");
    place.bairro = text("bairro");
    place.municipio = text("cidade");
    place.estado = text("uf");
    return place;
}

// Lists the delivery places of the manifest's orders by loading order. Orders with the same
// customer, place and loading order collapse into one entry, but the same customer under two
// loading orders appears twice, because ordem_carregamento takes part in the DISTINCT.
QList<TripPlace> TrafegusQueries::Q_LocalEntregaTrafegus()
{
    // PostgreSQL accepts only selected expressions in the ORDER BY of a SELECT DISTINCT, so the
    // sort columns have to stay in kPlaceColumns. MIN keeps the IBGE lookup to one value where a
    // city name occurs twice in a state; without it a second match would raise an error. State
    // 'EX' is left out, and the COALESCE keeps places with a null state, which a bare <> would
    // drop.
    db::Query query(m_session, QStringLiteral(
        "SELECT DISTINCT ") + kPlaceColumns + QStringLiteral(",\n"
        "       (SELECT MIN(ci.codigo_municipio_ibge) FROM norva_fin.cidade ci\n"
        "         WHERE UPPER(ci.descricao) = UPPER(TRIM(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cidade ELSE le.cidade END))\n"
        "           AND ci.uf = UPPER(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END)) codigo_municipio_ibge\n"
        "  FROM norva_ven.pedido p\n"
        "  JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio\n"
        "  JOIN norva_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)\n"
        "  LEFT JOIN norva_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega\n"
        " WHERE r.codigo_empresa = :codigo_empresa\n"
        "   AND r.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND UPPER(COALESCE(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END, ' ')) <> 'EX'\n"
        " ORDER BY p.ordem_carregamento, c.codigo_cliente, le.sequencial_local_entrega"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    QList<TripPlace> places;
    for (int row = 0; row < query.rowCount(); ++row)
        places.append(placeOf(query, row));
    return places;
}

// Lists the transport documents (CT-e) that cover one customer's invoices on this manifest,
// limited to those whose situacao is 'A'. The customer is compared with the one on the invoice,
// not on the order. The list is empty when nothing matches.
QList<TripTransportDocument> TrafegusQueries::Q_ConhecimentosTrafegus(qint64 codigoCliente)
{
    // The joins give one row per invoice, so a CT-e that covers three invoices of the customer
    // comes up three times; DISTINCT reduces it to one document.
    db::Query query(m_session, QStringLiteral(
        "SELECT DISTINCT ct.id_cte, ct.numero_documento, ct.valor_prestacao_servico_total\n"
        "  FROM norva_fis.cte ct\n"
        "  JOIN norva_fis.cte_viagem cv ON cv.id_cte = ct.id_cte\n"
        "  JOIN norva_fis.cte_viagem_pedido cvp ON cvp.id_cte_viagem = cv.id_cte_viagem\n"
        "  JOIN norva_mat.nota_saida ns ON ns.sequencial_nota_saida = cvp.sequencial_nota_saida\n"
        " WHERE ct.situacao = 'A'\n"
        "   AND ns.codigo_empresa = :codigo_empresa\n"
        "   AND ns.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND ns.codigo_cliente = :codigo_cliente\n"
        " ORDER BY ct.id_cte"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.bind(QStringLiteral("codigo_cliente"), codigoCliente);
    query.open();
    QList<TripTransportDocument> documents;
    for (int row = 0; row < query.rowCount(); ++row) {
        TripTransportDocument document;
        document.idCte = query.value(row, QStringLiteral("id_cte")).toInt();
        document.numero = query.value(row, QStringLiteral("numero_documento")).toString();
        document.valor = query.value(row, QStringLiteral("valor_prestacao_servico_total")).toString();
        documents.append(document);
    }
    return documents;
}

// Lists the invoices covered by one CT-e, in order of their number. The situacao of the CT-e is
// not tested here; the two methods that hand out an idCte already filter on it.
QList<TripInvoice> TrafegusQueries::Q_NFeConhecimentosTrafegus(qint64 idCte)
{
    // The conditions on company and manifest keep out invoices of the same CT-e that travel on
    // another manifest. The join to nota_fiscal is an inner one, so an outgoing invoice without a
    // row there is not listed.
    db::Query query(m_session, QStringLiteral(
        "SELECT nf.numero vnfi_numero, ns.sequencial_pedido vnfi_pedido, nf.valor_total vnfi_valor\n"
        "  FROM norva_fis.cte_viagem cv\n"
        "  JOIN norva_fis.cte_viagem_pedido cvp ON cvp.id_cte_viagem = cv.id_cte_viagem\n"
        "  JOIN norva_mat.nota_saida ns ON ns.sequencial_nota_saida = cvp.sequencial_nota_saida\n"
        "  JOIN norva_nfe.nota_fiscal nf ON nf.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        " WHERE cv.id_cte = :id_cte\n"
        "   AND ns.codigo_empresa = :codigo_empresa\n"
        "   AND ns.sequencial_romaneio = :sequencial_romaneio\n"
        " ORDER BY nf.numero"));
    query.bind(QStringLiteral("id_cte"), idCte);
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    QList<TripInvoice> invoices;
    for (int row = 0; row < query.rowCount(); ++row)
        invoices.append({query.value(row, QStringLiteral("vnfi_numero")).toString(),
                         query.value(row, QStringLiteral("vnfi_pedido")).toString(),
                         query.value(row, QStringLiteral("vnfi_valor")).toString()});
    return invoices;
}

// Picks a single CT-e for the whole manifest: the one of the order with the lowest
// ordem_carregamento, and the lowest id_cte when that order has several. With loading orders 1, 2
// and 3 it is the one of order 1. Unlike Q_ConhecimentosTrafegus it does not look at the customer.
std::optional<TripTransportDocument> TrafegusQueries::Q_ConhecimentoUltimaEntregaTrafegus()
{
    // Ascending order in PostgreSQL puts nulls last, so an order without a loading position is
    // chosen only when no other has a CT-e. LIMIT 1 makes a DISTINCT needless.
    db::Query query(m_session, QStringLiteral(
        "SELECT ct.id_cte, ct.numero_documento, ct.valor_prestacao_servico_total\n"
        "  FROM norva_fis.cte ct\n"
        "  JOIN norva_fis.cte_viagem cv ON cv.id_cte = ct.id_cte\n"
        "  JOIN norva_fis.cte_viagem_pedido cvp ON cvp.id_cte_viagem = cv.id_cte_viagem\n"
        "  JOIN norva_mat.nota_saida ns ON ns.sequencial_nota_saida = cvp.sequencial_nota_saida\n"
        "  JOIN norva_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido\n"
        " WHERE ct.situacao = 'A'\n"
        "   AND ns.codigo_empresa = :codigo_empresa\n"
        "   AND ns.sequencial_romaneio = :sequencial_romaneio\n"
        " ORDER BY p.ordem_carregamento, ct.id_cte\n"
        " LIMIT 1"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    TripTransportDocument document;
    document.idCte = query.value(0, QStringLiteral("id_cte")).toInt();
    document.numero = query.value(0, QStringLiteral("numero_documento")).toString();
    document.valor = query.value(0, QStringLiteral("valor_prestacao_servico_total")).toString();
    return document;
}

// Records that the trip exists at the other end. Status 1 and the trip id are written by one
// statement, so the manifest cannot be left with one and not the other. An unknown manifest
// matches no row, and the method does not report it.
void TrafegusQueries::tripInserted(const QString& codViagem)
{
    db::Query update(m_session, QStringLiteral(
        "UPDATE norva_ven.romaneio SET status_monitoramento = 1, id_viagem_trafegus = :id_viagem_trafegus\n"
        " WHERE codigo_empresa = :codigo_empresa AND sequencial_romaneio = :sequencial_romaneio"));
    update.bind(QStringLiteral("id_viagem_trafegus"), codViagem);
    update.bind(QStringLiteral("codigo_empresa"), m_company);
    update.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    update.execute();
}

// Changes the monitoring status alone. The id_viagem_trafegus stays as it was, so crew() goes on
// returning the stored trip id whatever status is set. The value is written without a range check.
void TrafegusQueries::setStatus(int status)
{
    db::Query update(m_session, QStringLiteral(
        "UPDATE norva_ven.romaneio SET status_monitoramento = :status_monitoramento\n"
        " WHERE codigo_empresa = :codigo_empresa AND sequencial_romaneio = :sequencial_romaneio"));
    update.bind(QStringLiteral("status_monitoramento"), status);
    update.bind(QStringLiteral("codigo_empresa"), m_company);
    update.bind(QStringLiteral("sequencial_romaneio"), m_romaneio);
    update.execute();
}

// The code is kept on the vehicle and not on the manifest, so neither the company nor the manifest
// of this object takes part in the update.
void TrafegusQueries::storeVehicleCode(qint64 codigoVeiculo, const QString& code)
{
    gravaIdIntegracao(m_session, QStringLiteral("UPDATE norva_fro.equipamento SET id_integracao_trafegus = :id WHERE codigo_equipamento = :chave"), code, codigoVeiculo);
}

// The key is the id_entidade and not the employee code. crew() returns it for the driver and for
// the helper alike, so both can be stored through this method, in the same column. If several
// employee rows share the entity, all of them receive the code.
void TrafegusQueries::storeEmployeeCode(qint64 idEntidade, const QString& code)
{
    gravaIdIntegracao(m_session, QStringLiteral("UPDATE norva_rh.funcionario SET id_motorista_trafegus = :id WHERE id_entidade = :chave"), code, idEntidade);
}

} // namespace monitoring::trafegus
