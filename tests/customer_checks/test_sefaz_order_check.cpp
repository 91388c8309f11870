/*
 * Takes the order check through its whole path: orders are loaded into the console's pending list,
 * the check asks the substitute service about their customers, and the tests read back what it
 * left behind. That is a result dataset, the status on the order, occurrence and block rows of the
 * customer, and the selection in the list. The list must be loaded before the check walks it, and
 * the check changes that same list. Customers and documents come from the cloned demo data, so the
 * expected outcomes depend on which customer an order belongs to.
 */
#include "SefazTestSupport.h"
#include "cli/ConsoleCustomerCheck.h"
#include "customer_checks/SefazOrderCheck.h"
#include "customer_checks/U_SEFAZ.h"
#include "core/Progress.h"
#include "core/ScriptedDialogs.h"
#include "ui/RoutingConsole.h"

#include <QDate>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// One row of the order list handed to the check.
struct OrderRow {
    // Not explicit, so a test can write {10005} for a selected order of a category with the check,
    // {90005, 0} for an unselected one and {10215, 1, 0} for a category without the check.
    OrderRow(int pedido, int selecionado = 1, int consultaSefaz = 1, std::optional<int> cliente = std::nullopt)
        : pedido(pedido), selecionado(selecionado), consultaSefaz(consultaSefaz), cliente(cliente) {}
    int pedido;
    int selecionado;
    int consultaSefaz;
    std::optional<int> cliente; // replaces the order's customer code
};

// Keeps what the check reports, and while a label is being set looks at whether the list's display
// is suspended.
class RecordingProgress : public platform::Progress {
public:
    void setMaximum(int maximum) override { this->maximum = maximum; }
    void setPosition(int position) override { positions.push_back(position); }
    void setLabel(const QString& text) override
    {
        labels << text;
        // The flag can only turn from true to false, so one label set while the list was still
        // live remains visible at the end. An empty label is not examined.
        if (watched && !text.isEmpty())
            suspendedWhileLabelled = suspendedWhileLabelled && watched->controlsDisabled();
    }

    int maximum = 0;
    std::vector<int> positions;
    QStringList labels;
    // Not owned. While it is null, labels are recorded without the display being examined.
    const db::Dataset* watched = nullptr;
    bool suspendedWhileLabelled = true;
};

class SefazOrderCheckTest : public sefaztest::SefazDatabaseTest {
protected:
    // The base class comes first, because the session, the service's port and the company number
    // used below are set there.
    void SetUp() override
    {
        SefazDatabaseTest::SetUp();
        m_console = std::make_unique<RoutingConsole>(session(), m_progress);
        m_sefaz = std::make_unique<TF_SEFAZ>(session(), m_company);
        // The read timeout is 150 ms and the slow answer takes 3000 ms, so the slow customer ends
        // in a timeout without the test waiting the full delay.
        m_sefaz->setReadTimeout(150);
        m_service.setSlowDelay(std::chrono::milliseconds(3000));
    }

    void TearDown() override
    {
        // Both objects were built on the session, so they are released before the base class takes
        // the database down.
        m_sefaz.reset();
        m_console.reset();
        SefazDatabaseTest::TearDown();
    }

