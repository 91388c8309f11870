/*
 * Runs the PathFind route-return import on text files against a PostgreSQL database and checks
 * what comes back. A positive result is the id of the stored return, 0 goes with a list of
 * inconsistencies and -1 with an error box. The import helper makes a new importer for a run and
 * keeps it in m_import, so a test can read its list afterwards, while the scripted dialogs are
 * shared and have to be cleared between runs of one test. Snapshots from state(), taken before and
 * after a run, show whether a failed one left rows behind.
 */
#include "ReturnImportTest.h"

#include "db/Query.h"
#include "planners/FileImportRun.h"
#include "planners/pathfind/PathFindReturnImport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace returnimport {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

// Prefix of the box shown when a run stops on an error, with the reason appended. The header and
// route-id refusals are whole messages and are compared without it.
const QString kErro = FileImportRun::MensagemErro;

// Keeps the importer alive after its run, because the inconsistency list and the failure count are
// read from it and not from the return value.
class PathFindImportTest : public ReturnImportTest {
protected:
    // Takes a fixture name, not a path, and returns the importer's result unchanged. The toll
    // expense type defaults to 1; tests pass 0 for a company without one.
    double import(const QString& file, double company, bool layout14_6, double tollType = 1)
    {
        // Replaces the importer of an earlier run, so lists and counters start afresh and m_import
        // describes the latest run only.
        m_import = std::make_unique<PathFindReturnImport>(session(), m_dialogs);
        // Set before processing starts, since the run posts its tolls under this type.
        m_import->idTipoDespesaPedagio = tollType;
        const QString path = fixturePath(file);
        return layout14_6 ? m_import->processaRetorno14_6(path, company) : m_import->processaRetorno(path, company);
    }

    // Declared before m_import: members are destroyed in reverse order, so the dialogs outlive the
    // importer that was given them.
    platform::ScriptedDialogs m_dialogs;
    std::unique_ptr<PathFindReturnImport> m_import;
};

// Runs that end with 0 or -1: the boxes shown, the list and a database holding nothing of the run.
struct FailedRun {
    const char* file;
    // Orders of the basic file belong to company 3, so the same file run for company 7 is refused
    // order by order.
    double company;
    bool layout14_6;
    // In the table, 0 comes with the inconsistencies box and -1 with one error box.
    double result;
    // Complete texts in the order shown; an additional box fails the case as much as a missing
    // one.
    QStringList boxes;
    QStringList list; // pedido|placa|mensagem, in the order found
};

