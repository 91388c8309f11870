/*
 * Checks remittance files from the SQL that selects their rows to the register that records them,
 * mostly against a test database. The first tests run the statements, which read their keys from a
 * list stored in the database and filled beforehand. The next ones cover file names, encoding and
 * folders, then what remains on disk when a writer fails or loses its name at the last row. The
 * final group calls the register functions directly and reads the tables back to see which rows
 * were inserted, updated or kept.
 */
#include "db/DatabaseError.h"
#include "db/SharedRoutines.h"
#include "formats/XlsWriter.h"
#include "planners/IntegrationRegisters.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "support/FolderFiles.h"
#include "test_dispatch_support.h"

#include <optional>

namespace {

using namespace dispatchtest;

struct NumberCase {
    const char* value; // SQL literal
    int decimals;
    // Without a value, the statement must give SQL NULL, not an empty text.
    std::optional<QString> expected;
};

using RemittanceStatementsTest = testsupport::DatabaseTest;

TEST_F(RemittanceStatementsTest, NumbersHaveTheOracleMaskShape)
{
    // A fraction below one has no zero before its point (".50", "-.50"), while zero itself keeps
    // it ("0.00"). Extra decimals are rounded, with halves going away from zero: 0.005 at two
    // decimals gives ".01".
    const NumberCase cases[] = {
        {"0", 2, QStringLiteral("0.00")},
        {"0.5", 2, QStringLiteral(".50")},
        {"120", 2, QStringLiteral("120.00")},
        {"12500", 2, QStringLiteral("12500.00")},
        {"1234567.891", 2, QStringLiteral("1234567.89")},
        {"1234567.891", 3, QStringLiteral("1234567.891")},
        {"0.005", 2, QStringLiteral(".01")},
        {"-0.5", 2, QStringLiteral("-.50")},
        {"0", 3, QStringLiteral("0.000")},
        {"0.4", 3, QStringLiteral(".400")},
        {"NULL", 2, std::nullopt},
    };
    for (const NumberCase& c : cases) {
        // oracleNumberText returns an SQL expression, so the server does the formatting. The cast
        // makes each literal a numeric, including NULL, which would otherwise have no type of its
        // own.
        db::Query query(session(), QStringLiteral("SELECT %1 FROM dual")
                                       .arg(RemittanceStatements::oracleNumberText(
                                           QStringLiteral("CAST(%1 AS numeric)").arg(QLatin1String(c.value)), c.decimals)));
        const db::Value text = query.scalar();
        if (c.expected)
            EXPECT_EQ(text.toString(), *c.expected) << c.value;
        else
            EXPECT_TRUE(text.isNull()) << c.value;
    }
}

TEST_F(RemittanceStatementsTest, EveryStatementRunsOnAnEmptyKeyList)
{
    // Empties key list 1, the list these statements select from; keys left there by something else
    // would bring rows.
    ApagaClausulaIn(session(), 1);
    for (const QString& sql : {RemittanceStatements::qryRemessaCliente(), RemittanceStatements::qryRemessaProduto(),
                               RemittanceStatements::qryRemessaPedido(), RemittanceStatements::qryRemessaItensPedidos(),
                               RemittanceStatements::qryRemessaVeiculo(), RemittanceStatements::qryCargaInicialProduto()}) {
        db::Query query(session(), sql);
        // Every statement takes the company as a parameter, even with no keys to look up.
        query.bind(QStringLiteral("CODIGO_EMPRESA"), 3);
        EXPECT_NO_THROW(query.open()) << sql.toStdString();
        EXPECT_EQ(query.rowCount(), 0);
    }
}

TEST_F(RemittanceStatementsTest, OneOrdersItemsMatchTheItemsOfTheWholeList)
{
    ApagaClausulaIn(session(), 1);
    // The keys go in out of order and are compared in ascending order below, so the test also
    // requires the whole-list statement to sort its rows by order number.
    for (int order : {90016, 90009, 90010})
        InsereClausulaIn(session(), 1, order);
    db::Query all(session(), RemittanceStatements::qryRemessaItensPedidos());
    all.bind(QStringLiteral("CODIGO_EMPRESA"), 3);
    all.open();
    // Runs on across the orders and is not reset: it points at the row of the whole list that the
    // next single item must equal.
    int row = 0;
    for (int order : {90009, 90010, 90016}) {
        db::Query one(session(), RemittanceStatements::qryRemessaItensPedido());
        one.bind(QStringLiteral("CODIGO_EMPRESA"), 3);
        one.bind(QStringLiteral("SEQUENCIAL_PEDIDO"), order);
        one.open();
        // An order without items would compare nothing and pass.
        ASSERT_GT(one.rowCount(), 0);
        for (int item = 0; item < one.rowCount(); ++item, ++row) {
            // Guards the reads below against running past the end of the whole list.
            ASSERT_LT(row, all.rowCount());
            for (int column = 0; column < one.columnCount(); ++column)
                EXPECT_EQ(one.value(item, column).toString(), all.value(row, column).toString()) << order;
        }
    }
    // Catches rows in the whole list that belong to none of the three orders.
    EXPECT_EQ(row, all.rowCount());
}

class RemittanceFileTest : public DispatchTest {};

TEST_F(RemittanceFileTest, SecondAndThirdFileOfTheDayGetCounters)
{
    // The expected names use the database server's date, not the local clock, which may be on
    // another day.
    const QString date = serverDate(QStringLiteral("DD-MM-YYYY"));
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        RemittanceFile file(session(), m_folder, QStringLiteral("REMESSA_PEDIDO"));
        // The content differs per file, so reading the first one back shows whether a later file
        // replaced it.
        file.write(QByteArray::number(i) + "\r\n");
        file.close();
        paths << file.path();
    }
    EXPECT_EQ(paths, QStringList({m_folder + QStringLiteral("/REMESSA_PEDIDO-%1.txt").arg(date),
                                  m_folder + QStringLiteral("/REMESSA_PEDIDO-%1_1.txt").arg(date),
                                  m_folder + QStringLiteral("/REMESSA_PEDIDO-%1_2.txt").arg(date)}));
    EXPECT_EQ(readFile(paths[0]), QByteArray("0\r\n")); // never overwritten
}

