/*
 * Turns the values of a return import into SQL on one session, with the optional parts of a
 * statement chosen by flags. readRunValues has to come first, because the manifest insert and the
 * order attachment bind the freight mode and user it keeps. insertRegister then yields the ID that
 * the routed-order rows and the stored file refer to. Two lists in NORVA.CLAUSULA_IN carry numbers
 * between statements: key 2 gathers manifests and key 3 the orders of a route. AjustaOrdemPedidos
 * reads key 2, so it belongs after the manifests and their orders. No method here opens or commits
 * a transaction; that is left to the caller.
 */
#include "planners/ReturnRegister.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"

namespace {

// The whole insert, not just its columns. Literals fill what the run does not decide: the manifest
// starts with LIBERADO 1, LOCAL_EXPEDICAO 'L' and zeros in the remaining flags and amounts. The
// optional columns are listed in every case, so a null bind stores NULL and a default of the table
// does not apply.
const QString kManifestColumns = QStringLiteral(
    "INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_SAIDA, CODIGO_VEICULO,\n"
    "  PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA, TIPO_TRANSPORTE, FRETE, CODIGO_MODALIDADE_FRETE, KM_INICIAL,\n"
    "  KM_FINAL, VALOR_PEDAGIO, VALOR_FRETE, VALE, SOBRA, DESPESA_ADICIONAL_FRETE, EXPORTACAO, EXPEDIDO,\n"
    "  EM_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO,\n"
    "  NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, EXPEDICAO_PALM, LIBERADO, LOCAL_EXPEDICAO, USUARIO_VISTO)\n"
    "VALUES (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, DATE_TRUNC('second', STATEMENT_TIMESTAMP()::timestamp), DATE_TRUNC('second', STATEMENT_TIMESTAMP()::timestamp), :CODIGO_VEICULO,\n"
    "  :PLACA_VEICULO, :SEQUENCIAL_TRANSPORTADORA, :TIPO_TRANSPORTE, :FRETE, :CODIGO_MODALIDADE_FRETE, 0,\n"
    "  :KM_FINAL, :VALOR_PEDAGIO, 0, 0, 0, 0, 0, 0,\n"
    "  0, 0, 0, 0, 0,\n"
    "  0, 0, 0, 0, 1, 'L', :USUARIO_VISTO)");

// The key-list writes of a new route travel with the manifest insert, in one round trip.
QString manifestStatement(bool clearRouteOrders, bool keyManifest)
{
    // Each part is a data-modifying CTE. PostgreSQL runs these to completion even though the main
    // insert never refers to them.
    QStringList parts;
    if (clearRouteOrders)
        parts << QStringLiteral("LIMPA_ROTA AS (DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 3)");
    if (keyManifest)
        parts << QStringLiteral("CHAVE_ROMANEIO AS (INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO)\n"
                                "  VALUES (2, CAST(:SEQUENCIAL_ROMANEIO AS BIGINT)))");
    if (parts.isEmpty())
        return kManifestColumns;
    // With both flags the text is "WITH LIMPA_ROTA AS (...), CHAVE_ROMANEIO AS (...) INSERT INTO
    // ...". The key insert reuses :SEQUENCIAL_ROMANEIO, so the flags add no new parameter to bind.
    return QStringLiteral("WITH ") + parts.join(QStringLiteral(",\n")) + QStringLiteral("\n") + kManifestColumns;
}

// Routed-order row, key 3 and the order's attachment columns, in one round trip per order.
QString attachmentStatement(const ReturnRegister::AttachmentRules& rules)
{
    // The routed row is inserted by a CTE and the order is changed by the main UPDATE, so both
    // succeed or fail as one statement. The CTE does not depend on the UPDATE finding a row.
    QString sql = QStringLiteral(
        "WITH ROTEIRIZADO AS (INSERT INTO NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO,\n"
        "    ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO, CODIGO_ROTA_VISILOG)\n"
        "  VALUES (:ID_RETORNO_ROTEIRIZADOR_PEDIDO, :ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :PLACA,\n"
        "    :ORDEM_CARREGAMENTO, :SEQUENCIAL_PEDIDO, :CODIGO_ROTA_VISILOG))");
    // The leading comma continues the WITH list, so this part has to be added before the UPDATE
    // text.
    if (rules.keyRouteOrders)
        sql += QStringLiteral(",\nCHAVE_PEDIDO AS (INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO)\n"
                              "  VALUES (3, CAST(:SEQUENCIAL_PEDIDO AS BIGINT)))");
    sql += QStringLiteral("\nUPDATE NORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                          "  USUARIO_INCLUSAO_ROMANEIO = :USUARIO, DATA_INCLUSAO_ROMANEIO = DATE_TRUNC('second', STATEMENT_TIMESTAMP()::timestamp)");
    // Same placeholder as in the routed row, so both rows get the same position. Without this rule
    // the position is kept in the routed row alone.
    if (rules.orderGetsPosition)
        sql += QStringLiteral(",\n  ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO");
    // These three placeholders exist only under this rule; attachOrder tests the same flag before
    // binding them.
    if (rules.monitoringRoute)
        sql += QStringLiteral(",\n  ROTA_MONITORAMENTO_ID = :ROTA_MONITORAMENTO_ID,"
                              " ROTA_MONITORAMENTO_CODIGO = :ROTA_MONITORAMENTO_CODIGO,"
                              " ROTA_MONITORAMENTO_POI = :ROTA_MONITORAMENTO_POI");
    // The fragments above extend the SET list with leading commas, so the WHERE clause must be
    // appended last.
    sql += QStringLiteral("\nWHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    return sql;
}

// Identifiers travel as double but are bound as 64-bit integers. The cast drops any fraction
// (1234.9 becomes 1234), and a double holds whole numbers exactly up to 2^53.
db::Value key(double number) { return db::Value(qint64(number)); }
// A null QString is also empty, so both forms are stored as NULL.
db::Value textOrNull(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(text); }

} // namespace

// The session is held by reference and must outlive this object. Freight mode and user stay unset
// until readRunValues is called.
ReturnRegister::ReturnRegister(db::Session& session, double codigoEmpresa)
    : m_session(session), m_codigoEmpresa(codigoEmpresa)
{
}

// Both values are kept in members so that the manifests and attachments of a run share them
// without another query each.
void ReturnRegister::readRunValues(const db::Value& fallbackModalidade)
{
    db::Query query(m_session, QStringLiteral("SELECT FRETE_PADRAO FROM NORVA_VEN.PARAMETROS\n"
                                              "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    query.bind(QStringLiteral("CODIGO_EMPRESA"), key(m_codigoEmpresa));
    const QString frete = query.scalar().toString();
    // With fallback "0", an empty FRETE_PADRAO gives "0", while a stored "1" is kept as "1".
    m_modalidadeFrete = frete.isEmpty() ? fallbackModalidade : db::Value(frete);
    m_usuario = UsuarioAtual(m_session);
}

double ReturnRegister::insertRegister(const QString& nomeArquivo)
{
    // The number is drawn before the insert, so it can be returned without reading the row back.
    const double id = ProximoSequencial(m_session, QStringLiteral("NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR"));
    db::Query insert(m_session, QStringLiteral(
        "INSERT INTO NORVA_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO,\n"
        "  NOME_ARQUIVO, SITUACAO)\n"
        "VALUES (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, DATE_TRUNC('second', STATEMENT_TIMESTAMP()::timestamp), :NOME_ARQUIVO, 'F')"));
    insert.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), key(id));
    insert.bind(QStringLiteral("CODIGO_EMPRESA"), key(m_codigoEmpresa));
    insert.bind(QStringLiteral("NOME_ARQUIVO"), textOrNull(nomeArquivo));
    insert.execute();
    return id;
}

// A separate update on the row that insertRegister created. An ID without a row changes nothing
// and is not reported here.
void ReturnRegister::storeFile(double idRetorno, const QByteArray& contents)
{
    db::Query update(m_session, QStringLiteral("UPDATE NORVA_VEN.RETORNO_ROTEIRIZADOR\n"
                                               "SET ARQUIVO = :ARQUIVO\n"
                                               "WHERE ID_RETORNO_ROTEIRIZADOR  = :ID_RETORNO_ROTEIRIZADOR"));
    update.bind(QStringLiteral("ARQUIVO"), contents);
    update.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), key(idRetorno));
    update.execute();
}