// One table drives all the refusals, so a new failing file needs just a row. Each row is checked
// for its result, boxes, list, unchanged database and closed transaction.
TEST_F(PathFindImportTest, FailedRunsLeaveNothingBehind)
{
    const QString tamanho = PathFindReturnImport::MensagemCabecalhoTamanho;
    const QString inconsistencias = FileImportRun::MensagemInconsistencias;
    // Expected for the toll whose vehicle yields a null where a number is needed: this ends the
    // run with -1 instead of adding to the list.
    const QString conversao = kErro + QStringLiteral("Não foi possível converter variante do tipo (Null) no tipo (Double)");
    const QString naoEhDaEmpresa = QStringLiteral("O pedido não é da empresa selecionada.");
    const QString cancelado = QStringLiteral("O pedido está cancelado ou reprovado.");
    // The order number is 0 because the record concerns the route's plate and not one of its
    // orders.
    const QString semVeiculo = QStringLiteral("0|ZZZ9Z99|Veículo não cadastrado.");
    // Column positions in the messages count from 1 and include both ends: columns 44 to 58 are
    // the 15 characters of an order number. A missing, blank or short line therefore reads as an
    // empty number, reported as ''. The 14_6_id_no_meio.txt row shows that a run can end with 0
    // and the inconsistencies box while its list stays empty.
    const std::vector<FailedRun> runs = {
        {"cabecalho_89.txt", 3, false, -1, {tamanho}, {}},
        {"cabecalho_91.txt", 3, false, -1, {tamanho}, {}},
        {"vazio.txt", 3, false, -1, {tamanho}, {}},
        {"sem_header.txt", 3, false, -1, {PathFindReturnImport::MensagemCabecalhoInvalido}, {}},
        {"linha_vazia.txt", 3, false, -1, {kErro + QStringLiteral("'' não é um número válido (linha 3, colunas 44 a 58).")}, {}},
        {"linha_em_branco.txt", 3, false, -1, {kErro + QStringLiteral("'' não é um número válido (linha 3, colunas 44 a 58).")}, {}},
        {"linha_curta.txt", 3, false, -1, {kErro + QStringLiteral("'' não é um número válido (linha 2, colunas 44 a 58).")}, {}},
        {"numero_invalido.txt", 3, false, -1, {kErro + QStringLiteral("'91000X2' não é um número válido (linha 3, colunas 44 a 58).")}, {}},
        {"pedagio_invalido.txt", 3, false, -1, {kErro + QStringLiteral("'4,5.80' não é um número válido (linha 1, colunas 84 a 90).")}, {}},
        {"verificacoes.txt", 3, false, 0, {inconsistencias},
         {QStringLiteral("9199999|ABC-1234|") + naoEhDaEmpresa, QStringLiteral("9100015|ABC-1234|") + naoEhDaEmpresa,
          QStringLiteral("9100013|ABC-1234|O pedido já está vinculado ao romaneio 9190001."),
          QStringLiteral("9100011|ABC-1234|") + cancelado, QStringLiteral("9100012|ABC-1234|") + cancelado}},
        {"placa_desconhecida.txt", 3, false, 0, {inconsistencias}, {semVeiculo}},
        {"placa_sem_separador.txt", 3, false, 0, {inconsistencias}, {QStringLiteral("0|JKL-1M23|Veículo não cadastrado.")}},
        // No toll is posted for a route without a vehicle: its orders fail on the unknown plate.
        {"pedagio_placa_desconhecida.txt", 3, false, 0, {inconsistencias}, {semVeiculo}},
        {"pedagio_sem_proprietario.txt", 3, false, -1, {conversao}, {}},
        {"basico_valido.txt", 7, false, 0, {inconsistencias},
         {QStringLiteral("9100001|ABC-1234|") + naoEhDaEmpresa, QStringLiteral("9100002|ABC-1234|") + naoEhDaEmpresa,
          QStringLiteral("9100003|DEF 5678|") + naoEhDaEmpresa}},
        {"14_6_id_no_meio.txt", 7, true, 0, {inconsistencias}, {}},
        {"14_6_id_no_fim.txt", 7, true, -1, {PathFindReturnImport::MensagemIdRoute}, {}},
        {"14_6_id_em_branco.txt", 7, true, -1, {PathFindReturnImport::MensagemIdRoute}, {}},
    };
    for (const FailedRun& run : runs) {
        SCOPED_TRACE(run.file);
        // Boxes of the previous row would otherwise still be in the list compared below.
        m_dialogs.clear();
        // Taken anew for each row, so a difference is blamed on the file that caused it.
        const DatabaseState before = state();
        // Company 7 has no toll expense type configured.
        EXPECT_EQ(import(QString::fromLatin1(run.file), run.company, run.layout14_6, run.company == 7 ? 0 : 1), run.result);
        EXPECT_EQ(shownTexts(m_dialogs), run.boxes);
        // Order matters here: the records must come in the sequence in which the run met the
        // problems.
        EXPECT_EQ(listLines(m_import->inconsistencias()), run.list);
        EXPECT_EQ(state(), before);
        // The run opened its own transaction and must end it on failure too; if left open, the
        // next row would join it instead of starting clean.
        EXPECT_FALSE(session().inTransaction());
    }
}

// The same order stands in two routes of one file. The first route binds it to a manifest, so the
// second finds it already taken, although nothing has been committed yet.
TEST_F(PathFindImportTest, SecondLineOfARepeatedOrderNamesTheNewManifest)
{
    const DatabaseState before = state();
    EXPECT_EQ(import(QStringLiteral("pedido_repetido.txt"), 3, false), 0);
    // Has to stop the test when it fails, because at(0) needs a record to read.
    ASSERT_EQ(m_import->inconsistencias().count(), 1);
    const ReturnInconsistency record = m_import->inconsistencias().at(0);
    EXPECT_EQ(record.pedido, 9100001);
    // The plate is that of the second route, where the order was refused.
    EXPECT_EQ(record.placa, QStringLiteral("DEF 5678"));
    // The first route's manifest was drawn just before the second one's.
    EXPECT_EQ(record.descricao,
              QStringLiteral("O pedido já está vinculado ao romaneio %1.").arg(qint64(record.romaneio) - 1));
    EXPECT_EQ(record.codigoEmpresa, 3);
    EXPECT_TRUE(record.dataImportacao.isValid());
    // The first route had passed its checks, yet its manifest must go as well: one refused order
    // undoes the whole file.
    EXPECT_EQ(state(), before);
}