TEST(RemittanceFileName, FreeNameOfTheFilesDateSkipsAnythingAtTheName)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QDate date(2026, 12, 14);
    const auto nome = [&](const char* suffix) { return folder + QStringLiteral("/REMESSA_PEDIDO-14-12-2026%1.txt").arg(QLatin1String(suffix)); };
    EXPECT_EQ(RemittanceFile::nomeLivre(folder, QStringLiteral("REMESSA_PEDIDO"), date), nome(""));

    QFile taken(nome(""));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // A link to nothing holds its name as well: the file could never be linked there.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/nada"), nome("_1")));
    // Three kinds of entry now hold the first three names: a regular file, a dangling link and a
    // folder. The next free one is therefore "_3", and a test for readable files alone would have
    // stopped earlier.
    ASSERT_TRUE(QDir(folder).mkdir(QFileInfo(nome("_2")).fileName()));
    EXPECT_EQ(RemittanceFile::nomeLivre(folder, QStringLiteral("REMESSA_PEDIDO"), date), nome("_3"));

    // The file is given a function that picks the name instead of a finished name, and must end up
    // where that function points.
    RemittanceFile file([&]() { return RemittanceFile::nomeLivre(folder, QStringLiteral("REMESSA_PEDIDO"), date); });
    file.write("x\r\n");
    file.close();
    EXPECT_EQ(file.path(), nome("_3"));
}

TEST_F(RemittanceFileTest, LinesAreWindows1252WithQuestionMarksAndCrLf)
{
    platform::TextRows rows({QStringLiteral("TEXTO")});
    // Mixes letters that exist in Windows-1252 with some that do not: Ç, Ã, ó, € and ÿ have a byte
    // there, while Ł, ź and 中 each turn into one question mark.
    rows.append({QStringLiteral("AÇÃO € ÿ Łódź 中")});
    rows.append({QStringLiteral("fim")});
    RemittanceFile file(session(), m_folder, QStringLiteral("REMESSA_CLIENTE"));
    file.write(platform::formatRecords({{campo::livre("TEXTO")}, {}, {}}, rows));
    file.close();
    // The literal is split after \xF3 because a hex escape takes in every hex digit that follows,
    // and the next letter, d, is one.
    EXPECT_EQ(readFile(file.path()), QByteArray("A\xC7\xC3O \x80 \xFF ?\xF3" "d? ?\r\nfim\r\n"));
}