    // Loads the console's pending list with these orders, in this order.
    db::Query& pedidos(const std::vector<OrderRow>& rows)
    {
        QStringList values;
        // The index goes in as the sort key, since a join alone promises no order. {10005} as the
        // first row becomes (0, 10005, 1, 1, NULL).
        for (size_t i = 0; i < rows.size(); ++i)
            values << QStringLiteral("(%1, %2, %3, %4, %5)").arg(i).arg(rows[i].pedido).arg(rows[i].selecionado)
                          .arg(rows[i].consultaSefaz).arg(rows[i].cliente ? QString::number(*rows[i].cliente) : QStringLiteral("NULL"));
        // Fills the console's own query and not a copy, so selecionado() later sees the changes
        // the check makes.
        db::Query& query = m_console->Q_Pedidos();
        // A replacement code changes only codigo_cliente; document, state and name still come from
        // the order's real customer. The inner joins drop an order that the database does not
        // hold, so a mistyped number gives a shorter list and not an error.
        query.setSql(QStringLiteral(
            "SELECT s.selecionado, p.sequencial_pedido, coalesce(CAST(s.cliente AS bigint), c.codigo_cliente) codigo_cliente,"
            "       c.cgc, c.uf, c.tipo_pessoa, c.razao_social, r.nome_fantazia representante, s.consulta consulta_sefaz"
            "  FROM (VALUES %1) s(ordem, pedido, selecionado, consulta, cliente)"
            "  JOIN norva_ven.pedido p ON p.sequencial_pedido = s.pedido"
            "  JOIN norva_fin.cliente c ON c.codigo_cliente = coalesce(p.codigo_cliente_remessa, p.codigo_cliente)"
            "  LEFT JOIN norva_fin.representante r ON r.codigo_representante = p.codigo_representante"
            " ORDER BY s.ordem").arg(values.join(u',')));
        query.open();
        return query;
    }

    // Loads the list, runs a new check on it and hands out that check's result. The next call
    // replaces the check, so a result must be read before another run. The recorded progress is
    // not cleared and grows with each run.
    db::Dataset& run(const std::vector<OrderRow>& rows)
    {
        db::Query& list = pedidos(rows);
        m_recorded.watched = &list;
        m_check = std::make_unique<SefazOrderCheck>(session(), *m_sefaz, m_recorded);
        m_check->consultarDadosSefaz(list);
        return m_check->memPedidos();
    }

    QString sintegra(int pedido)
    {
        // A dash stands for null, which tells an order that was never given a status from one that
        // was.
        return scalarText(QStringLiteral("SELECT coalesce(situacao_sintegra, '-') FROM norva_ven.pedido WHERE sequencial_pedido = %1").arg(pedido));
    }
    int occurrences(int cliente)
    {
        // Counts all rows of the customer, whatever their date or order, so earlier runs in the
        // same test add to the number.
        return count(QStringLiteral("SELECT count(*) FROM norva_fin.ocorrencia_cliente WHERE codigo_cliente = %1").arg(cliente));
    }
    int blocks(int cliente)
    {
        return count(QStringLiteral("SELECT count(*) FROM norva_fin.historico_bloqueio_cliente WHERE codigo_cliente = %1").arg(cliente));
    }
    // The row is the position in the pending list, which differs from the row in the result when
    // some orders were skipped.
    qint64 selecionado(int row) { return m_console->Q_Pedidos().value(row, QStringLiteral("SELECIONADO")).toInt(); }

    platform::ScriptedDialogs m_dialogs;
    platform::Progress m_progress;
    // Handed to the check alone. The console has its own progress object, so loading the list adds
    // nothing to the recording.
    RecordingProgress m_recorded;
    std::unique_ptr<RoutingConsole> m_console;
    std::unique_ptr<TF_SEFAZ> m_sefaz;
    std::unique_ptr<SefazOrderCheck> m_check;
};

// One order, and the traces expected after its check. The customer number serves only to find the
// rows, and withFile tells whether the received answer is stored with the occurrence.
struct OutcomeCase {
    const char* name;
    int pedido;
    int cliente;
    QString situacao;
    QString bloqueado;
    QString cor;
    QString sintegra;
    int occurrences;
    int blocks;
    int selecionado;
    QString historico;
    bool withFile;
};