// Failures and list records are counted separately, so an unknown plate doesn't fill the list with
// one line per order.
TEST_F(PathFindImportTest, UnknownPlateFailsEveryOrderOfItsRouteWithOneRecord)
{
    EXPECT_EQ(import(QStringLiteral("placa_desconhecida.txt"), 3, false), 0);
    // Two orders of the unknown route failed without records of their own; the third route passed.
    EXPECT_EQ(m_import->failures(), 2);
    EXPECT_EQ(m_import->inconsistencias().count(), 1);
}

// Makes the database itself fail during a run, in three places, and expects the same outcome each
// time: -1, one box with the database's reason and no rows left.
TEST_F(PathFindImportTest, DatabaseErrorsInTheMiddleLeaveNothingBehind)
{
    struct Fault {
        const char* name;
        // SQL that breaks the schema before the run; tearDown must restore it fully, since the
        // next fault and the final import use the same database.
        QString setUp;
        QString tearDown;
        QString message;
    };
    // The trigger rejects just order 9100003, so other orders can be written before the error.
    // Dropping a sequence also drops its privileges, which is why the teardown grants them to
    // norva_user again after creating it.
    const Fault faults[] = {
        {"trigger", QStringLiteral(
             "CREATE FUNCTION norva_ven.falha_teste() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.sequencial_pedido = 9100003 THEN RAISE EXCEPTION 'falha simulada no pedido 9100003'; END IF; "
             "RETURN NEW; END $$;"
             "CREATE TRIGGER falha_no_meio BEFORE UPDATE ON norva_ven.pedido FOR EACH ROW "
             "EXECUTE FUNCTION norva_ven.falha_teste();"),
         QStringLiteral("DROP TRIGGER falha_no_meio ON norva_ven.pedido; DROP FUNCTION norva_ven.falha_teste();"),
         QStringLiteral("falha simulada no pedido 9100003")},
        {"routed order sequence", QStringLiteral("DROP SEQUENCE norva_ven.sq_retorno_roteirizador_pedido"),
         QStringLiteral("CREATE SEQUENCE norva_ven.sq_retorno_roteirizador_pedido START WITH 700000;"
                        "GRANT ALL ON norva_ven.sq_retorno_roteirizador_pedido TO norva_user"),
         QStringLiteral("Sequence NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO não existe!")},
        {"manifest sequence", QStringLiteral("DROP SEQUENCE norva_ven.sq_romaneio"),
         QStringLiteral("CREATE SEQUENCE norva_ven.sq_romaneio START WITH 500000;"
                        "GRANT ALL ON norva_ven.sq_romaneio TO norva_user"),
         QStringLiteral("Sequence NORVA_VEN.SQ_ROMANEIO não existe!")},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Schema changes need the owner's connection.
        testsupport::runSql(m_database->name(), fault.setUp);
        m_dialogs.clear();
        // Taken after the schema change, so that the comparison covers the run alone.
        const DatabaseState before = state();
        EXPECT_EQ(import(QStringLiteral("erro_no_meio.txt"), 3, false), -1);
        // The raised text must follow the prefix exactly, without context or error code added by
        // the driver.
        EXPECT_EQ(shownTexts(m_dialogs), QStringList{kErro + fault.message});
        EXPECT_EQ(state(), before);
        // An open transaction would also keep its locks on the tables, and the teardown, which
        // runs on another connection, would wait for them.
        EXPECT_FALSE(session().inTransaction());
        // The checks after the snapshot are EXPECTs, not ASSERTs, so a failed one still reaches
        // this line and the schema is repaired.
        testsupport::runSql(m_database->name(), fault.tearDown);
    }
    // Without a fault the same file imports, toll of its second route included.
    m_dialogs.clear();
    // Shows that the faults, and not the file, caused the failures above.
    EXPECT_GT(import(QStringLiteral("erro_no_meio.txt"), 3, false), 0);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.item_lancamento_despesa WHERE valor_despesa = 9.90")), 1);
}