TEST_F(RemittanceFileTest, FolderCreation)
{
    // Neither level exists yet, so parent and child must both be created by the one call.
    const QString nested = m_folder + QStringLiteral("/um/dois");
    EXPECT_NO_THROW(criarPastaExportacao(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_NO_THROW(criarPastaExportacao(nested)); // already there

    // A regular file can be neither the export folder nor a parent of it; both attempts must raise
    // the program's own error. A name made of blanks is refused too.
    QFile regular(m_folder + QStringLiteral("/arquivo"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    EXPECT_THROW(criarPastaExportacao(regular.fileName()), norva::Error);
    EXPECT_THROW(criarPastaExportacao(regular.fileName() + QStringLiteral("/sub")), norva::Error);
    EXPECT_THROW(criarPastaExportacao(QStringLiteral("  ")), norva::Error);
}

// A writer that fails or finds its name taken once every row is written, just before its file would
// get its name.
class WholeFileWriterTest : public DispatchTest {
protected:
    // Every entry of the export folder, hidden temporary files included.
    QStringList entries() const { return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

    bool dispatchGeneric()
    {
        // The order of the steps matters: the orders must be in the database before the console
        // opens on their period, and they must be ticked before gerar is called.
        loadFixture(QStringLiteral("generic/dispatch/input.sql"));
        setFolder(m_folder);
        openConsole(96, QDate(2020, 3, 1), QDate(2020, 3, 31));
        selectAll();
        return gerar();
    }

    // The orders whose registration is counted afterwards: none after a failure, all three after a
    // success.
    const QList<qint64> m_genericOrders{96001, 96002, 96003};
};

TEST_F(WholeFileWriterTest, FailingPathFindWriterLeavesNoFile)
{
    // Throws when the last row has been handled, the latest point at which the content is complete
    // but the file does not yet have its final name.
    m_progress.atLastRow = [] { throw norva::Error(QStringLiteral("disco cheio")); };
    EXPECT_TRUE(exportVehicles().isEmpty());
    // The folder stays although the file failed; what must be gone is anything written inside it.
    EXPECT_TRUE(QDir(m_folder).exists());
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Error),
              QStringList{QStringLiteral("Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o seguinte erro: "
                                         "disco cheio")});
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(WholeFileWriterTest, PathFindNameTakenWhileWritingGoesToTheNextFreeName)
{
    const QString taken = m_folder + QStringLiteral("/REMESSA_VEICULO-%1.txt").arg(serverDate(QStringLiteral("DD-MM-YYYY")));
    // Another file appears under the chosen name while this one is being written, after any
    // earlier check that the name was free.
    m_progress.atLastRow = [&] { testsupport::putFile(taken, "outro programa"); };
    const QString path = exportVehicles();
    // The finished content moves on to the "_1" name, and the other file keeps its own text.
    EXPECT_EQ(path, QString(taken).replace(QStringLiteral(".txt"), QStringLiteral("_1.txt")));
    EXPECT_EQ(readFile(taken), QByteArray("outro programa"));
    EXPECT_EQ(readFile(path), readFile(fixturePath(QStringLiteral("pathfind/vehicles/REMESSA_VEICULO.txt"))));
    // Just the two named files: no temporary one is left behind.
    EXPECT_EQ(entries().size(), 2);
}

TEST_F(WholeFileWriterTest, FailingPlannerFileLeavesNoFileAndRegistersNothing)
{
    m_progress.atLastRow = [] { throw norva::Error(QStringLiteral("disco cheio")); };
    EXPECT_FALSE(dispatchGeneric());
    // The customer file is the one that fails, and the order file must not appear either.
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Error),
              QStringList{QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "
                                         "disco cheio")});
    EXPECT_EQ(entries(), QStringList());
    // Registration depends on the files: with none written, no order may be marked as sent.
    EXPECT_EQ(registered(m_genericOrders), 0);
}

TEST_F(WholeFileWriterTest, PlannerNameTakenWhileWritingWaitsForTheNextSecond)
{
    QString taken;
    // The name holds the time to the second, so it is read from the progress label: section 2 of
    // the blank-separated text is "CLI<stamp>.txt...", and dropping three characters removes the
    // dots.
    m_progress.atLastRow = [&] {
        // "Gerando Arquivo CLI<stamp>.txt..." names the file being written.
        taken = m_progress.labels.last().section(u' ', 2).chopped(3);
        testsupport::putFile(m_folder + u'/' + taken, "outro programa");
    };
    ASSERT_TRUE(dispatchGeneric()) << m_dialogs.last().toStdString();
    // Had the hook run last for the order file, the name would begin with PED and the checks below
    // would look at the wrong file.
    ASSERT_TRUE(taken.startsWith(QStringLiteral("CLI"))) << taken.toStdString();
    EXPECT_EQ(readFile(m_folder + u'/' + taken), QByteArray("outro programa"));
    const QStringList customers = files(QStringLiteral("CLI"));
    ASSERT_EQ(customers.size(), 2);
    // Two files now begin with CLI; the one that is not the intruder's is the dispatch's own,
    // whichever comes first in the list.
    const QString written = customers.at(customers.at(0) == taken ? 1 : 0);
    EXPECT_EQ(readFile(m_folder + u'/' + written), readFile(fixturePath(QStringLiteral("generic/dispatch/CLI.txt"))));
    // The result must report the name the file finally got, not the one it first tried.
    EXPECT_TRUE(m_result.files.contains(m_folder + u'/' + written));
    EXPECT_FALSE(m_result.files.contains(m_folder + u'/' + taken));
    EXPECT_EQ(registered(m_genericOrders), 3);
    EXPECT_EQ(entries().size(), 3); // the other program's file, CLI and PED
}

class IntegrationRegistersTest : public DispatchTest {};

TEST_F(IntegrationRegistersTest, OrdersAreUpsertedAndAKeyIsDrawnPerRecord)
{
    openDemoConsole(3);
    // 90003 is registered in the demo; 90016 is not.
    const double existingId = scalarNumber(
        QStringLiteral("SELECT id_pedido_integracao FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90003"));
    // nextval draws a key itself, so the call below starts from before + 1. It writes two records
    // and each draws one, even the update of 90003, which then keeps its old key: the sequence
    // ends at before + 2, and that is the key of 90016.
    const double before = scalarNumber(QStringLiteral("SELECT nextval('norva_ven.sq_pedido_integracao')"));
    // The order numbers are padded to 15 positions, the width they have in the order record, so
    // the function must cope with the blanks.
    GravarPedidoIntegracao(session(),
                           {{QStringLiteral("          90003"), QStringLiteral("F"), QStringLiteral("E")},
                            {QStringLiteral("          90016"), QStringLiteral("A"), QStringLiteral("E")}},
                           QStringLiteral("/pasta/REMESSA_PEDIDO-01-01-2026_3.txt"));
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT last_value FROM norva_ven.sq_pedido_integracao")), before + 2);
    // The columns are joined into one text, so key, both states and file name are checked
    // together.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT id_pedido_integracao || situacao_pedido || situacao_integracao || nome_arquivo"
                                        " FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90003")),
              QStringLiteral("%1FE/pasta/REMESSA_PEDIDO-01-01-2026_3.txt").arg(qint64(existingId)));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT id_pedido_integracao || situacao_pedido || situacao_integracao"
                                        " FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90016")),
              QStringLiteral("%1AE").arg(qint64(before) + 2));
}