// The caller supplies the manifest number, which attachOrder must then repeat for each order of
// the route. When clearRouteOrders is set, call this before attaching the orders of the new route,
// or the delete also removes the numbers they put under key 3.
void ReturnRegister::insertManifest(const Manifest& manifest, bool clearRouteOrders, bool keyManifest)
{
    db::Query insert(m_session, manifestStatement(clearRouteOrders, keyManifest));
    insert.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(manifest.romaneio));
    insert.bind(QStringLiteral("CODIGO_EMPRESA"), key(m_codigoEmpresa));
    insert.bind(QStringLiteral("CODIGO_VEICULO"), manifest.codigoVeiculo);
    insert.bind(QStringLiteral("PLACA_VEICULO"), manifest.placaVeiculo);
    insert.bind(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), manifest.sequencialTransportadora);
    insert.bind(QStringLiteral("TIPO_TRANSPORTE"), manifest.tipoTransporte);
    insert.bind(QStringLiteral("FRETE"), manifest.frete);
    // Comes from the run, not from the manifest: the company's FRETE_PADRAO or the fallback given
    // to readRunValues.
    insert.bind(QStringLiteral("CODIGO_MODALIDADE_FRETE"), m_modalidadeFrete);
    insert.bind(QStringLiteral("KM_FINAL"), manifest.kmFinal);
    insert.bind(QStringLiteral("VALOR_PEDAGIO"), manifest.valorPedagio);
    insert.bind(QStringLiteral("USUARIO_VISTO"), textOrNull(m_usuario));
    insert.execute();
}

