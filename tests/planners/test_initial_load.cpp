/*
 * Exercises the first export of products, vehicles and customers to the route planners, together
 * with the lists and periods that choose what is exported. A test ticks rows in an opened list,
 * turns them into plain keys and hands these with a company's context to an export function, then
 * reads the written file back line by line. Expected values come from direct queries on the same
 * session or from a few old orders added before each test. The list and the context are held by
 * the fixture and replaced on each request, so a reference to one is good until the next request
 * of its kind.
 */
#include "test_dispatch_support.h"
#include "support/RecordingLogView.h"

#include "planners/CompanyParameters.h"
#include "planners/InitialLoad.h"
#include "planners/RoutingContext.h"
#include "ui/InitialLoadConsole.h"

#include <QFileInfo>
#include <QPair>

namespace {

using namespace dispatchtest;
using Kind = platform::ScriptedDialogs::Kind;
using FamilyGroup = QPair<int, int>;

// Orders far before the demo's: customer 107 (three delivery places) for PathFind company 3 and Roadnet
// company 5, a cancelled order of customer 108, and an order of company 7 (filter 'F') issued 400 days
// ago but billed 300 days ago.
const char* kOlderOrders = R"SQL(
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, fechado, situacao,
                              data_emissao, data_faturamento)
SELECT o.pedido, o.empresa, o.pedido, o.cliente, 1, o.situacao,
       date_trunc('day', LOCALTIMESTAMP) - o.emissao * interval '1 day' + interval '9 hours',
       date_trunc('day', LOCALTIMESTAMP) - o.faturamento * interval '1 day' + interval '15 hours'
  FROM (VALUES (97001, 3, 107, 'F', 400, 400), (97002, 5, 107, 'F', 400, 400), (97003, 3, 108, 'C', 400, 400),
               (97004, 7, 108, 'F', 400, 300)) o(pedido, empresa, cliente, situacao, emissao, faturamento);
)SQL";

class InitialLoadTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // Runs on top of the base set-up. The dates count back from the database's current day, so
        // order 97004 is issued 400 days ago at 09:00 and billed 300 days ago at 15:00 whenever
        // the tests run.
        exec(QString::fromUtf8(kOlderOrders));
    }
    // The lists and the context go before the session they were opened on.
    void TearDown() override
    {
        m_list.reset();
        // The context was built on the parameters, so it is released before them.
        m_context.reset();
        m_parameters.reset();
        DispatchTest::TearDown();
    }

    // Each call loads the company's parameters anew and builds a new context on them. The
    // reference returned by an earlier call is dead after that, so a test must finish with one
    // company's context before it asks for the next.
    RoutingContext& contextFor(double company)
    {
        m_parameters = std::make_unique<CompanyParameters>(session());
        m_parameters->load(qint64(company));
        m_context = std::make_unique<RoutingContext>(session(), m_dialogs, m_progress, *m_parameters);
        return *m_context;
    }

    // The product-group list with the pairs ticked.
    db::Query& groups(const QList<FamilyGroup>& pairs)
    {
        // Replaces the list held so far, whether it came from here or from vehicles(), and so ends
        // any reference to it. With no pairs the list is open but has no ticked row, which the
        // refusal test relies on.
        m_list = std::make_unique<db::Query>(session(), InitialLoadStatements::qryProdutos());
        m_list->open();
        for (int row = 0; row < m_list->rowCount(); ++row)
            if (pairs.contains(FamilyGroup(int(m_list->value(row, "CODIGO_FAMILIA").toInt()),
                                           int(m_list->value(row, "CODIGO_GRUPO").toInt()))))
                m_list->setValue(row, "SELECIONADO", 1);
        return *m_list;
    }

    // Plates must match the stored text exactly, as in "DEF 5678" with its space and "ABC-1234"
    // with its hyphen; one that matches nothing is passed over without an error. Ticked rows keep
    // the order of the list, not that of the argument.
    db::Query& vehicles(const QStringList& plates)
    {
        m_list = std::make_unique<db::Query>(session(), InitialLoadStatements::qryVeiculos());
        m_list->open();
        for (int row = 0; row < m_list->rowCount(); ++row)
            if (plates.contains(m_list->value(row, "NUMERO_PLACA").toString()))
                m_list->setValue(row, "SELECIONADO", 1);
        return *m_list;
    }

    // Takes the first column as text and sorts it as text, so results compare equal whatever order
    // the database returns. Duplicates are kept, and no rows give an empty list.
    QStringList codesOf(const QString& sql)
    {
        db::Query query(session(), sql);
        query.open();
        QStringList codes;
        for (int row = 0; row < query.rowCount(); ++row)
            codes << query.value(row, 0).toString();
        codes.sort();
        return codes;
    }

    // Uses this machine's date while the orders are dated by the database. The periods in the
    // tests reach ten days to either side of the order dates, which leaves room for a difference
    // between the two clocks.
    static QDate daysAgo(int days) { return QDate::currentDate().addDays(-days); }

    std::unique_ptr<CompanyParameters> m_parameters;
    std::unique_ptr<RoutingContext> m_context;
    std::unique_ptr<db::Query> m_list;
};