TEST_F(IntegrationRegistersTest, FailingRecordKeepsTheOnesBeforeIt)
{
    openDemoConsole(3);
    // 99999 is no order: its row breaks the order key, the ones before it stay registered.
    EXPECT_THROW(GravarPedidoIntegracao(session(),
                                        {{QStringLiteral("90016"), QStringLiteral("F"), QStringLiteral("E")},
                                         {QStringLiteral("99999"), QStringLiteral("F"), QStringLiteral("E")},
                                         {QStringLiteral("90009"), QStringLiteral("F"), QStringLiteral("E")}},
                                        QStringLiteral("arquivo.txt")),
                 db::DatabaseError);
    // Records are written one after another and not as a whole: the first survives the failure of
    // the second, and the third is not reached.
    EXPECT_EQ(registered({90016}), 1);
    EXPECT_EQ(registered({90009}), 0);
}

struct OrderCodeCase {
    const char* code;
    bool valid;
};

TEST_F(IntegrationRegistersTest, OrderCodesMustBeNumbers)
{
    openDemoConsole(3);
    // The code is read as a number, not compared as text, so outer blanks, "90016.0" and
    // "9.0016e4" all mean order 90016. A blank inside is refused, as are "inf" and "nan", which
    // many number parsers would accept.
    const OrderCodeCase cases[] = {
        {"90016", true}, {"  90016 ", true}, {"90016.0", true}, {"9.0016e4", true}, {"", false},
        {"   ", false},  {"9001x", false},   {"inf", false},    {"nan", false},     {"90 016", false},
        {"1234567890123456789012345678901234567890", false}, // no order, but a number: the server refuses it
    };
    for (const OrderCodeCase& test : cases) {
        // Clears what a valid case before this one registered; otherwise the zero expected after a
        // refused code would find the old row.
        exec(QStringLiteral("DELETE FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90016"));
        const QList<RegistroIntegracaoPedido> pedidos{{QString::fromLatin1(test.code), QStringLiteral("F"), QStringLiteral("E")}};
        if (test.valid) {
            GravarPedidoIntegracao(session(), pedidos, QStringLiteral("arquivo.txt"));
            EXPECT_EQ(registered({90016}), 1) << test.code;
        } else {
            // The broad exception type covers refusals that come from different places, in the
            // program or on the server.
            EXPECT_THROW(GravarPedidoIntegracao(session(), pedidos, QStringLiteral("arquivo.txt")), std::exception) << test.code;
            EXPECT_EQ(registered({90016}), 0) << test.code;
        }
    }
}

