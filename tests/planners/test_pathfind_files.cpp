/*
 * Checks what the dispatch and the exports write, byte for byte against stored files or by rules
 * on each record, along with the names, messages and progress that go with them. The order tests
 * share one sequence: load the input rows, set the folder, open the console for a company and
 * period, select all, then call `gerar`. Failures are observed through its result, the scripted
 * dialogs and the folder contents. The vehicle and product exports skip the console and return the
 * path they wrote.
 */
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"
#include "planners/pathfind/U_ExportacaoPathFindVeiculos.h"
#include "db/SharedRoutines.h"
#include "test_dispatch_support.h"

#include <QRegularExpression>

namespace {

using namespace dispatchtest;

// A fixture folder: input rows of one company, and the files a dispatch of all its listed orders of
// March 2020 must write, byte for byte.
struct FixtureCase {
    // Holds both the `input.sql` that is loaded and the expected files, so the two must be changed
    // together.
    const char* folder;
    double company;
    // expected file in the folder → pattern of the written file's name
    std::vector<std::pair<const char*, const char*>> files;
    // the pattern of the file name every order is registered with
    const char* registeredAs;
};

void PrintTo(const FixtureCase& fixture, std::ostream* out) { *out << fixture.folder; }

// {date} is the server's dd-mm-yyyy, {stamp} its ddmmyyyy.
QString expand(QString pattern, const QString& date, const QString& stamp)
{
    // Any `{folder}` in the pattern is left alone here; the caller fills it in afterwards, as a
    // path needs escaping first.
    return pattern.replace(QStringLiteral("{date}"), date).replace(QStringLiteral("{stamp}"), stamp);
}

class DispatchFixtureTest : public DispatchTest, public ::testing::WithParamInterface<FixtureCase> {};

// Runs a complete dispatch for one layout and checks the files, the list of files in the result
// and the name registered for each order.
TEST_P(DispatchFixtureTest, WritesTheRecordLayoutsByteForByte)
{
    const FixtureCase& fixture = GetParam();
    loadFixture(QString::fromLatin1(fixture.folder) + QStringLiteral("/input.sql"));
    setFolder(m_folder);
    openConsole(fixture.company, QDate(2020, 3, 1), QDate(2020, 3, 31));
    selectAll();
    // The order numbers are collected before `gerar`, so the checks on registration do not depend
    // on what the list holds after the dispatch.
    QList<qint64> orders;
    for (int row = 0; row < list().rowCount(); ++row)
        orders << list().value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();

    ASSERT_TRUE(gerar());

    // The dates come from the database server, because the file names are built from its date and
    // the test machine may be on another day.
    const QString date = serverDate(QStringLiteral("DD-MM-YYYY"));
    const QString stamp = serverDate(QStringLiteral("DDMMYYYY"));
    // An exact count, so a file that no pattern mentions also fails the test.
    ASSERT_EQ(files().size(), qsizetype(fixture.files.size())) << files().join(u' ').toStdString();
    for (const auto& [expected, pattern] : fixture.files) {
        const QRegularExpression name(expand(QString::fromLatin1(pattern), date, stamp));
        const QStringList written = files().filter(name);
        // The pattern must pick out a single file: none would leave `first()` without an element,
        // and two would make the comparison arbitrary.
        ASSERT_EQ(written.size(), 1) << pattern;
        EXPECT_EQ(readFile(m_folder + u'/' + written.first()),
                  readFile(fixturePath(QStringLiteral("%1/%2").arg(QLatin1String(fixture.folder), QLatin1String(expected)))))
            << expected;
        EXPECT_TRUE(m_result.files.contains(m_folder + u'/' + written.first()));
    }

    // The folder is escaped since a dot or other special character in the path would otherwise act
    // as part of the expression. The PathFind case expects the full path to be registered, the
    // generic one just the file name.
    const QRegularExpression registeredAs(
        expand(QString::fromLatin1(fixture.registeredAs), date, stamp).replace(QStringLiteral("{folder}"), QRegularExpression::escape(m_folder)));
    EXPECT_EQ(registered(orders), orders.size());
    for (qint64 order : orders)
        EXPECT_TRUE(registeredAs.match(registeredFile(order)).hasMatch()) << registeredFile(order).toStdString();
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Error), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DispatchFixtureTest,
    ::testing::Values(
        FixtureCase{"pathfind/dispatch",
                    95,
                    {{"REMESSA_CLIENTE.txt", "^REMESSA_CLIENTE-{date}\\.txt$"},
                     {"REMESSA_PRODUTO.txt", "^REMESSA_PRODUTO-{date}\\.txt$"},
                     {"REMESSA_PEDIDO.txt", "^REMESSA_PEDIDO-{date}\\.txt$"}},
                    "^{folder}/REMESSA_PEDIDO-{date}\\.txt$"},
        FixtureCase{"generic/dispatch",
                    96,
                    {{"CLI.txt", "^CLI{stamp}(_\\d{6})?\\.txt$"}, {"PED.txt", "^PED{stamp}(_\\d{6})?\\.txt$"}},
                    "^PED{stamp}(_\\d{6})?\\.txt$"}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the folder
        // with its slash cannot serve. Names must also be unique, so a third case needs a branch
        // of its own here.
        return info.param.company == 95 ? std::string("PathFind") : std::string("Generic");
    });