TEST_F(InitialLoadTest, GroupsGoToTheKeyListsAsPairs)
{
    EXPECT_EQ(CarregarGruposSelecionados(session(), selectedGroups(groups({{1, 2}, {3, 5}}))), 2);
    // Key 3 holds each pair, family in numero and group in caracter, while key 4 holds the groups
    // alone: (1,2) and (3,5) give "1:2" and "3:5" under 3, and "2" and "5" under 4.
    EXPECT_EQ(codesOf("SELECT numero || ':' || caracter FROM norva.clausula_in WHERE chave = 3"), QStringList({"1:2", "3:5"}));
    EXPECT_EQ(codesOf("SELECT numero::text FROM norva.clausula_in WHERE chave = 4"), QStringList({"2", "5"}));

    db::Query closed(session(), InitialLoadStatements::qryProdutos());
    // A list that was not opened counts as no selection. Loading it also clears what the first
    // call left under both keys.
    EXPECT_EQ(CarregarGruposSelecionados(session(), selectedGroups(closed)), 0);
    EXPECT_EQ(codesOf("SELECT chave::text FROM norva.clausula_in WHERE chave IN (3, 4)"), QStringList());
}

// Families 1 and 3 both have groups 2 and 5: choosing (1,2) and (3,5) must not bring (1,5) or (3,2).
TEST_F(InitialLoadTest, ProductsOfTheChosenPairsOnlyForEachPlanner)
{
    const QStringList expected = codesOf(
        "SELECT p.codigo_produto FROM norva_ven.produto p JOIN norva_mat.material m ON m.codigo_material = p.codigo_material"
        " WHERE p.situacao = 0 AND (m.codigo_familia, m.codigo_grupo) IN ((1, 2), (3, 5))");
    const QStringList crossed = codesOf(
        "SELECT p.codigo_produto FROM norva_ven.produto p JOIN norva_mat.material m ON m.codigo_material = p.codigo_material"
        " WHERE p.situacao = 0 AND (m.codigo_familia, m.codigo_grupo) IN ((1, 5), (3, 2))");
    ASSERT_FALSE(expected.isEmpty());
    // The crossed products must exist, or the test could not tell a filter on pairs from one that
    // takes families and groups separately.
    ASSERT_FALSE(crossed.isEmpty());

    struct Case {
        double company;
        int lineLength; // with the CR; 0 for the separated Roadnet lines
    };
    for (const Case& c : {Case{3, 154}, Case{5, 0}}) {
        SCOPED_TRACE(c.company);
        m_dialogs.clear();
        // The two helpers in this call may be evaluated in either order. That does no harm, as
        // contextFor() replaces the context and parameters while groups() replaces the list.
        const InitialLoadResult result =
            exportInitialProducts(contextFor(c.company), {qint64(c.company), selectedGroups(groups({{1, 2}, {3, 5}}))});
        ASSERT_EQ(result.files.size(), 1) << m_dialogs.last().toStdString();
        EXPECT_TRUE(result.confirmed);
        QStringList written;
        for (const QByteArray& line : lines(QFileInfo(result.files.first()).fileName())) {
            if (c.lineLength > 0) {
                EXPECT_EQ(line.size(), c.lineLength);
                // Fixed-width lines carry the product code padded in the first 15 columns;
                // separated lines have it as the first field.
                written << QString::fromLatin1(line.left(15)).trimmed();
            } else {
                EXPECT_TRUE(line.endsWith(";\r")) << line.constData();
                written << QString::fromLatin1(line.split(';').first());
            }
        }
        // The expected codes are sorted by codesOf(), so the written ones are sorted the same way
        // before comparing.
        written.sort();
        EXPECT_EQ(written, expected);
        EXPECT_EQ(m_dialogs.texts(Kind::Question), QStringList{"Deseja gerar a carga inicial dos produtos selecionados?"});
        EXPECT_EQ(m_dialogs.last(), "Arquivo gerado com sucesso!");
        QFile::remove(result.files.first());
    }
    EXPECT_EQ(codesOf("SELECT chave::text FROM norva.clausula_in"), QStringList()); // nothing outlives the run
}