// Follows one good file through all it writes: the stored return, a manifest per route, the
// orders' binding and the cleared work list.
TEST_F(PathFindImportTest, ValidBasicFileMakesManifestsAndStoresTheFile)
{
    const double id = import(QStringLiteral("basico_valido.txt"), 3, false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(shownTexts(m_dialogs), QStringList{FileImportRun::MensagemSucesso});
    EXPECT_EQ(m_import->inconsistencias().count(), 0);

    db::Query registro(session(), QStringLiteral("SELECT * FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id"));
    registro.bind(QStringLiteral("id"), qint64(id));
    registro.open();
    ASSERT_EQ(registro.rowCount(), 1);
    EXPECT_EQ(registro.value(0, QStringLiteral("CODIGO_EMPRESA")).toInt(), 3);
    // Stored as the bare file name, although the importer was given a full path.
    EXPECT_EQ(registro.value(0, QStringLiteral("NOME_ARQUIVO")).toString(), QStringLiteral("basico_valido.txt"));
    EXPECT_EQ(registro.value(0, QStringLiteral("SITUACAO")).toString(), QStringLiteral("F"));
    // The stored copy equals the file byte for byte, so line ends and encoding must not be
    // converted on the way.
    EXPECT_EQ(registro.value(0, QStringLiteral("ARQUIVO")).toByteArray(), fixtureBytes(QStringLiteral("basico_valido.txt")));
    EXPECT_TRUE(registro.value(0, QStringLiteral("DATA_IMPORTACAO")).toDateTime().isValid());

    db::Query romaneios(session(), QStringLiteral(
        "SELECT r.* FROM norva_ven.romaneio r WHERE r.sequencial_romaneio IN (SELECT p.sequencial_romaneio FROM "
        "norva_ven.pedido p WHERE p.sequencial_pedido IN (9100001, 9100003)) ORDER BY r.sequencial_romaneio"));
    // Orders 9100001 and 9100003 stand for the two routes; 9100002 shares the first one's
    // manifest. Sorting by manifest number gives file order, as the numbers are drawn route by
    // route.
    romaneios.open();
    ASSERT_EQ(romaneios.rowCount(), 2);
    struct ManifestRow {
        qint64 vehicle;
        double km;
        double toll;
        QString polyline;
    };
    // The first route has vehicle 1, 187.5 km, a toll of 45.80 and a drawing; the second has
    // vehicle 2, 92 km, no toll and no drawing.
    const ManifestRow expected[] = {{1, 187.5, 45.80, QStringLiteral("hxt~Cn|xmHf@kBvAsEbBmF")}, {2, 92, 0, QString()}};
    // The login of the connection, which the run writes as the user on manifests and orders.
    const QString user = scalarText(QStringLiteral("SELECT session_user::text"));
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(romaneios.value(row, QStringLiteral("CODIGO_EMPRESA")).toInt(), 3);
        EXPECT_EQ(romaneios.value(row, QStringLiteral("CODIGO_VEICULO")).toInt(), expected[row].vehicle);
        EXPECT_DOUBLE_EQ(romaneios.value(row, QStringLiteral("KM_FINAL")).toDouble(), expected[row].km);
        EXPECT_DOUBLE_EQ(romaneios.value(row, QStringLiteral("VALOR_PEDAGIO")).toDouble(), expected[row].toll);
        EXPECT_EQ(romaneios.value(row, QStringLiteral("POLYLINE_ROTEIRIZADOR")).toString(), expected[row].polyline);
        EXPECT_EQ(romaneios.value(row, QStringLiteral("TIPO_TRANSPORTE")).toString(), QStringLiteral("PR"));
        EXPECT_EQ(romaneios.value(row, QStringLiteral("FRETE")).toString(), QStringLiteral("E"));
        // This layout writes 0, whereas the 14_6 layout writes 9.
        EXPECT_EQ(romaneios.value(row, QStringLiteral("CODIGO_MODALIDADE_FRETE")).toString(), QStringLiteral("0"));
        EXPECT_EQ(romaneios.value(row, QStringLiteral("LIBERADO")).toInt(), 1);
        EXPECT_EQ(romaneios.value(row, QStringLiteral("LOCAL_EXPEDICAO")).toString(), QStringLiteral("L"));
        EXPECT_EQ(romaneios.value(row, QStringLiteral("USUARIO_VISTO")).toString(), user);
        EXPECT_TRUE(romaneios.value(row, QStringLiteral("DATA")).toDateTime().isValid());
        EXPECT_TRUE(romaneios.value(row, QStringLiteral("DATA_SAIDA")).toDateTime().isValid());
        for (const char* zero : {"EXPORTACAO", "EXPEDIDO", "VALOR_FRETE", "POSSUI_ROMANEIO_TRANSBORDO", "KM_INICIAL",
                                 "VALE", "SOBRA", "EM_EXPEDICAO", "IMPRESSO_FATURAMENTO", "IMPRESSO_ESTOQUE",
                                 "NAO_POSSUI_BO", "NAO_POSSUI_CHEQUE", "PAGAR_DESCARGA", "PAGAR_ENTREGA",
                                 "DESPESA_ADICIONAL_FRETE", "EXPEDICAO_PALM"}) {
            // The null test is separate because a null converted to a number could pass as zero;
            // these columns must hold a real 0.
            const db::Value value = romaneios.value(row, QString::fromLatin1(zero));
            EXPECT_TRUE(!value.isNull() && value.toDouble() == 0) << zero;
        }
    }

    // Positions 5 and 9 of the file became the delivery sequence 1 and 2 through the host routine.
    db::Query pedidos(session(), QStringLiteral(
        "SELECT p.sequencial_pedido, p.sequencial_romaneio, p.ordem_carregamento, p.usuario_inclusao_romaneio,"
        "       p.data_inclusao_romaneio, r.placa, r.ordem_carregamento posicao, r.id_retorno_roteirizador"
        "  FROM norva_ven.pedido p JOIN norva_ven.retorno_roteirizador_pedido r ON r.sequencial_pedido = p.sequencial_pedido"
        " WHERE p.sequencial_pedido BETWEEN 9100001 AND 9100003 ORDER BY 1"));
    pedidos.open();
    ASSERT_EQ(pedidos.rowCount(), 3);
    // The sequence restarts at 1 in each route and closes gaps: positions 5 and 9 become 1 and 2,
    // and position 1 of the second route stays 1.
    const int sequence[] = {1, 2, 1};
    // The routed-order row keeps the planner's own position, gaps included.
    const int position[] = {5, 9, 1};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(pedidos.value(row, QStringLiteral("ORDEM_CARREGAMENTO")).toInt(), sequence[row]);
        EXPECT_EQ(pedidos.value(row, QStringLiteral("POSICAO")).toInt(), position[row]);
        EXPECT_EQ(pedidos.value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble(), id);
        EXPECT_EQ(pedidos.value(row, QStringLiteral("USUARIO_INCLUSAO_ROMANEIO")).toString(), user);
        EXPECT_TRUE(pedidos.value(row, QStringLiteral("DATA_INCLUSAO_ROMANEIO")).toDateTime().isValid());
    }
    // The plate is kept as the file writes it, with its blank, even though matching treats blank
    // and hyphen alike.
    EXPECT_EQ(pedidos.value(2, QStringLiteral("PLACA")).toString(), QStringLiteral("DEF 5678"));

    // Key 2 held the run's manifests for the sequence adjustment; the lists are cleared when the run ends.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in")), 0);
}

