/*
 * Keeps one expense sheet per manifest, with one toll line on it, by updating what is there and
 * inserting what is not. lancaDespesaPedagio leads: it reads the setup values, finds or creates
 * the sheet, then writes the line, which needs the sheet's key and so comes last. Setup values
 * stay in the object after their first read and are not kept per company, so one object fits a run
 * of a single company. Missing setup and refused inserts raise falhas and the posting goes on; the
 * lookups and the sheet's update run outside that recovery.
 */
#include "planners/TollPosting.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "core/Error.h"
#include "planners/InconsistencyRecorder.h"

const QString TollPosting::MensagemSemCategoria =
    QStringLiteral("Não foi configurado a Categoria de Viagem no Parametros de Vendas.");
const QString TollPosting::MensagemSemFornecedor = QStringLiteral("Não Existe nenhuma Fornecedor vinculados a Empresa.");

namespace {

// Keys travel as double and are bound as 64-bit integers, any fraction dropped: 1234.0 is bound as
// 1234. A double holds whole numbers exactly up to 2^53, which is the limit for keys passed this
// way.
db::Value key(double number) { return db::Value(qint64(number)); }

} // namespace

TollPosting::TollPosting(db::Session& session, InconsistencyRecorder& recorder, double idTipoDespesaPedagio)
    : m_session(session), m_recorder(recorder), m_idTipoDespesaPedagio(idTipoDespesaPedagio)
{
}

db::Value TollPosting::categoriaViagem(double codigo_empresa)
{
    // The optional tells "not read yet" from "read and null". A null category is remembered as
    // well, so a company without one costs a single query however many routes are posted.
    if (!m_categoria) {
        db::Query query(m_session, QStringLiteral("SELECT p.id_categoria_viagem\n"
                                                  "FROM norva_ven.parametros p\n"
                                                  "WHERE p.codigo_empresa = :codigo_empresa"));
        query.bind(QStringLiteral("codigo_empresa"), key(codigo_empresa));
        m_categoria = query.scalar();
    }
    return *m_categoria;
}

// The returned reference points into m_tipoDespesa, which is filled once and not reset, so it
// stays valid as long as the object does.
const TollPosting::ExpenseType& TollPosting::tipoDespesa()
{
    if (!m_tipoDespesa) {
        db::Query query(m_session, QStringLiteral("SELECT TD.ID_GRUPO_DESPESA, TD.NECESSITA_APROVACAO\n"
                                                  "FROM NORVA_FRO.TIPO_DESPESA TD\n"
                                                  "WHERE TD.SEQUENCIAL_TIPO_DESPESA = :SEQUENCIAL_TIPO_DESPESA"));
        query.bind(QStringLiteral("SEQUENCIAL_TIPO_DESPESA"), key(m_idTipoDespesaPedagio));
        query.open();
        ExpenseType type;
        // The emptiness test comes first because row 0 may not exist. A flag of 1 gives situation
        // "P"; another value, or an expense type that is not found, gives "A", in the latter case
        // with a null group.
        const bool needsApproval = !query.isEmpty() && query.value(0, QStringLiteral("NECESSITA_APROVACAO")).toInt() == 1;
        type.idGrupoDespesa = query.isEmpty() ? db::Value() : query.value(0, QStringLiteral("ID_GRUPO_DESPESA"));
        type.situacaoAprovacao = needsApproval ? QStringLiteral("P") : QStringLiteral("A");
        m_tipoDespesa = type;
    }
    return *m_tipoDespesa;
}