TEST_F(SefazOrderCheckTest, EachAnswerGivesItsLineRecordsAndSelection)
{
    // Customer 120 gets an answer announcing several registrations without any.
    m_service.setRawAnswer("51.678.901/0001-49",
                           "<retConsCad><infCons><cStat>112</cStat><xMotivo>x</xMotivo></infCons></retConsCad>");
    // Only the inactive customer is blocked and loses the selection. A timeout or a server error
    // counts as exempt and stores no file, while the answer without registrations is kept as a
    // file and leaves the order undecided but selected. A natural person is accepted without an
    // occurrence.
    const OutcomeCase cases[] = {
        {"active", 10215, 101, "HABILITADO", "NÃO", "Green", "H", 1, 0, 1, SefazOrderCheck::HistoricoConsulta, true},
        {"several, one active", 10185, 106, "HABILITADO", "NÃO", "Green", "H", 1, 0, 1, SefazOrderCheck::HistoricoConsulta, true},
        {"inactive", 90005, 113, "BLOQUEADO", "SIM", "Red", "B", 1, 1, 0, SefazOrderCheck::HistoricoConsulta, true},
        {"status 259", 10055, 115, "ISENTO", "NÃO", "Green", "H", 1, 0, 1, SefazOrderCheck::HistoricoConsulta, true},
        {"manager too slow", 10235, 105, "ISENTO", "NÃO", "Green", "H", 1, 0, 1, SefazOrderCheck::HistoricoConsulta, false},
        {"server error", 10085, 102, "ISENTO", "NÃO", "Green", "H", 1, 0, 1, SefazOrderCheck::HistoricoConsulta, false},
        {"no decision possible", 10025, 120, "NAO CONSULTADO", "NÃO", "clBlack", "N", 1, 0, 1,
         SefazOrderCheck::HistoricoSemConexao, true},
        {"natural person", 90006, 103, "HABILITADO", "NÃO", "Green", "H", 0, 0, 1, {}, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The database is not reset between cases. The row counts still hold because each case
        // uses a customer of its own.
        const db::Dataset& result = run({{c.pedido}});
        ASSERT_EQ(result.rowCount(), 1);
        EXPECT_EQ(result.value(0, QStringLiteral("PEDIDO")).toDouble(), c.pedido);
        EXPECT_EQ(result.value(0, QStringLiteral("SITUACAO")).toString(), c.situacao);
        EXPECT_EQ(result.value(0, QStringLiteral("BLOQUEADO")).toString(), c.bloqueado);
        EXPECT_EQ(result.value(0, QStringLiteral("COR")).toString(), c.cor);
        EXPECT_EQ(sintegra(c.pedido), c.sintegra);
        EXPECT_EQ(occurrences(c.cliente), c.occurrences);
        EXPECT_EQ(blocks(c.cliente), c.blocks);
        EXPECT_EQ(selecionado(0), c.selecionado);
        // The check's own flag must be set exactly when a block row is expected.
        EXPECT_EQ(m_check->bloqueado(), c.blocks > 0);
        // Without an occurrence there is no row to read, as with the natural person.
        if (c.occurrences > 0) {
            EXPECT_EQ(scalarText(QStringLiteral("SELECT historico FROM norva_fin.ocorrencia_cliente WHERE codigo_cliente = %1").arg(c.cliente)),
                      c.historico);
            // File name and content are tested together: true needs both to be present.
            EXPECT_EQ(scalarText(QStringLiteral("SELECT (nome_arquivo IS NOT NULL AND arquivo IS NOT NULL)::text"
                                                " FROM norva_fin.ocorrencia_cliente WHERE codigo_cliente = %1").arg(c.cliente)),
                      c.withFile ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
}

TEST_F(SefazOrderCheckTest, OccurrenceAndBlockRecordsCarryTheAnswer)
{
    // An answer in several lines is kept with CR LF line ends.
    QString answer = sefaztest::activeAnswer();
    // The line break is there to test the line ends. The changed cSit turns the active
    // registration into an inactive one, so the same run also writes the block row read further
    // down.
    answer.replace(QStringLiteral("<infCad>"), QStringLiteral("\n<infCad>"));
    answer.replace(QStringLiteral("<cSit>1</cSit>"), QStringLiteral("<cSit>0</cSit>"));
    // Keyed by the document of customer 113, to whom order 90005 belongs.
    m_service.setRawAnswer("01.234.567/0001-84", answer.toStdString());
    run({{90005}});
    // User and day are compared inside the query, so the login name and the clock are the
    // database's own and the test needs to know neither.
    db::Query occurrence(session(), QStringLiteral(
        "SELECT tipo_consulta, tipo_ocorrencia, usuario = session_user mesmo_usuario, nome_arquivo, arquivo,"
        "       data::date = LOCALTIMESTAMP::date hoje, data_criacao IS NOT NULL criada,"
        "       sequencial_ocorrencia_cliente >= 1200000 da_sequencia"
        "  FROM norva_fin.ocorrencia_cliente WHERE codigo_cliente = 113"));
    occurrence.open();
    ASSERT_EQ(occurrence.rowCount(), 1);
    EXPECT_EQ(occurrence.value(0, QStringLiteral("TIPO_CONSULTA")).toString(), QStringLiteral("Z"));
    EXPECT_EQ(occurrence.value(0, QStringLiteral("TIPO_OCORRENCIA")).toInt(), 0);
    EXPECT_EQ(occurrence.value(0, QStringLiteral("MESMO_USUARIO")).toInt(), 1);
    EXPECT_EQ(occurrence.value(0, QStringLiteral("HOJE")).toInt(), 1);
    EXPECT_EQ(occurrence.value(0, QStringLiteral("CRIADA")).toInt(), 1);
    EXPECT_EQ(occurrence.value(0, QStringLiteral("DA_SEQUENCIA")).toInt(), 1);
    // The document keeps its punctuation, slash included, and day, month and year follow it
    // without a separator.
    EXPECT_EQ(occurrence.value(0, QStringLiteral("NOME_ARQUIVO")).toString(),
              QStringLiteral("01.234.567/0001-84") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".xml"));
    // Each line feed becomes CR LF and one more line end closes the text, so an answer of two
    // lines is stored with two CR LF pairs.
    QString expected = answer;
    expected.replace(u'\n', QStringLiteral("\r\n"));
    EXPECT_EQ(occurrence.value(0, QStringLiteral("ARQUIVO")).toString(), expected + QStringLiteral("\r\n"));

    db::Query block(session(), QStringLiteral(
        "SELECT motivo, tipo, tipo_motivo, usuario = session_user mesmo_usuario, data::date = LOCALTIMESTAMP::date hoje"
        "  FROM norva_fin.historico_bloqueio_cliente WHERE codigo_cliente = 113"));
    // One blocked order leaves one block row, which holds the reason, the kind, the user and the
    // day.
    block.open();
    ASSERT_EQ(block.rowCount(), 1);
    EXPECT_EQ(block.value(0, QStringLiteral("MOTIVO")).toString(), QStringLiteral("NEGATIVADO - INATIVO NA SEFAZ"));
    EXPECT_EQ(block.value(0, QStringLiteral("TIPO")).toString(), QStringLiteral("B"));
    EXPECT_EQ(block.value(0, QStringLiteral("TIPO_MOTIVO")).toInt(), 7);
    EXPECT_EQ(block.value(0, QStringLiteral("MESMO_USUARIO")).toInt(), 1);
    EXPECT_EQ(block.value(0, QStringLiteral("HOJE")).toInt(), 1);
}

TEST_F(SefazOrderCheckTest, TwoOrdersOfOneInactiveCustomerAreBothBlockedAndUnselected)
{
    // List rows 0 and 2 belong to customer 116. Row 1 is not selected and row 3 has no check, so
    // the result holds two lines for a list of four.
    const db::Dataset& result = run({{10005}, {90005, 0}, {10125}, {10215, 1, 0}});
    ASSERT_EQ(result.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(result.value(row, QStringLiteral("SITUACAO")).toString(), QStringLiteral("BLOQUEADO"));
        EXPECT_EQ(result.value(row, QStringLiteral("COR")).toString(), QStringLiteral("Red"));
    }
    // Occurrences and blocks are written per order, even when two orders share a customer and a
    // single answer.
    EXPECT_EQ(occurrences(116), 2);
    EXPECT_EQ(blocks(116), 2);
    EXPECT_EQ(sintegra(10005), QStringLiteral("B"));
    EXPECT_EQ(sintegra(10125), QStringLiteral("B"));
    // These are positions in the list: the second blocked order is row 2 here but row 1 in the
    // result.
    EXPECT_EQ(selecionado(0), 0);
    EXPECT_EQ(selecionado(2), 0);
    // The second order is answered from the day's cache.
    EXPECT_EQ(m_service.requestCount(), 1);

    // The unselected order of an inactive customer is neither queried nor recorded; the order of a
    // category without the check is left alone. Both still advance the progress bar.
    EXPECT_EQ(occurrences(113), 0);
    EXPECT_EQ(sintegra(90005), QStringLiteral("-"));
    EXPECT_EQ(selecionado(1), 0);
    EXPECT_EQ(sintegra(10215), QStringLiteral("-"));
    EXPECT_EQ(selecionado(3), 1);
    EXPECT_EQ(m_recorded.maximum, 4);
    // Starts at zero and moves one step for each list row, skipped ones included, so it ends at
    // the maximum.
    EXPECT_EQ(m_recorded.positions, (std::vector<int>{0, 1, 2, 3, 4}));
    // The first order's label is the second one recorded; another was set before it.
    EXPECT_EQ(m_recorded.labels.at(1), QStringLiteral("Consultando o Pedido... 10005"));
}

TEST_F(SefazOrderCheckTest, CompanyWithoutDocumentManagerLeavesOrdersSelectedAsExempt)
{
    // TF_SEFAZ already exists at this point. That no request follows shows that the parameters are
    // read when a customer is queried and not when the object is built.
    exec(QStringLiteral("DELETE FROM norva_nfe.parametros WHERE codigo_empresa = 7"));
    // Order 90005 belongs to the customer who is blocked when the manager answers. Without a
    // manager it is treated like the active one.
    const db::Dataset& result = run({{10215}, {90005}});
    ASSERT_EQ(result.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(result.value(row, QStringLiteral("SITUACAO")).toString(), QStringLiteral("ISENTO"));
        EXPECT_EQ(selecionado(row), 1);
    }
    EXPECT_EQ(sintegra(10215), QStringLiteral("H"));
    EXPECT_EQ(sintegra(90005), QStringLiteral("H"));
    // The occurrence is still written for both customers, but with no answer there is no file to
    // store.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM norva_fin.ocorrencia_cliente WHERE codigo_cliente IN (101, 113)"
                                   " AND nome_arquivo IS NULL AND arquivo IS NULL")), 2);
    EXPECT_EQ(m_service.requestCount(), 0);
}