TEST_F(InitialLoadTest, NothingSelectedOrNoWritesNothing)
{
    struct Case {
        const char* name;
        bool vehicles;
        bool answer;
        const char* error; // empty when none is shown
    };
    const Case cases[] = {
        {"products", false, true, "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique."},
        {"vehicles", true, true, "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique."},
        {"products declined", false, false, ""},
        {"vehicles declined", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        m_dialogs.answer(c.answer);
        RoutingContext& context = contextFor(3);
        // The selection is made inside the lambda, so an exception from the export is raised where
        // EXPECT_THROW can catch it.
        const auto run = [&] {
            return c.vehicles ? exportInitialVehicles(context, {3, selectedVehicles(vehicles({}))})
                              : exportInitialProducts(context, {3, selectedGroups(groups({}))});
        };
        if (c.answer) {
            EXPECT_THROW(run(), norva::Abort);
            EXPECT_EQ(m_dialogs.texts(Kind::Error), QStringList{QString::fromUtf8(c.error)});
        } else {
            // Nothing is ticked in the declined cases either, yet a single dialog is shown and
            // nothing is thrown: answering No ends the run before the empty selection is reported.
            EXPECT_FALSE(run().confirmed);
            EXPECT_EQ(m_dialogs.shown().size(), 1u);
        }
        EXPECT_TRUE(files().isEmpty());
    }
}

TEST_F(InitialLoadTest, VehicleCodesGivenWithoutAListWriteWhatTheTickedListWrites)
{
    const QList<qint64> ticked = selectedVehicles(vehicles({"ABC-1234", "JKL1M23"}));
    ASSERT_EQ(ticked.size(), 2);
    const InitialLoadResult fromList = exportInitialVehicles(contextFor(3), {3, ticked});
    ASSERT_EQ(fromList.files.size(), 1) << m_dialogs.last().toStdString();
    const QByteArray listed = readFile(fromList.files.first());
    QFile::remove(fromList.files.first());
    // The codes were copied out above, so the second export has to manage without any open list.
    // Its file must match the first one byte for byte.
    m_list.reset();

    const InitialLoadResult fromCodes = exportInitialVehicles(contextFor(3), {3, ticked});
    ASSERT_EQ(fromCodes.files.size(), 1) << m_dialogs.last().toStdString();
    EXPECT_EQ(readFile(fromCodes.files.first()), listed);
}

TEST_F(InitialLoadTest, VehiclesGoToTheFileOrWaitForRavex)
{
    const InitialLoadResult written = exportInitialVehicles(contextFor(3), {3, selectedVehicles(vehicles({"ABC-1234", "JKL1M23"}))});
    ASSERT_EQ(written.files.size(), 1) << m_dialogs.last().toStdString();
    QStringList plates;
    // The plate fills the first 20 columns. The plates are not sorted here, so the check also
    // covers the order of the records.
    for (const QByteArray& line : lines(QFileInfo(written.files.first()).fileName()))
        plates << QString::fromLatin1(line.left(20)).trimmed();
    EXPECT_EQ(plates, QStringList({"ABC-1234", "JKL1M23"}));

    // Ravex 2.0: the ticked vehicles, in list order, go to the monitoring window; no file.
    m_dialogs.clear();
    testsupport::RecordingLogView view(session());
    const InitialLoadResult sent = exportInitialVehicles(contextFor(4).withMonitoringLog(&view),
                                                         {4, selectedVehicles(vehicles({"DEF 5678", "ABC-1234"}))});
    EXPECT_TRUE(sent.vehiclesSent);
    EXPECT_FALSE(sent.vehiclesCompleted); // the refused calls say so
    EXPECT_EQ(view.companies, QList<qint64>{4});
    // The run itself went: one call per vehicle, refused by the demo's unserved address.
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines.first().size(), 2);
    for (const QString& line : view.lines.first())
        EXPECT_TRUE(line.startsWith(testsupport::RavexUnreachable)) << line.toStdString();
    // The one file is left from the company 3 export above; the Ravex run added none.
    EXPECT_EQ(files().size(), 1);
}