// The panel has to show the full path of the order file, and the position must end at the maximum,
// which is 5 for this fixture.
TEST_F(DispatchTest, OrderWriterReportsItsProgressOnThePanel)
{
    loadFixture(QStringLiteral("pathfind/dispatch/input.sql"));
    setFolder(m_folder);
    openConsole(95, QDate(2020, 3, 1), QDate(2020, 3, 31));
    selectAll();
    ASSERT_TRUE(gerar());
    const QString orderFile = m_folder + u'/' + files(QStringLiteral("REMESSA_PEDIDO")).first();
    EXPECT_TRUE(m_progress.labels.contains(QStringLiteral("Gerando arquivo %1...").arg(orderFile)));
    EXPECT_EQ(m_progress.maximum, 5);
    EXPECT_EQ(m_progress.position, 5);
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Information), QStringList{QStringLiteral("Arquivos gerados com sucesso!")});
}

TEST_F(DispatchTest, ItemTooWideForItsFieldNamesItsOrderAndProduct)
{
    loadFixture(QStringLiteral("pathfind/dispatch/input.sql"));
    // Eight whole digits of boxes in the item's seven; no value, so the order part still fits.
    exec(QStringLiteral("UPDATE norva_ven.item_pedido SET quantidade = 12345678, valor_unitario = 0"
                        " WHERE sequencial_item_pedido = 950013"));
    setFolder(m_folder);
    openConsole(95, QDate(2020, 3, 1), QDate(2020, 3, 31));
    selectAll();
    EXPECT_FALSE(gerar());
    // The whole message is compared, so the field, its width, the order and the product must all
    // be named in it.
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Error),
              QStringList{QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "
                                         "O valor 12345678.00 do campo QUANTIDADE_CAIXA não cabe nas 7 posições do arquivo"
                                         " (pedido 95001, produto 9503).")});
    // The failure occurs while an item is being formatted, and no partly written order file may
    // remain.
    EXPECT_TRUE(files(QStringLiteral("REMESSA_PEDIDO")).isEmpty());
}

TEST_F(DispatchTest, VehicleFileCarriesCapacitiesWithTwoImpliedDecimals)
{
    // Returns the path of the written file, or an empty one on failure, in which case the last
    // dialog explains why.
    const QString path = exportVehicles();
    ASSERT_FALSE(path.isEmpty()) << m_dialogs.last().toStdString();
    EXPECT_EQ(path, m_folder + QStringLiteral("/REMESSA_VEICULO-%1.txt").arg(serverDate(QStringLiteral("DD-MM-YYYY"))));
    EXPECT_EQ(readFile(path), readFile(fixturePath(QStringLiteral("pathfind/vehicles/REMESSA_VEICULO.txt"))));
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Arquivo gerado com sucesso!"));
}

TEST_F(DispatchTest, InitialLoadProductsAreDistinctAndAnnounced)
{
    // Both selection lists are emptied first, so that only the pairs added below decide which
    // products are exported.
    ApagaClausulaIn(session(), 3);
    ApagaClausulaIn(session(), 4);
    // Adds the pairs 1:2, 1:5, 3:2 and 3:5. Each family and each group occurs twice, so a join
    // that did not remove duplicates could write a product more than once.
    for (int family : {1, 3})
        for (int group : {2, 5})
            addGroupPair(family, group);
    db::Query produtos(session(), RemittanceStatements::qryCargaInicialProduto());
    const QString path = ExportarProdutosPathFind({session(), m_dialogs, m_progress}, m_folder, 3,
                                                  ModoProdutos::CargaInicial, produtos);
    ASSERT_FALSE(path.isEmpty()) << m_dialogs.last().toStdString();

    const QList<QByteArray> records = lines(QFileInfo(path).fileName());
    // Two separate IN lists match the selected pairs only because every family is paired with
    // every group. With an incomplete set of pairs this count would be too high.
    const int expected = int(scalarNumber(QStringLiteral(
        "SELECT count(DISTINCT p.sequencial_produto) FROM norva_ven.produto p JOIN norva_mat.material m"
        " ON m.codigo_material = p.codigo_material WHERE p.situacao = 0 AND m.codigo_familia IN (1, 3)"
        " AND m.codigo_grupo IN (2, 5)")));
    // Without a single matching product the checks on the records would pass while testing
    // nothing.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(records.size(), expected);
    QSet<QByteArray> codes;
    for (const QByteArray& record : records) {
        EXPECT_EQ(record.size(), 154) << record.constData(); // 153 and the CR before the LF
        // Records end in CR LF and are split at the LF, so the CR is still attached to the final
        // 'A'.
        EXPECT_TRUE(record.endsWith("A\r"));
        // The first 15 bytes identify the product. A set drops repeats, so equal sizes below mean
        // that no product was written twice.
        codes.insert(record.left(15));
    }
    EXPECT_EQ(codes.size(), records.size());
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Arquivo gerado com sucesso!"));
}

} // namespace