// Each case damages the valid file in one spot, so the reason shown can come from that spot alone.
// The checks run before anything remains in the database.
TEST_F(PathFindImportTest, CutOrImpossibleFilesAreRefusedWithTheirReason)
{
    const QByteArray valid = fixtureBytes(QStringLiteral("basico_valido.txt"));
    // Line and column count from 1, as in the messages. It overwrites as many bytes as the text
    // has, so the text must fill the field with its padding or later columns keep their place but
    // the field holds old digits.
    const auto changed = [&](int line, int column, const QByteArray& text) {
        QList<QByteArray> lines = valid.split('\n');
        lines[line - 1].replace(column - 1, text.size(), text);
        return lines.join('\n');
    };
    // Splitting at the line feed keeps the carriage return on each line, so joining restores the
    // original line ends.
    const auto withoutLine = [&](int line) {
        QList<QByteArray> lines = valid.split('\n');
        lines.removeAt(line - 1);
        return lines.join('\n');
    };
    struct Case {
        const char* name;
        QByteArray contents;
        // Only the beginning of the message after the prefix; some cases leave out the line and
        // columns.
        QString reason;
    };
    const Case cases[] = {
        {"last order cut off", valid.left(valid.lastIndexOf("PEDIDO DEF")),
         QStringLiteral("A rota da linha 5 anuncia 1 entrega(s) e traz 0 pedido(s)")},
        {"order line lost in the middle", withoutLine(4), QStringLiteral("A rota da linha 1 anuncia 2 entrega(s) e traz 1 pedido(s)")},
        {"negative distance", changed(1, 76, "  -187.5"), QStringLiteral("'-187.5' não é um número válido (linha 1, colunas 76 a 83).")},
        {"signed toll", changed(1, 84, " +45.80"), QStringLiteral("'+45.80' não é um número válido (linha 1, colunas 84 a 90).")},
        {"distance with exponent", changed(1, 76, "1.0146e4"), QStringLiteral("'1.0146e4' não é um número válido")},
        {"order number with exponent", changed(3, 44, "          1e+05"), QStringLiteral("'1e+05' não é um número válido")},
        {"signed order number", changed(3, 44, "       +9100001"), QStringLiteral("'+9100001' não é um número válido")},
        {"NUL inside the order number", changed(3, 44, QByteArray("       91000", 12) + QByteArray(1, '\0') + "01"),
         QStringLiteral("'91000?01' não é um número válido")},
        {"position zero", changed(3, 17, "  0"), QStringLiteral("A posição 0 não é uma posição na rota (linha 3, colunas 17 a 19).")},
        {"empty plate", changed(1, 8, "        "), QStringLiteral("'' não é uma placa válida (linha 1, colunas 8 a 15).")},
        {"plate with a control character", changed(1, 8, "ABC\x01" "1234"), QStringLiteral("'ABC?1234' não é uma placa válida")},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("retorno.txt"));
        QFile file(path);
        // The same path serves all cases, so truncation is needed to keep a shorter file from
        // ending with the tail of the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        // Closing flushes the buffered bytes before the importer opens the path.
        file.close();
        m_dialogs.clear();
        const DatabaseState before = state();
        // The import helper accepts fixture names only, so a run on a temporary file is set up by
        // hand.
        m_import = std::make_unique<PathFindReturnImport>(session(), m_dialogs);
        EXPECT_EQ(m_import->processaRetorno(path, 3), -1);
        // Stops the case before last() is called without any box.
        ASSERT_EQ(m_dialogs.shown().size(), 1u);
        EXPECT_TRUE(m_dialogs.last().startsWith(kErro + c.reason)) << qPrintable(m_dialogs.last());
        EXPECT_EQ(state(), before);
    }
}