TEST_F(SefazOrderCheckTest, FailingRowGetsAnErrorLineAndTheWalkGoesOn)
{
    // No such customer: the occurrence cannot be written.
    const db::Dataset& result = run({{10005, 1, 1, 999999}, {10215}});
    ASSERT_EQ(result.rowCount(), 2);
    EXPECT_EQ(result.value(0, QStringLiteral("SITUACAO")).toString(), QStringLiteral("***ERRO NA CONSULTA A SEFAZ***"));
    EXPECT_EQ(result.value(0, QStringLiteral("BLOQUEADO")).toString(), QStringLiteral("NÃO"));
    EXPECT_EQ(result.value(0, QStringLiteral("COR")).toString(), QStringLiteral("Red"));
    EXPECT_EQ(selecionado(0), 1);
    EXPECT_EQ(sintegra(10005), QStringLiteral("-"));
    EXPECT_EQ(result.value(1, QStringLiteral("SITUACAO")).toString(), QStringLiteral("HABILITADO"));
    // The display was suspended at each label with text, and the next line shows that it is live
    // again after a run with a failing row.
    EXPECT_TRUE(m_recorded.suspendedWhileLabelled);
    EXPECT_FALSE(m_console->Q_Pedidos().controlsDisabled());
}

TEST_F(SefazOrderCheckTest, FailureOutsideTheRowsRestoresTheListDisplay)
{
    db::Query& list = m_console->Q_Pedidos();
    // The list has only two columns and lacks others that the check works with, such as the
    // customer's document, so the failure leaves the check as an exception instead of becoming an
    // error line.
    list.setSql(QStringLiteral("SELECT 1 selecionado, 10215 sequencial_pedido"));
    list.open();
    SefazOrderCheck check(session(), *m_sefaz, m_recorded);
    EXPECT_ANY_THROW(check.consultarDadosSefaz(list));
    // The display must be restored on the way out of the exception too, or the list would stay
    // frozen for the user.
    EXPECT_FALSE(list.controlsDisabled());
}