TEST_F(IntegrationRegistersTest, VisilogCustomersAreUpserted)
{
    // Customer 104 starts out registered with key 77, an old state and an old file, while 105 has
    // no row, so one call goes through both update and insert.
    exec(QStringLiteral("DELETE FROM norva_ven.cliente_integracao WHERE codigo_cliente IN (104, 105);"
                        "INSERT INTO norva_ven.cliente_integracao (id_cliente_integracao, codigo_cliente, situacao_integracao,"
                        " nome_arquivo) VALUES (77, 104, 'P', 'CLI-antigo.xls')"));
    TClienteRastreador marcado;
    // Despite its name, this field carries the customer code that ends up in codigo_cliente.
    marcado.FCNPJ = QStringLiteral("104");
    marcado.FSituacaoIntegracao = QStringLiteral("E");
    TClienteRastreador novo = marcado;
    novo.FCNPJ = QStringLiteral("105");
    GravarClienteIntegracao(session(), {marcado, novo}, QStringLiteral("CLI14122026_090503.xls"));
    // Only the part before the first blank is compared, which is customer 104: key 77 kept, state
    // and file name replaced. The key given to 105 is not known beforehand, so that row is counted
    // separately below.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(id_cliente_integracao || ':' || codigo_cliente || situacao_integracao"
                                        " || nome_arquivo, ' ' ORDER BY codigo_cliente) FROM norva_ven.cliente_integracao"
                                        " WHERE codigo_cliente IN (104, 105)"))
                  .section(u' ', 0, 0),
              QStringLiteral("77:104ECLI14122026_090503.xls"));
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.cliente_integracao WHERE codigo_cliente = 105"
                                          " AND situacao_integracao = 'E' AND nome_arquivo = 'CLI14122026_090503.xls'")),
              1);
}

TEST_F(IntegrationRegistersTest, KeyListOneHoldsTheGivenRowsOnly)
{
    openDemoConsole(3);
    // No rows asked for means no keys loaded, even with the list open.
    EXPECT_EQ(CarregarPedidosSelecionados(session(), list(), {}), 0);
    const int first = list().locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(90016)));
    const int second = list().locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(90009)));
    // locate must have found both orders, since its results are used as row numbers below.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    selectAll();
    // Only the rows asked for, whatever else is ticked in the dataset.
    EXPECT_EQ(CarregarPedidosSelecionados(session(), list(), {first, second}), 2);
    // The numbers are cast to bigint before becoming text, so they show no decimals, and sorted,
    // so the order of loading does not matter.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(numero::bigint::text, ',' ORDER BY numero) FROM norva.clausula_in"
                                        " WHERE chave = 1")),
              QStringLiteral("90009,90016"));

    // This query is never opened, so it has no row to give. The call must return 0 instead of
    // failing, and must still empty the list: the two keys loaded above may not stay behind for
    // the next statement.
    db::Query closed(session(), QStringLiteral("SELECT 1 SELECIONADO, 1 SEQUENCIAL_PEDIDO"));
    EXPECT_EQ(CarregarPedidosSelecionados(session(), closed, {0}), 0);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in WHERE chave = 1")), 0);
}

} // namespace