TEST_F(PathFindImportTest, LineFeedsOrCarriageReturnsAloneEndLinesAsCrLfDoes)
{
    const QByteArray valid = fixtureBytes(QStringLiteral("basico_valido.txt"));
    // Without CRLF in the fixture the replacement below would change nothing and the test would
    // prove nothing.
    ASSERT_TRUE(valid.contains("\r\n"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* end : {"\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR" : "LF");
        const QString path = folder.filePath(QStringLiteral("retorno.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Replaces in a copy, because the second pass needs the CRLF text again.
        file.write(QByteArray(valid).replace("\r\n", end));
        file.close();
        m_dialogs.clear();
        m_import = std::make_unique<PathFindReturnImport>(session(), m_dialogs);
        m_import->idTipoDespesaPedagio = 1;
        const double id = m_import->processaRetorno(path, 3);
        ASSERT_GT(id, 0) << qPrintable(m_dialogs.last());
        // Collects the orders as order@position in one string, so a lost, additional or misplaced
        // order shows in a single comparison.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(r.sequencial_pedido || '@' || r.ordem_carregamento, ','"
                                            " ORDER BY r.sequencial_pedido) FROM norva_ven.retorno_roteirizador_pedido r"
                                            " WHERE r.id_retorno_roteirizador = %1").arg(qint64(id))),
                  QStringLiteral("9100001@5,9100002@9,9100003@1"));
        // Exact equality also shows that no line-end character stuck to the drawing.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT r.polyline_roteirizador FROM norva_ven.romaneio r JOIN norva_ven.pedido p"
                                            " ON p.sequencial_romaneio = r.sequencial_romaneio WHERE p.sequencial_pedido = 9100001")),
                  QStringLiteral("hxt~Cn|xmHf@kBvAsEbBmF"));
        // Releases the orders bound by this pass. The run has committed, so the next pass would
        // otherwise find them tied to a manifest and end with 0.
        exec(QStringLiteral("SELECT pkg_romaneio.desfazer_roteirizados(%1)").arg(qint64(id)));
    }
}

// Fails the run at the host routine that works on the manifests already made, so there is much to
// undo by then.
TEST_F(PathFindImportTest, RunWhoseSequenceAdjustmentFailsLeavesNothingBehind)
{
    // Renaming keeps the routine's body but makes the importer's call find no function of that
    // name.
    testsupport::runSql(m_database->name(), QStringLiteral("ALTER FUNCTION pkg_romaneio.ajusta_sequencia_pedidos(numeric)"
                                                           " RENAME TO ajusta_sequencia_pedidos_antiga"));
    const DatabaseState before = state();
    EXPECT_EQ(import(QStringLiteral("basico_valido.txt"), 3, false), -1);
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_TRUE(m_dialogs.last().startsWith(kErro)) << qPrintable(m_dialogs.last());
    DatabaseState after = state();
    // Copied over so that the comparison ignores this one count and still covers all other parts
    // of the state.
    after.keyListRows = before.keyListRows; // the run's work lists, cleared at every start
    EXPECT_EQ(after, before);
}