TEST_F(SefazOrderCheckTest, CheckIsNeededOnlyForSelectedOrdersOfACheckedCategory)
{
    struct NeedCase {
        const char* name;
        std::vector<OrderRow> rows;
        bool needed;
    };
    // Both conditions must hold in the same row. In the third case the first row has the check but
    // no selection, and only the second row makes the check necessary.
    const NeedCase cases[] = {
        {"nothing selected", {{10005, 0, 1}, {10125, 0, 1}}, false},
        {"selected without the check", {{10005, 1, 0}}, false},
        {"one selected with the check", {{10005, 0, 1}, {10125, 1, 1}}, true},
        {"empty list", {}, false},
    };
    for (const NeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // VALUES with no rows is not valid SQL, so pedidos() cannot load an empty list. A closed
        // query takes its place and must give false without an error.
        if (c.rows.empty()) {
            m_console->Q_Pedidos().close();
            EXPECT_EQ(SefazOrderCheck::needsCheck(m_console->Q_Pedidos()), c.needed);
            continue;
        }
        EXPECT_EQ(SefazOrderCheck::needsCheck(pedidos(c.rows)), c.needed);
    }
}

TEST(SefazOrderCheckText, CustomerCodeIsRightAlignedInEightPositions)
{
    // The number is padded to eight: 42 gets six spaces in front. The hyphen follows even when the
    // name is empty, and eight digits leave no padding.
    EXPECT_EQ(SefazOrderCheck::clienteText(42, QStringLiteral("CARLOS")), QStringLiteral("      42-CARLOS"));
    EXPECT_EQ(SefazOrderCheck::clienteText(12345678, QString()), QStringLiteral("12345678-"));
}

