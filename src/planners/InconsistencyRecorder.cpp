/*
 * Turns a problem of an import into a record with its own ID and sends it to the in-memory list or
 * the database table, as the target says. Order failures and route problems both end in record;
 * only the former first deletes what the table holds for the order. The ID is put in the key list
 * last, for both targets.
 */
#include "planners/InconsistencyRecorder.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "planners/InconsistencyList.h"

InconsistencyRecorder::InconsistencyRecorder(db::Session& session, InconsistencyList& list, Target target,
                                             double codigoEmpresa)
    : m_session(session), m_list(list), m_target(target), m_codigoEmpresa(codigoEmpresa)
{
}

void InconsistencyRecorder::orderCheckFailed(double romaneio, double pedido, const QString& placa, const QString& message)
{
    // With the table as target, the newest failure replaces the earlier ones of the order; entries
    // already in the in-memory list stay, since the delete touches the table alone.
    limpaInconsistenciaPedido(romaneio, pedido);
    record(romaneio, pedido, placa, message);
}

void InconsistencyRecorder::routeProblem(double romaneio, const QString& placa, const QString& message)
{
    // Nothing is deleted first, so several problems stored under order 0 stand side by side.
    record(romaneio, 0, placa, message);
}

// The manifest number is ignored: rows of the order go whichever manifest they were recorded
// under.
void InconsistencyRecorder::limpaInconsistenciaPedido(double, double pedido)
{
    // Compared as a number: an order number read with decimals must find nothing, not fail.
    db::Query query(m_session, QStringLiteral("DELETE FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS\n"
                                              "WHERE SEQUENCIAL_PEDIDO =CAST(:SEQUENCIAL_PEDIDO AS NUMERIC)"));
    query.bind(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
    query.execute();
}

void InconsistencyRecorder::record(double romaneio, double pedido, const QString& placa, const QString& message)
{
    ReturnInconsistency inconsistency;
    // The ID comes from the database sequence even for the in-memory list, because key list 1
    // needs one in either case.
    inconsistency.id = ProximoSequencial(m_session, QStringLiteral("NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"));
    inconsistency.romaneio = romaneio;
    inconsistency.pedido = pedido;
    inconsistency.descricao = message;
    inconsistency.codigoEmpresa = m_codigoEmpresa;
    inconsistency.placa = placa;

    if (m_target == Target::List) {
        inconsistency.dataImportacao = DataHoraServidor(m_session);
        m_list.append(inconsistency);
    } else {
        // The service import keeps the date without time.
        db::Query insert(m_session, QStringLiteral(
            "INSERT INTO NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO,\n"
            "  SEQUENCIAL_PEDIDO, DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, PLACA)\n"
            "VALUES (:ID_INCONSISTENCIA, :SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO, :DESCRICAO_INCONSISTENCIA,\n"
            "  :CODIGO_EMPRESA, CURRENT_DATE, :PLACA)"));
        // Keys as whole numbers: a double's text ("5e+05") is no bigint.
        insert.bind(QStringLiteral("ID_INCONSISTENCIA"), qint64(inconsistency.id));
        insert.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), qint64(romaneio));
        insert.bind(QStringLiteral("SEQUENCIAL_PEDIDO"), qint64(pedido));
        insert.bind(QStringLiteral("DESCRICAO_INCONSISTENCIA"), message);
        insert.bind(QStringLiteral("CODIGO_EMPRESA"), qint64(m_codigoEmpresa));
        insert.bind(QStringLiteral("PLACA"), placa.isEmpty() ? db::Value() : db::Value(placa));
        insert.execute();
    }
    InsereClausulaIn(m_session, KeyInconsistencies, QVariant(inconsistency.id));
}