// In PostgreSQL, now() and LOCALTIMESTAMP stay at the transaction's start, so a run joining an old
// transaction would stamp a stale time if it used them.
TEST_F(PathFindImportTest, TimesAreTheStatementsNotTheTransactionsStart)
{
    // A run inside a transaction that began a while ago still stamps the time it writes.
    session().startTransaction();
    // Gives the start of the transaction, cut down to whole seconds.
    const QString started = scalarText(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')"));
    // Longer than a second, so even a stamp held in whole seconds falls in a later one: a start at
    // 10:00:00 gives 10:00:01 or more.
    exec(QStringLiteral("SELECT pg_sleep(1.2)"));
    const double id = import(QStringLiteral("basico_valido.txt"), 3, false);
    ASSERT_GT(id, 0);
    const QString later = QStringLiteral(" > TIMESTAMP '%1'").arg(started);
    // The first arg fills %1 with the id, the second fills %2 with the comparison.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = %1"
                                          " AND data_importacao%2").arg(qint64(id)).arg(later)), 1);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio r JOIN norva_ven.pedido p"
                                          " ON p.sequencial_romaneio = r.sequencial_romaneio WHERE p.sequencial_pedido = 9100001"
                                          " AND r.data%1 AND r.data_saida%1 AND p.data_inclusao_romaneio%1").arg(later)), 1);
    // One posting is expected, as only the first route of the file has a toll.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.item_lancamento_despesa WHERE data_criacao%1").arg(later)), 1);
    // The run joined this transaction and left it open, so the rollback removes the whole import.
    session().rollback();
}

TEST_F(PathFindImportTest, PlannerPositionsDecideTheDeliverySequenceOverEarlierOnes)
{
    // Sequences left by an earlier manifest would put 9100002 first; the planner put it at position 9.
    exec(QStringLiteral("UPDATE norva_ven.pedido SET ordem_carregamento = 7 WHERE sequencial_pedido = 9100001;"
                        "UPDATE norva_ven.pedido SET ordem_carregamento = 3 WHERE sequencial_pedido = 9100002"));
    // Positions 5 and 9 must win over the stored 7 and 3, giving 1 to 9100001 and 2 to 9100002.
    ASSERT_GT(import(QStringLiteral("basico_valido.txt"), 3, false), 0);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(sequencial_pedido || ':' || ordem_carregamento, ','"
                                        " ORDER BY sequencial_pedido) FROM norva_ven.pedido"
                                        " WHERE sequencial_pedido IN (9100001, 9100002)")),
              QStringLiteral("9100001:1,9100002:2"));
}

TEST_F(PathFindImportTest, PlatesWithHyphenOrBlankMatchEachOther)
{
    // In the basic file order 9100001 travels with vehicle 1; here its route's plate must find
    // vehicle 2, and that of 9100002 vehicle 1.
    ASSERT_GT(import(QStringLiteral("placa_hifen.txt"), 3, false), 0);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT r.codigo_veiculo FROM norva_ven.romaneio r JOIN norva_ven.pedido p "
                                          "ON p.sequencial_romaneio = r.sequencial_romaneio WHERE p.sequencial_pedido = 9100001")),
              2);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT r.codigo_veiculo FROM norva_ven.romaneio r JOIN norva_ven.pedido p "
                                          "ON p.sequencial_romaneio = r.sequencial_romaneio WHERE p.sequencial_pedido = 9100002")),
              1);
}

// An unknown plate fails the orders of its route. With no orders there is nothing to fail, so the
// plate is listed but the run succeeds.
TEST_F(PathFindImportTest, RouteWithoutOrdersIsNoFailureEvenWithUnknownPlate)
{
    const DatabaseState before = state();
    ASSERT_GT(import(QStringLiteral("rota_sem_pedidos.txt"), 3, false), 0);
    EXPECT_EQ(listLines(m_import->inconsistencias()), QStringList{QStringLiteral("0|ZZZ9Z99|Veículo não cadastrado.")});
    // Both routes get a manifest, the one without a vehicle included.
    EXPECT_EQ(state().manifests, before.manifests + 2);
    // The range takes in numbers drawn from the manifest sequence, which starts at 500000, and
    // leaves out manifests numbered from 9000000 up, such as 9190001.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio WHERE codigo_veiculo IS NULL "
                                          "AND sequencial_romaneio BETWEEN 500000 AND 9000000")),
              1);
}

TEST_F(PathFindImportTest, DrawingLines)
{
    ASSERT_GT(import(QStringLiteral("desenhos.txt"), 3, false), 0);
    // Cut by the importer's own line splitter, so the expected text follows the same rules as the
    // stored one.
    const QStringList lines = FileImportRun::splitLines(fixtureBytes(QStringLiteral("desenhos.txt")));
    db::Query query(session(), QStringLiteral("SELECT r.polyline_roteirizador FROM norva_ven.romaneio r JOIN norva_ven.pedido p "
                                              "ON p.sequencial_romaneio = r.sequencial_romaneio "
                                              "WHERE p.sequencial_pedido IN (9100001, 9100002) ORDER BY p.sequencial_pedido"));
    query.open();
    ASSERT_EQ(query.rowCount(), 2);
    // The second drawing of a route wins; a header carrying POLY is its own drawing.
    EXPECT_EQ(query.value(0, 0).toString(), QStringLiteral("POLYsem acento"));
    // Index 4 is the fifth line of the file; the stored drawing is that line without its last
    // character.
    EXPECT_EQ(query.value(1, 0).toString(), lines[4].left(lines[4].size() - 1));
}