// The company reaches its supplier through the entity whose cpf_cnpj equals the company's cgc;
// both texts must be written alike to match. The ordering makes the choice repeatable when several
// suppliers match: with codes 40 and 12, 12 comes first.
db::Value TollPosting::fornecedorEmpresa(double codigo_empresa)
{
    if (!m_fornecedor) {
        db::Query query(m_session, QStringLiteral("SELECT f.codigo_fornecedor\n"
                                                  "FROM norva_fis.empresa emp, norva_ven.entidade et, norva_mat.fornecedor f\n"
                                                  "WHERE f.id_entidade = et.id_entidade\n"
                                                  "AND et.cpf_cnpj = emp.cgc\n"
                                                  "AND emp.codigo_empresa = :codigo_empresa\n"
                                                  "ORDER BY f.codigo_fornecedor"));
        query.bind(QStringLiteral("codigo_empresa"), key(codigo_empresa));
        m_fornecedor = query.scalar();
    }
    return *m_fornecedor;
}

// A null result means that the manifest has no sheet yet, and lancaDespesaPedagio chooses between
// update and insert by it. The value is not kept in the object, since it differs by manifest and
// changes once the sheet is inserted.
db::Value TollPosting::sheetOf(double romaneio)
{
    db::Query query(m_session, QStringLiteral("SELECT SEQUENCIAL_CONTROLE FROM NORVA_FRO.LANCAMENTO_DESPESA\n"
                                              "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    query.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(romaneio));
    return query.scalar();
}

// One route can add up to four to falhas: no category, a refused sheet insert, no supplier and a
// refused expense line. The count is added to, not reset, so the caller sets its starting value.
void TollPosting::lancaDespesaPedagio(const QString& placa, int& falhas, double romaneio, double codigoVeiculo,
                                      double codigo_empresa, double kmInicial, double kmFinal, int quantidadeEntrega,
                                      double valorPedagio, const QDate& dataViagem, const QDate& dataFinalViagem)
{
    // An expense type of zero or less turns the posting off: nothing is read, recorded or counted.
    if (m_idTipoDespesaPedagio <= 0)
        return;

    db::Value categoria = categoriaViagem(codigo_empresa);
    // The problem is recorded for each route, although the query ran once: three routes without a
    // category add three to falhas. This happens even when the sheet exists already and the
    // category is not going to be written.
    if (categoria.isNull()) {
        m_recorder.routeProblem(romaneio, placa, MensagemSemCategoria);
        ++falhas;
        categoria = db::Value(qint64(0));
    }
    // Called for its effect alone: the expense type is read before this route's first write, and
    // upsertExpenseLine then finds it in memory.
    tipoDespesa();

    db::Value sheet = sheetOf(romaneio);
    // A manifest posted again keeps its sheet. The vehicle, the odometer readings, the end date
    // and the delivery count are refreshed; the start date, the owner and the category stay as
    // they were inserted.
    if (!sheet.isNull()) {
        db::Query update(m_session, QStringLiteral(
            "UPDATE NORVA_FRO.LANCAMENTO_DESPESA SET CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO,\n"
            "  KM_INICIAL = :KM_INICIAL, KM_FINAL = :KM_FINAL, DATA_FINAL_VIAGEM = :DATA_FINAL_VIAGEM,\n"
            "  QUANTIDADE_ENTREGA = :QUANTIDADE_ENTREGA\n"
            "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
        update.bind(QStringLiteral("CODIGO_EQUIPAMENTO"), key(codigoVeiculo));
        update.bind(QStringLiteral("KM_INICIAL"), kmInicial);
        update.bind(QStringLiteral("KM_FINAL"), kmFinal);
        update.bind(QStringLiteral("DATA_FINAL_VIAGEM"), dataFinalViagem);
        update.bind(QStringLiteral("QUANTIDADE_ENTREGA"), quantidadeEntrega);
        update.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(romaneio));
        update.execute();
    } else {
        insertSheet(placa, falhas, romaneio, codigoVeiculo, kmInicial, kmFinal, quantidadeEntrega, dataViagem,
                    dataFinalViagem, categoria);
        // The key comes from a sequence inside the INSERT, so it has to be read back. It is still
        // null here when the insert was refused and recorded.
        sheet = sheetOf(romaneio);
    }

    // Handled like the category: the gap is recorded and counted, and 0 takes the supplier's place
    // so that the line is still attempted.
    db::Value fornecedor = fornecedorEmpresa(codigo_empresa);
    if (fornecedor.isNull()) {
        m_recorder.routeProblem(romaneio, placa, MensagemSemFornecedor);
        ++falhas;
        fornecedor = db::Value(qint64(0));
    }
    upsertExpenseLine(placa, falhas, romaneio, sheet, valorPedagio, dataViagem, fornecedor);
}

void TollPosting::insertSheet(const QString& placa, int& falhas, double romaneio, double codigoVeiculo,
                              double kmInicial, double kmFinal, int quantidadeEntrega, const QDate& dataViagem,
                              const QDate& dataFinalViagem, const db::Value& categoria)
{
    // The owner is looked up only when a sheet is created; updating an existing sheet does not
    // need it. The exception below is neither recorded nor counted here, and it leaves
    // lancaDespesaPedagio before the expense line is written.
    const db::Value proprietario = ConsultaCampo(m_session, QStringLiteral("NORVA_FRO.EQUIPAMENTO"),
                                                 QStringLiteral("CODIGO_PROPRIETARIO"),
                                                 QStringLiteral("CODIGO_EQUIPAMENTO"), db::Value(codigoVeiculo));
    // The owner is a number of the sheet; a vehicle without one cannot be posted at all.
    if (proprietario.isNull())
        throw norva::Error(QStringLiteral("Não foi possível converter variante do tipo (Null) no tipo (Double)"));

    db::Query insert(m_session, QStringLiteral(
        "INSERT INTO NORVA_FRO.LANCAMENTO_DESPESA (SEQUENCIAL_CONTROLE, CODIGO_EQUIPAMENTO, CODIGO_PROPRIETARIO,\n"
        "  DATA_VIAGEM, DATA_FINAL_VIAGEM, QUANTIDADE_ENTREGA, KM_INICIAL, KM_FINAL, SEQUENCIAL_ROMANEIO,\n"
        "  ID_CATEGORIA_VIAGEM)\n"
        "VALUES (NEXTVAL('norva_fro.sq_lancamento_despesa'), :CODIGO_EQUIPAMENTO, :CODIGO_PROPRIETARIO,\n"
        "  :DATA_VIAGEM, :DATA_FINAL_VIAGEM, :QUANTIDADE_ENTREGA, :KM_INICIAL, :KM_FINAL, :SEQUENCIAL_ROMANEIO,\n"
        "  :ID_CATEGORIA_VIAGEM)"));
    insert.bind(QStringLiteral("CODIGO_EQUIPAMENTO"), key(codigoVeiculo));
    insert.bind(QStringLiteral("CODIGO_PROPRIETARIO"), key(proprietario.toDouble()));
    insert.bind(QStringLiteral("DATA_VIAGEM"), dataViagem);
    insert.bind(QStringLiteral("DATA_FINAL_VIAGEM"), dataFinalViagem);
    insert.bind(QStringLiteral("QUANTIDADE_ENTREGA"), quantidadeEntrega);
    insert.bind(QStringLiteral("KM_INICIAL"), kmInicial);
    insert.bind(QStringLiteral("KM_FINAL"), kmFinal);
    insert.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), key(romaneio));
    // Bound as received: the category that was read, or the 0 that lancaDespesaPedagio put in
    // place of a null.
    insert.bind(QStringLiteral("ID_CATEGORIA_VIAGEM"), categoria);

    executeRecordingFailure(insert, placa, falhas, romaneio);
}

void TollPosting::upsertExpenseLine(const QString& placa, int& falhas, double romaneio, const db::Value& sheet,
                                    double valorPedagio, const QDate& dataOcorrencia, const db::Value& fornecedor)
{
    // Update the sheet's line of the expense type, or insert it when the sheet has none yet.
    db::Query upsert(m_session, QStringLiteral(
        "WITH ATUALIZADO AS (\n"
        "  UPDATE NORVA_FRO.ITEM_LANCAMENTO_DESPESA ILD\n"
        "     SET DATA_OCORRENCIA = :DATA_OCORRENCIA, VALOR_DESPESA = :VALOR_DESPESA,\n"
        "         ID_GRUPO_DESPESA = :ID_GRUPO_DESPESA, ORIGEM = 'A', CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
        "         SITUACAO_APROVACAO = :SITUACAO_APROVACAO, DATA_CRIACAO = DATE_TRUNC('second', STATEMENT_TIMESTAMP()::timestamp), USUARIO_CRIACAO = SESSION_USER\n"
        "   WHERE ILD.SEQUENCIAL_CONTROLE = :SEQUENCIAL_CONTROLE\n"
        "     AND ILD.SEQUENCIAL_TIPO_DESPESA = :SEQUENCIAL_TIPO_DESPESA\n"
        "  RETURNING 1)\n"
        "INSERT INTO NORVA_FRO.ITEM_LANCAMENTO_DESPESA (SEQUENCIAL_ITEM_LANCAMENTO, SEQUENCIAL_CONTROLE,\n"
        "  SEQUENCIAL_TIPO_DESPESA, DATA_OCORRENCIA, VALOR_DESPESA, ID_GRUPO_DESPESA, ORIGEM, CODIGO_FORNECEDOR,\n"
        "  SITUACAO_APROVACAO, DATA_CRIACAO, USUARIO_CRIACAO)\n"
        "SELECT NEXTVAL('norva_fro.sq_item_lancamento_despesa'), CAST(:SEQUENCIAL_CONTROLE AS BIGINT),\n"
        "  CAST(:SEQUENCIAL_TIPO_DESPESA AS BIGINT), CAST(:DATA_OCORRENCIA AS TIMESTAMP(0)),\n"
        "  CAST(:VALOR_DESPESA AS NUMERIC), CAST(:ID_GRUPO_DESPESA AS BIGINT), 'A', CAST(:CODIGO_FORNECEDOR AS BIGINT),\n"
        "  CAST(:SITUACAO_APROVACAO AS VARCHAR), DATE_TRUNC('second', STATEMENT_TIMESTAMP()::timestamp), SESSION_USER\n"
        " WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADO)"));
    // The sheet and the expense type together identify the line. Posting a manifest at 35.50
    // inserts it; posting it again at 40.00 updates that line, RETURNING yields a row and the
    // INSERT selects nothing. The update also renews DATA_CRIACAO and USUARIO_CRIACAO.
    const ExpenseType& type = tipoDespesa();
    upsert.bind(QStringLiteral("DATA_OCORRENCIA"), dataOcorrencia);
    upsert.bind(QStringLiteral("VALOR_DESPESA"), valorPedagio);
    upsert.bind(QStringLiteral("ID_GRUPO_DESPESA"), type.idGrupoDespesa);
    // No null test is needed, because the caller has already replaced a missing supplier with 0.
    upsert.bind(QStringLiteral("CODIGO_FORNECEDOR"), key(fornecedor.toDouble()));
    upsert.bind(QStringLiteral("SITUACAO_APROVACAO"), type.situacaoAprovacao);
    // Tested before the conversion: a double cannot carry a null, so converting first would bind
    // some number as the sheet's key.
    upsert.bind(QStringLiteral("SEQUENCIAL_CONTROLE"), sheet.isNull() ? db::Value() : key(sheet.toDouble()));
    upsert.bind(QStringLiteral("SEQUENCIAL_TIPO_DESPESA"), key(m_idTipoDespesaPedagio));

    executeRecordingFailure(upsert, placa, falhas, romaneio);
}

void TollPosting::executeRecordingFailure(db::Query& statement, const QString& placa, int& falhas, double romaneio)
{
    // PostgreSQL refuses the rest of a transaction after a failed statement: the run goes on past it.
    db::runRecoverable(m_session, [&] { statement.execute(); }, [&](const db::DatabaseError& error) {
        // The database's own message becomes the route problem, under the same manifest and plate
        // as the setup problems.
        m_recorder.routeProblem(romaneio, placa, error.message());
        ++falhas;
    });
}