// An empty polyline overwrites whatever the manifest held with NULL.
void ReturnRegister::updatePolyline(double romaneio, const QString& polyline)
{
    db::Query update(m_session, QStringLiteral("UPDATE NORVA_VEN.ROMANEIO\n"
                                               "SET POLYLINE_ROTEIRIZADOR = :POLYLINE_ROTEIRIZADOR\n"
                                               "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    update.bind(QStringLiteral("POLYLINE_ROTEIRIZADOR"), textOrNull(polyline));
    update.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(romaneio));
    update.execute();
}

// Deletes by number without checking for attached orders, so the caller has to know that there are
// none. Key 2 is left as it is.
void ReturnRegister::deleteManifest(double romaneio)
{
    db::Query remove(m_session, QStringLiteral("DELETE FROM NORVA_VEN.ROMANEIO\n"
                                               "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    remove.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(romaneio));
    remove.execute();
}

// The same rules must shape the statement and the binds below. With the default rules the order
// number goes under key 3, and the order itself receives the manifest, user and time but no
// position.
void ReturnRegister::attachOrder(double idRetorno, const Attachment& attachment, const AttachmentRules& rules)
{
    db::Query attach(m_session, attachmentStatement(rules));
    attach.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR_PEDIDO"), key(attachment.idRoteirizado));
    attach.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), key(idRetorno));
    attach.bind(QStringLiteral("CODIGO_EMPRESA"), key(m_codigoEmpresa));
    attach.bind(QStringLiteral("PLACA"), textOrNull(attachment.placa));
    attach.bind(QStringLiteral("ORDEM_CARREGAMENTO"), attachment.ordemCarregamento);
    attach.bind(QStringLiteral("SEQUENCIAL_PEDIDO"), key(attachment.pedido));
    attach.bind(QStringLiteral("CODIGO_ROTA_VISILOG"), attachment.codigoRotaVisilog);
    attach.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(attachment.romaneio));
    attach.bind(QStringLiteral("USUARIO"), textOrNull(m_usuario));
    // Binding follows the text built by attachmentStatement, which leaves these names out when the
    // rule is off.
    if (rules.monitoringRoute) {
        attach.bind(QStringLiteral("ROTA_MONITORAMENTO_ID"), textOrNull(attachment.rotaMonitoramentoId));
        attach.bind(QStringLiteral("ROTA_MONITORAMENTO_CODIGO"), textOrNull(attachment.rotaMonitoramentoCodigo));
        attach.bind(QStringLiteral("ROTA_MONITORAMENTO_POI"), textOrNull(attachment.rotaMonitoramentoPoi));
    }
    attach.execute();
}

// The loop runs inside the server, so many manifests cost one round trip. A DO block takes no
// parameters, which is why the manifest numbers reach it through key 2. With nothing under that
// key the loop body does not run.
void ReturnRegister::AjustaOrdemPedidos()
{
    db::Query adjust(m_session, QStringLiteral(
        "DO $$\n"
        "DECLARE reg RECORD;\n"
        "BEGIN\n"
        "  FOR reg IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 2) LOOP\n"
        "    PERFORM pkg_romaneio.ajusta_sequencia_pedidos(reg.numero);\n"
        "  END LOOP;\n"
        "END\n"
        "$$"));
    adjust.execute();
}