// This layout also ties each order to a monitoring route: one id for the whole file, a code per
// route and a point per order.
TEST_F(PathFindImportTest, Layout14_6WritesTheMonitoringRoute)
{
    const double id = import(QStringLiteral("14_6_valido.txt"), 7, true, 0);
    ASSERT_GT(id, 0);
    db::Query query(session(), QStringLiteral(
        "SELECT p.sequencial_pedido, p.rota_monitoramento_id, p.rota_monitoramento_codigo, p.rota_monitoramento_poi,"
        "       r.placa, r.ordem_carregamento, p.ordem_carregamento sequencia, ro.codigo_modalidade_frete"
        "  FROM norva_ven.pedido p JOIN norva_ven.retorno_roteirizador_pedido r ON r.sequencial_pedido = p.sequencial_pedido"
        "  JOIN norva_ven.romaneio ro ON ro.sequencial_romaneio = p.sequencial_romaneio"
        " WHERE r.id_retorno_roteirizador = :id ORDER BY 1"));
    query.bind(QStringLiteral("id"), qint64(id));
    query.open();
    ASSERT_EQ(query.rowCount(), 3);
    const char* codes[] = {"R001", "R001", "R002"};
    const char* pois[] = {"POI-A", "POI-B", "POI-C"};
    // Already gapless from 1 in each route, so the planner's position and the delivery sequence
    // agree here. Order 9100001 style numbering plays no part: the first order by number comes
    // second on its route.
    const int positions[] = {2, 1, 1};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The same id is expected on all three orders, across both routes.
        EXPECT_EQ(query.value(row, QStringLiteral("ROTA_MONITORAMENTO_ID")).toString(), QStringLiteral("IDROUTE-7781"));
        EXPECT_EQ(query.value(row, QStringLiteral("ROTA_MONITORAMENTO_CODIGO")).toString(), QLatin1String(codes[row]));
        EXPECT_EQ(query.value(row, QStringLiteral("ROTA_MONITORAMENTO_POI")).toString(), QLatin1String(pois[row]));
        EXPECT_EQ(query.value(row, QStringLiteral("ORDEM_CARREGAMENTO")).toInt(), positions[row]);
        EXPECT_EQ(query.value(row, QStringLiteral("SEQUENCIA")).toInt(), positions[row]);
        EXPECT_EQ(query.value(row, QStringLiteral("CODIGO_MODALIDADE_FRETE")).toString(), QStringLiteral("9"));
    }
}

TEST_F(PathFindImportTest, RunJoiningAnOpenTransactionLeavesTheOwnersWorkAlone)
{
    // Opened by a plain SQL statement instead of startTransaction(), so the run must notice a
    // transaction the session object didn't begin itself.
    exec(QStringLiteral("BEGIN"));
    // Uncommitted work of the owner. A full rollback by a failed run would lose it, which the
    // later read of observacao would show.
    exec(QStringLiteral("UPDATE norva_ven.pedido SET observacao = 'antes' WHERE sequencial_pedido = 9100006"));
    const DatabaseState before = state();
    // A failed run removes only what it wrote.
    EXPECT_EQ(import(QStringLiteral("verificacoes.txt"), 3, false), 0);
    // With toll type 1 this file imports; with 99 the run ends with 0, giving a second kind of
    // failure inside the same transaction.
    EXPECT_EQ(import(QStringLiteral("erro_no_meio.txt"), 3, false, 99), 0);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(session().inTransaction());
    EXPECT_EQ(scalarText(QStringLiteral("SELECT observacao FROM norva_ven.pedido WHERE sequencial_pedido = 9100006")),
              QStringLiteral("antes"));
    // A successful one leaves commit or rollback to the owner.
    ASSERT_GT(import(QStringLiteral("basico_valido.txt"), 3, false), 0);
    EXPECT_TRUE(session().inTransaction());
    exec(QStringLiteral("ROLLBACK"));
    // Orders that still had a manifest after the owner's rollback would mean that the run had
    // committed on its own.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido WHERE sequencial_romaneio IS NOT NULL "
                                          "AND sequencial_pedido BETWEEN 9100001 AND 9100003")),
              0);
}

} // namespace
} // namespace returnimport