// Customer 107 has three delivery places: three rows in the list and three records, the customer's own
// coordinates on each. The cancelled order's customer is not listed.
TEST_F(InitialLoadTest, EveryDeliveryPlaceIsACustomerRecord)
{
    struct Case {
        double company;
        QByteArray coordinates; // columns 194-215 of the record
    };
    // Both cases expect two 11-character fields, latitude then longitude, padded on the right;
    // company 3 writes a decimal point and company 5 a comma.
    for (const Case& c : {Case{3, "-12.9890   -38.5235   "}, Case{5, "-12,9890   -38,5235   "}}) {
        SCOPED_TRACE(c.company);
        db::Query list(session(), InitialLoadStatements::Q_CargaIinicialCliente());
        LocalizarClientesCarga(list, qint64(c.company), daysAgo(410), daysAgo(390));
        ASSERT_EQ(list.rowCount(), 3);
        QSet<QString> streets;
        for (int row = 0; row < list.rowCount(); ++row) {
            EXPECT_EQ(list.value(row, "CODIGO_CLIENTE").toInt(), 107);
            streets.insert(list.value(row, "ENDERECO").toString());
        }
        // Three different streets show that the rows are three places and not one place repeated.
        EXPECT_EQ(streets.size(), 3);

        const InitialLoadResult result = exportInitialCustomers(contextFor(c.company), {qint64(c.company), daysAgo(410), daysAgo(390)});
        ASSERT_EQ(result.files.size(), 1) << m_dialogs.last().toStdString();
        const QList<QByteArray> records = lines(QFileInfo(result.files.first()).fileName());
        ASSERT_EQ(records.size(), 3);
        for (const QByteArray& record : records) {
            EXPECT_EQ(record.size(), 238);
            // mid() counts from 0, so offset 193 with length 22 covers columns 194 to 215.
            EXPECT_EQ(record.mid(193, 22), c.coordinates);
        }
        QFile::remove(result.files.first());
    }
}

// Order 97004 separates the two dates. The period from 410 to 390 days ago holds its issue date
// and must find nothing, while the one from 310 to 290 holds its billing date and must find
// customer 108.
TEST_F(InitialLoadTest, BillingDateCountsOnlyForFilterF)
{
    db::Query list(session(), InitialLoadStatements::Q_CargaIinicialCliente());
    LocalizarClientesCarga(list, 7, daysAgo(410), daysAgo(390));
    EXPECT_EQ(list.rowCount(), 0);
    LocalizarClientesCarga(list, 7, daysAgo(310), daysAgo(290));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.value(0, "CODIGO_CLIENTE").toInt(), 108);
}

// The page's export takes the period of the last search, or the editors' before any search; the list
// then shows the editors' period.
TEST_F(InitialLoadTest, CustomerExportTakesTheSearchedPeriod)
{
    CountingConsole& console = openDemoConsole(3);
    InitialLoadConsole page(console);
    // Returns the number of records, or -1 without a file, so that a missing file differs from an
    // empty one. EXPECT is used because a fatal ASSERT cannot stand in a lambda that returns a
    // value. The files are deleted once counted.
    const auto customerLines = [&](const InitialLoadResult& result) {
        EXPECT_EQ(result.files.size(), 1) << m_dialogs.last().toStdString();
        const int count = result.files.isEmpty() ? -1 : int(lines(QFileInfo(result.files.first()).fileName()).size());
        for (const QString& path : result.files)
            QFile::remove(path);
        return count;
    };

    // Never searched: the editors' period, without an error.
    console.setInitialLoadPeriod(daysAgo(410), daysAgo(390));
    EXPECT_EQ(customerLines(page.gerarClientes(m_dialogs)), 3);
    EXPECT_EQ(page.Q_CargaIinicialCliente().rowCount(), 3);

    // Dates changed without a search: the searched period is written, the new one listed.
    console.setInitialLoadPeriod(daysAgo(310), daysAgo(290));
    EXPECT_EQ(customerLines(page.gerarClientes(m_dialogs)), 3);
    EXPECT_EQ(page.Q_CargaIinicialCliente().rowCount(), 0);
    // The previous call listed the new period, which thereby became the searched one. This export
    // therefore takes 310 to 290 days ago and writes a file with no records, without raising an
    // error.
    EXPECT_EQ(customerLines(page.gerarClientes(m_dialogs)), 0);
    EXPECT_TRUE(m_dialogs.texts(Kind::Error).isEmpty()) << m_dialogs.texts(Kind::Error).join('\n').toStdString();
}

} // namespace