TEST_F(SefazOrderCheckTest, CommandLineCheckPrintsALinePerOrderOfThePendingList)
{
    // Company and period have to be set before refresh(), which loads the list with them. The
    // period is counted from today, so it moves along with the run date.
    m_console->setCompany(7);
    m_console->setPeriod(QDate::currentDate().addDays(-120), QDate::currentDate().addDays(30));
    m_console->refresh();
    db::Query& list = m_console->Q_Pedidos();
    ASSERT_GT(list.rowCount(), 0);
    // With all rows selected, a missing line cannot be explained by the selection.
    for (int row = 0; row < list.rowCount(); ++row)
        list.setValue(row, QStringLiteral("SELECIONADO"), db::Value(1));

    QString printed;
    QTextStream out(&printed);
    checkCustomersOnConsole(session(), m_company, m_console->Q_Pedidos(), out);
    const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
    // Customer codes are padded to eight positions, and the text stops at the hyphen so that the
    // customer's name stays out of the comparison.
    const QStringList expected = {
        QStringLiteral("sefaz: 10005\t     116-"), QStringLiteral("sefaz: 10035\t     111-"),
        QStringLiteral("sefaz: 10125\t     116-"), QStringLiteral("sefaz: 10185\t     106-"),
        QStringLiteral("sefaz: 10215\t     101-")};
    // Stops on a different number of lines, since the loop below uses the same index for the lines
    // and both expected lists.
    ASSERT_EQ(lines.size(), expected.size()) << qPrintable(printed);
    const QStringList endings = {QStringLiteral("\tBLOQUEADO\tSIM"), QStringLiteral("\tHABILITADO\tNÃO"),
                                 QStringLiteral("\tBLOQUEADO\tSIM"), QStringLiteral("\tHABILITADO\tNÃO"),
                                 QStringLiteral("\tHABILITADO\tNÃO")};
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << qPrintable(lines[i]);
        EXPECT_TRUE(lines[i].endsWith(endings[i])) << qPrintable(lines[i]);
    }
    // The printed check acts on the console's list as well: the two orders reported as blocked
    // lose their selection there. They are located by order number, because their positions depend
    // on what refresh() loaded.
    for (int pedido : {10005, 10125}) {
        const int row = list.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(pedido)));
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.value(row, QStringLiteral("SELECIONADO")).toInt(), 0);
    }
}

} // namespace
