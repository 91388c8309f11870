// Issue 19: import preview, re-import warning and route picture, through the command line as a user
// runs them and through the operations the window uses.
#include "ReturnImportTest.h"

#include "core/Progress.h"
#include "db/Query.h"
#include "planners/ReturnDigest.h"
#include "planners/ReturnImportRun.h"
#include "planners/RoutedDetails.h"
#include "ui/RoutePictureView.h"
#include "ui/RouteReturns.h"
#include "ui/RoutingConsole.h"
#include "ui/U_PreVisualizacaoRetorno.h"
#include "ui/U_RoteirizadosDetalhes.h"
#include "pictures/RoutePicture.h"
#include "planners/ImportPreview.h"
#include "support/ProgramRun.h"

#include <QCryptographicHash>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace returnimport {
namespace {

// Adds what the tests compare with: a digest of the whole database to show that nothing was
// written, and an import read back from its tables in the form the preview prints.
class ImportExtrasTest : public ReturnImportTest {
protected:
    using Output = testsupport::ProgramRun;

    // The command has its own connection, so its work shows in this session only once it is
    // committed, and this session must commit what the command is to find.
    Output routing(const QStringList& arguments, bool mergeErrors = false)
    {
        return testsupport::runRouting(m_database->conninfo(), arguments, mergeErrors);
    }

    // Every row of every table of the host schemas, as one digest.
    QString fingerprint()
    {
        // query_to_xml runs one SELECT per table and returns the rows as text, with nulls written
        // out so that a null and an empty value differ. Rows are sorted by their text and tables
        // by name, so equal contents give an equal digest whatever the storage order. Sequences
        // are not base tables: a preview may draw manifest numbers without changing the digest.
        return scalarText(QStringLiteral(
            "SELECT md5(string_agg(query_to_xml(format('SELECT t.* FROM %I.%I t ORDER BY t::text', table_schema, table_name),"
            " true, false, '')::text, '|' ORDER BY table_schema, table_name))"
            "  FROM information_schema.tables"
            " WHERE table_schema LIKE 'norva%' AND table_type = 'BASE TABLE'"));
    }

    // Cuts the first tab-separated field of each line: "17", "ABC-1234", "9100001" becomes
    // "ABC-1234", "9100001". Needed because two runs draw different manifest numbers for the same
    // route.
    static QStringList withoutManifestNumbers(const QStringList& lines)
    {
        QStringList rest;
        for (const QString& line : lines)
            rest << line.section(u'\t', 1);
        return rest;
    }

    // Reads the stored manifests of a return and formats them with previewLine, so that a finished
    // import can be compared line by line with what the preview printed.
    QStringList importedLines(qint64 id)
    {
        QStringList lines;
        for (const PreviewManifest& manifest : importedManifests(session(), id))
            lines << previewLine(manifest);
        return lines;
    }

    // Lets a command line be written as plain literals; values known only at run time, such as
    // paths and return numbers, are appended with << by the caller.
    QStringList args(std::initializer_list<const char*> list)
    {
        QStringList result;
        for (const char* item : list)
            result << QString::fromUtf8(item);
        return result;
    }
};

TEST_F(ImportExtrasTest, PreviewPrintsWhatTheImportThenDoesAndLeavesTheDatabaseAsItWas)
{
    const QString before = fingerprint();
    // The preview has to come before the import: once the orders are on a manifest, the same file
    // is no longer importable and the two could not be compared.
    const Output preview = routing(args({"import", "--company", "3", "--preview"}) << fixturePath(QStringLiteral("basico_valido.txt")));
    EXPECT_EQ(preview.status, 0) << preview.output.toStdString();
    EXPECT_EQ(fingerprint(), before);
    ASSERT_EQ(preview.lines.size(), 2) << preview.output.toStdString();
    // One line per manifest, with five fields: number, plate, orders joined by commas, weight and
    // value.
    for (const QString& line : preview.lines)
        EXPECT_EQ(line.split(u'\t').size(), 5) << line.toStdString();

    const Output imported = routing(args({"import", "--company", "3"}) << fixturePath(QStringLiteral("basico_valido.txt")));
    ASSERT_EQ(imported.status, 0) << imported.output.toStdString();
    // Skips the 11 characters of "resultado: " to get the return's number, which is then used to
    // read its manifests back.
    const qint64 id = imported.lines.value(0).mid(11).toLongLong();
    ASSERT_GT(id, 0);
    // The same manifests, plates, orders in the same delivery order, weights and values; only the
    // manifest numbers drawn from the sequence differ.
    EXPECT_EQ(withoutManifestNumbers(preview.lines), withoutManifestNumbers(importedLines(id)));
    EXPECT_FALSE(preview.lines.first().section(u'\t', 1, 1).isEmpty()); // the vehicle's plate
    EXPECT_EQ(preview.lines.first().section(u'\t', 2, 2), QStringLiteral("9100001,9100002"));
}

TEST_F(ImportExtrasTest, PreviewWeighsAndValuesOrdersByTheirItemMeasures)
{
    // 9100001 says 1250.00 and 9100002 980.50 in PEDIDO.VALOR; their items come to 7.07 and nothing.
    exec(QStringLiteral("INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                        " quantidade, tipo_unidade_medida, expedido, valor_unitario)"
                        " SELECT s.item, 9100001, (SELECT min(sequencial_produto) FROM norva_ven.produto), s.quantidade, 'P', 0, s.valor"
                        "   FROM (VALUES (9100101, 2, 3.035), (9100102, 0.5, 2)) AS s(item, quantidade, valor)"));
    const Output preview = routing(args({"import", "--company", "3", "--preview"}) << fixturePath(QStringLiteral("basico_valido.txt")));
    ASSERT_EQ(preview.status, 0) << preview.output.toStdString();
    ASSERT_EQ(preview.lines.size(), 2) << preview.output.toStdString();
    // The quantities add up to the weight, 2 + 0.5 = 2.500, and the value is 2 x 3.035 + 0.5 x 2 =
    // 6.07 + 1.00 = 7.07. The amounts in PEDIDO.VALOR would have given 2230.50, so the two sources
    // cannot be mistaken for each other.
    EXPECT_EQ(preview.lines.first().section(u'\t', 2), QStringLiteral("9100001,9100002\t2.500\t7.07"));
}

TEST_F(ImportExtrasTest, PreviewOfAFileWithInconsistenciesListsTheImportsLinesAndWritesNothing)
{
    const QString before = fingerprint();
    const Output preview = routing(args({"import", "--company", "3", "--preview"}) << fixturePath(QStringLiteral("verificacoes.txt")));
    EXPECT_EQ(preview.status, 1);
    // Taken between the two runs, so that a difference could only come from the preview. The
    // preview ends with the same status 1 as the import it stands for.
    EXPECT_EQ(fingerprint(), before);
    const Output imported = routing(args({"import", "--company", "3"}) << fixturePath(QStringLiteral("verificacoes.txt")));
    EXPECT_EQ(imported.status, 1);
    ASSERT_GE(imported.lines.size(), 2);
    // The import rolls back as a whole: no manifest, the same inconsistency lines after its result.
    EXPECT_EQ(preview.lines, imported.lines.mid(1));
}

TEST_F(ImportExtrasTest, AFileAlreadyImportedIsRefusedUnlessYesIsGiven)
{
    const QString file = fixturePath(QStringLiteral("basico_valido.txt"));
    const Output first = routing(args({"import", "--company", "3"}) << file);
    ASSERT_EQ(first.status, 0);
    const QString id = first.lines.value(0).mid(11);
    // Computed here from the fixture's raw bytes with Qt's SHA-256, not with the program's digest
    // code, so the stored form is checked independently: lowercase hexadecimal of the bytes as
    // they are in the file.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(fixtureBytes(QStringLiteral("basico_valido.txt")),
                                                                        QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(scalarText(QStringLiteral("SELECT arquivo_digest FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = ") + id),
              digest);

    // Taken after the first import, so it includes that return; both refused runs below must leave
    // it untouched.
    const DatabaseState before = state();
    // The refusal is run twice, first with separate streams to show that standard output stays
    // empty, then with merged ones to read the question. The second run meets the same situation
    // because a refusal changes nothing.
    const Output refused = routing(args({"import", "--company", "3"}) << file);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.lines.isEmpty()) << refused.output.toStdString(); // nothing on standard output
    const Output refusedWithErrors = routing(args({"import", "--company", "3"}) << file, true);
    const QString expected = QStringLiteral("Este arquivo já foi importado em %1 (retorno %2). Importar novamente?")
                                 .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), id);
    EXPECT_TRUE(refusedWithErrors.output.contains(expected)) << refusedWithErrors.output.toStdString();
    EXPECT_EQ(state(), before);

    // --yes imports again (its orders now have a manifest, so the run lists them).
    const Output again = routing(args({"--yes", "import", "--company", "3"}) << file);
    EXPECT_TRUE(again.lines.value(0).startsWith(QStringLiteral("resultado: "))) << again.output.toStdString();

    // The preview tells, and still writes nothing.
    const Output preview = routing(args({"import", "--company", "3", "--preview"}) << file, true);
    EXPECT_TRUE(preview.output.contains(QStringLiteral("Este arquivo já foi importado em"))) << preview.output.toStdString();
}

TEST_F(ImportExtrasTest, DigestQuestionAndLookup)
{
    // The well-known SHA-256 of "abc". Digests are stored and looked up later, so another
    // algorithm or spelling would no longer match the returns already recorded.
    EXPECT_EQ(return_digest::digestOf(QByteArray("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // A file that cannot be read has an empty digest, which is never the digest of any content;
    // even an empty file has 64 digits.
    EXPECT_TRUE(return_digest::digestOfFile(QStringLiteral("/nao/existe.txt")).isEmpty());
    EXPECT_EQ(return_digest::digestOfFile(fixturePath(QStringLiteral("basico_valido.txt"))),
              return_digest::digestOf(fixtureBytes(QStringLiteral("basico_valido.txt"))));
    // "0" is too short to be a SHA-256 digest, so this finds nothing whatever the database holds.
    EXPECT_FALSE(return_digest::findImport(session(), 3, QStringLiteral("0")).has_value());
    // Day and month differ so that swapping them would show: 4 March must print as 04/03/2026. The
    // time of day does not appear in the question.
    const return_digest::PreviousImport previous{600123, QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
    EXPECT_EQ(return_digest::question(previous),
              QStringLiteral("Este arquivo já foi importado em 04/03/2026 (retorno 600123). Importar novamente?"));
}

TEST_F(ImportExtrasTest, RoutePictureOfAnImportedReturn)
{
    const Output imported = routing(args({"import", "--company", "3"}) << fixturePath(QStringLiteral("basico_valido.txt")));
    ASSERT_EQ(imported.status, 0);
    const QString id = imported.lines.value(0).mid(11);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("rota.png"));
    // No manifest is named, so the command chooses one of the return's two itself and says which.
    const Output drawn = routing(args({"routed", "--return"}) << id << QStringLiteral("--picture") << png);
    ASSERT_EQ(drawn.status, 0) << drawn.output.toStdString();
    // The first line is the number of the manifest drawn and the path of the picture, separated by
    // a tab. The number is used below to load the same route.
    const QStringList first = drawn.lines.value(0).split(u'\t');
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1], png);
    // The file makes two manifests and one is drawn, so exactly one line speaks of the other.
    EXPECT_EQ(drawn.lines.filter(QStringLiteral("outro romaneio")).size(), 1);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The command line gives no size; 1000 by 700 is what the command uses on its own.
    EXPECT_EQ(image.size(), QSize(1000, 700));

    const route_picture::Route route = route_picture::loadRoute(session(), first[0].toLongLong());
    // The stops are in delivery order, the same 9100001, 9100002 that the preview lists. The size
    // is asserted first because both are then read by index.
    ASSERT_EQ(route.paradas.size(), 2);
    EXPECT_EQ(route.paradas[0].pedido, 9100001);
    EXPECT_EQ(route.paradas[1].pedido, 9100002);
    EXPECT_TRUE(route.inicio.has_value()); // company 3 has coordinates in the demo data

    // A manifest that is not the return's, and a return that does not exist, are refused.
    EXPECT_EQ(routing(args({"routed", "--return"}) << id << QStringLiteral("--picture") << png << QStringLiteral("--romaneio")
                                                   << QStringLiteral("1")).status,
              1);
    EXPECT_EQ(routing(args({"routed", "--return", "999999999", "--picture"}) << png).status, 1);
}

TEST_F(ImportExtrasTest, RoutePictureDrawsStopsInOrderAndListsThoseWithoutCoordinates)
{
    // The arguments are latitude, then longitude, but the point is x = longitude, y = latitude.
    // Blanks around the number and a decimal comma are accepted, so " -23,5505 " becomes -23.5505.
    EXPECT_EQ(route_picture::parseCoordinates(QStringLiteral(" -23,5505 "), QStringLiteral("-46.6333")),
              QPointF(-46.6333, -23.5505));
    // What counts as having no coordinates: an empty half, the pair 0 and 0 although it is a real
    // point on the globe, a latitude beyond 90, and text that is no number.
    EXPECT_FALSE(route_picture::parseCoordinates(QString(), QStringLiteral("-46")).has_value());
    EXPECT_FALSE(route_picture::parseCoordinates(QStringLiteral("0"), QStringLiteral("0")).has_value());
    EXPECT_FALSE(route_picture::parseCoordinates(QStringLiteral("95"), QStringLiteral("10")).has_value());
    EXPECT_FALSE(route_picture::parseCoordinates(QStringLiteral("abc"), QStringLiteral("10")).has_value());

    route_picture::Route route;
    route.romaneio = 42;
    route.placa = QStringLiteral("ABC-1234");
    route.inicio = QPointF(-46.69, -23.60);
    // The middle stop has no point, so the picture has to leave it out while the route still keeps
    // it.
    route.paradas = {{1, 11, QStringLiteral("CLIENTE A"), QPointF(-46.63, -23.55)},
                     {2, 12, QStringLiteral("CLIENTE B"), std::nullopt},
                     {3, 13, QStringLiteral("CLIENTE C"), QPointF(-47.06, -22.90)}};
    // The text is made of the stop's own position, order and customer. The position stays 2, so it
    // agrees with the delivery order and not with the count of stops drawn.
    EXPECT_EQ(route.semCoordenadas(), QStringList{QStringLiteral("2. pedido 12 - CLIENTE B")});
    const QImage image = route_picture::drawRoute(route, QSize(800, 600));
    ASSERT_EQ(image.size(), QSize(800, 600));
    // Something red (a stop) and something green (the start) were drawn.
    bool red = false, green = false;
    // Looking at every second pixel in both directions still meets any mark at least two pixels
    // wide and high. The colours are tested as ranges, so the exact shades may change as long as
    // stops stay clearly red and the start clearly green.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            red = red || (c.red() > 180 && c.green() < 80 && c.blue() < 80);
            green = green || (c.green() > 120 && c.red() < 60 && c.blue() < 90);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
    // A route with nothing filled in has no points from which to work out a scale, and must still
    // give an image.
    EXPECT_FALSE(route_picture::drawRoute(route_picture::Route{}).isNull());
}

// The window's side: "Pré-visualizar", the re-import question and the picture of the details window.
class ImportExtrasWindowTest : public ImportExtrasTest {
protected:
    // The console is given its period and company before the return list is reopened. RouteReturns
    // is built last because it works on that console.
    void SetUp() override
    {
        ImportExtrasTest::SetUp();
        m_console = std::make_unique<RoutingConsole>(session(), m_progress);
        m_console->initialise();
        const QDate today = QDate::currentDate();
        // The period ends tomorrow, so a return imported during the test falls inside it.
        m_console->setPeriod(today.addDays(-30), today.addDays(1));
        m_console->setCompany(3);
        m_console->reopenReturnList();
        m_returns = std::make_unique<RouteReturns>(*m_console, m_dialogs);
    }

    void TearDown() override
    {
        // RouteReturns was built on the console and the console on the session, so they are
        // released in that order, before the base fixture is torn down.
        m_returns.reset();
        m_console.reset();
        ImportExtrasTest::TearDown();
    }

    // Declared before the two objects that are given them. Members are destroyed in reverse order,
    // so dialogs and progress outlive their users even if TearDown has not released those.
    platform::ScriptedDialogs m_dialogs;
    platform::Progress m_progress;
    std::unique_ptr<RoutingConsole> m_console;
    std::unique_ptr<RouteReturns> m_returns;
};

TEST_F(ImportExtrasWindowTest, PreviewWindowShowsTheManifestsAndImportsOnRequest)
{
    const QString before = fingerprint();
    const int listed = m_console->qryRetorno().rowCount();
    int shown = 0;
    // The callback takes the place of the modal display: it gets the window while it would be
    // open, and returning from it ends the display. A failed ASSERT inside leaves only the
    // callback, so the test also counts how often it ran.
    m_returns->setShowModal([&](QDialog& window) {
        auto* preview = qobject_cast<TF_PreVisualizacaoRetorno*>(&window);
        ASSERT_NE(preview, nullptr);
        ++shown;
        EXPECT_EQ(preview->treeRomaneios->topLevelItemCount(), 2);
        EXPECT_FALSE(preview->treeRomaneios->topLevelItem(0)->text(1).isEmpty());
        EXPECT_EQ(preview->treeRomaneios->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(preview->tblInconsistencias->rowCount(), 0);
        EXPECT_EQ(fingerprint(), before); // shown while nothing is written
        // One callback serves both looks. The first returns without a click, like a user who
        // closes the window; the second presses "Importar".
        if (shown == 2)
            preview->btnImportar->click();
    });
    // First look and close: nothing imported.
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->PreVisualizarRetorno();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(fingerprint(), before);
    ASSERT_NE(m_returns->lastPreview(), nullptr);
    // The outcome is what the import would end in: Imported here, although the fingerprint has
    // just shown that nothing was written.
    EXPECT_EQ(m_returns->lastPreview()->outcome.kind(), ImportOutcome::Kind::Imported);
    // Then look and import.
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->PreVisualizarRetorno();
    EXPECT_EQ(shown, 2);
    // One return after two previews: only the second look imported. The console's list has the
    // extra row without the test reopening it.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador WHERE nome_arquivo = 'basico_valido.txt'")), 1);
    EXPECT_EQ(m_console->qryRetorno().rowCount(), listed + 1);
}

// A file whose run would fail names why and offers no "Importar"; one that would import offers it.
TEST_F(ImportExtrasWindowTest, PreviewWindowNamesTheFailureAndOffersImportarOnlyWhenTheImportWouldWork)
{
    struct Case {
        const char* file;
        ImportOutcome::Kind kind;
        // Only the beginning of the label is compared, so the window may add more after it.
        QString summaryStart;
        bool importar;
    };
    const QString erro = ReturnImportRun::MensagemErro;
    const Case cases[] = {
        {"numero_invalido.txt", ImportOutcome::Kind::Abandoned,
         QStringLiteral("A importação seria abandonada por um erro. ") + erro
             + QStringLiteral("'91000X2' não é um número válido (linha 3, colunas 44 a 58). Nada foi gravado."),
         false},
        {"linha_curta.txt", ImportOutcome::Kind::Abandoned,
         QStringLiteral("A importação seria abandonada por um erro. ") + erro
             + QStringLiteral("'' não é um número válido (linha 2, colunas 44 a 58). Nada foi gravado."),
         false},
        {"verificacoes.txt", ImportOutcome::Kind::Inconsistent, QStringLiteral("A importação seria recusada: existem 5 inconsistência(s)."),
         false},
        {"basico_valido.txt", ImportOutcome::Kind::Imported, QStringLiteral("A importação criaria 2 romaneio(s)"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int shown = 0;
        // Set again in each turn because the callback refers to this turn's c and shown, which are
        // gone when the turn ends.
        m_returns->setShowModal([&](QDialog& window) {
            auto* preview = qobject_cast<TF_PreVisualizacaoRetorno*>(&window);
            ASSERT_NE(preview, nullptr);
            ++shown;
            EXPECT_TRUE(preview->lblResultado->text().startsWith(c.summaryStart)) << qPrintable(preview->lblResultado->text());
            EXPECT_EQ(preview->btnImportar->isEnabled(), c.importar);
        });
        m_dialogs.chooseFile(fixturePath(QString::fromLatin1(c.file)));
        m_returns->PreVisualizarRetorno();
        // Without this count a window that was never shown would pass, as the expectations are
        // inside the callback.
        EXPECT_EQ(shown, 1);
        ASSERT_NE(m_returns->lastPreview(), nullptr);
        EXPECT_EQ(m_returns->lastPreview()->outcome.kind(), c.kind);
    }
}

// Each manifest's number is marked provisional; each stop shows its customer and city; the numeric
// headers sit over their own right-aligned columns.
TEST_F(ImportExtrasWindowTest, PreviewWindowMarksProvisionalNumbersAndShowsCustomerAndCityPerStop)
{
    int shown = 0;
    m_returns->setShowModal([&](QDialog& window) {
        auto* preview = qobject_cast<TF_PreVisualizacaoRetorno*>(&window);
        ASSERT_NE(preview, nullptr);
        ++shown;
        QTreeWidget& tree = *preview->treeRomaneios;
        const QTreeWidgetItem& header = *tree.headerItem();
        ASSERT_EQ(header.columnCount(), 7);
        const QStringList captions = {QStringLiteral("Romaneio / Ordem"), QStringLiteral("Placa / Pedido"), QStringLiteral("Pedidos"),
                                      QStringLiteral("Peso"), QStringLiteral("Valor"), QStringLiteral("Cliente"), QStringLiteral("Cidade")};
        for (int column = 0; column < captions.size(); ++column)
            EXPECT_EQ(header.text(column), captions[column]);
        // The preview is already available while its window is shown, so the tree can be checked
        // against the data it was filled from.
        const QList<PreviewManifest>& manifests = m_returns->lastPreview()->manifests;
        // Asserted because row is used as an index into both the tree and the manifests.
        ASSERT_EQ(tree.topLevelItemCount(), manifests.size());
        ASSERT_EQ(manifests.size(), 2);
        for (int row = 0; row < tree.topLevelItemCount(); ++row) {
            const QTreeWidgetItem& item = *tree.topLevelItem(row);
            // The number carries the mark because the import will draw a different one from the
            // sequence.
            EXPECT_EQ(item.text(TF_PreVisualizacaoRetorno::ColumnRomaneio), QStringLiteral("%1 (provisório)").arg(manifests[row].romaneio));
            // Brazilian format with two decimals: 1250.5 is shown as 1.250,50.
            EXPECT_EQ(item.text(TF_PreVisualizacaoRetorno::ColumnValor), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(manifests[row].valor, 'f', 2));
            for (int column : {TF_PreVisualizacaoRetorno::ColumnPedidos, TF_PreVisualizacaoRetorno::ColumnPeso, TF_PreVisualizacaoRetorno::ColumnValor}) {
                // The mask removes the vertical part of the alignment, which may be set as well
                // and does not matter here.
                EXPECT_EQ(item.textAlignment(column) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
                EXPECT_EQ(header.textAlignment(column) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            }
            ASSERT_EQ(item.childCount(), manifests[row].pedidos.size());
            for (int stop = 0; stop < item.childCount(); ++stop) {
                const QTreeWidgetItem& order = *item.child(stop);
                // The child's position is the index into the manifest's orders, so this also
                // checks that the stops appear in delivery order.
                const qint64 pedido = manifests[row].pedidos[stop];
                EXPECT_EQ(order.text(TF_PreVisualizacaoRetorno::ColumnPlaca), QString::number(pedido));
                // The expected name is read from the tables: codigo_cliente_remessa decides when
                // the order has one, otherwise codigo_cliente.
                EXPECT_EQ(order.text(TF_PreVisualizacaoRetorno::ColumnCliente),
                          scalarText(QStringLiteral("SELECT trim(c.razao_social) FROM norva_ven.pedido p JOIN norva_fin.cliente c"
                                                    " ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)"
                                                    " WHERE p.sequencial_pedido = %1").arg(pedido)));
                // An empty name on both sides would satisfy the comparison above, so it is ruled
                // out separately. The city is only required to be there.
                EXPECT_FALSE(order.text(TF_PreVisualizacaoRetorno::ColumnCliente).isEmpty());
                EXPECT_FALSE(order.text(TF_PreVisualizacaoRetorno::ColumnCidade).isEmpty());
            }
        }
    });
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->PreVisualizarRetorno();
    EXPECT_EQ(shown, 1);
}

TEST_F(ImportExtrasWindowTest, ReimportAsksAndNoImportsNothing)
{
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    // This import has to succeed, because only a file recorded by an earlier import brings up the
    // second question below.
    m_returns->B_ProcessarRetornoClick();
    const DatabaseState before = state();
    // Forgets the dialogs of the first import, so the questions counted at the end are those of
    // the second alone.
    m_dialogs.clear();
    // The answers are scripted in the order of the questions. The first must be yes, or the run
    // would end before it reaches the question about the repeated file.
    m_dialogs.answer(true);  // Deseja Confirmar o Processo de Retorno?
    m_dialogs.answer(false); // Este arquivo já foi importado ... Importar novamente?
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->B_ProcessarRetornoClick();
    EXPECT_EQ(state(), before);
    const QStringList questions = m_dialogs.texts(platform::ScriptedDialogs::Kind::Question);
    ASSERT_EQ(questions.size(), 2);
    // The date and the return's number lie between the two parts compared, since they change from
    // run to run.
    EXPECT_TRUE(questions[1].startsWith(QStringLiteral("Este arquivo já foi importado em "))) << questions[1].toStdString();
    EXPECT_TRUE(questions[1].endsWith(QStringLiteral("Importar novamente?")));
}

TEST_F(ImportExtrasWindowTest, DetailsWindowDrawsTheCurrentManifestAndSavesIt)
{
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->B_ProcessarRetornoClick();
    // Reopened so that the list contains the return just imported and it can be located there.
    m_console->reopenReturnList();
    const double id = scalarNumber(QStringLiteral("SELECT max(id_retorno_roteirizador) FROM norva_ven.retorno_roteirizador"));
    db::Query& list = m_console->qryRetorno();
    list.setCurrentRow(list.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), db::Value(id)));
    // The details window takes its return from the current row of this list, so nothing below
    // makes sense without one.
    ASSERT_GE(list.currentRow(), 0);
    TF_RoteirizadosDetalhes details(session());
    // The list is connected before FormShow, which is called directly here in place of showing the
    // window.
    details.setMasterSource(&m_console->qryRetorno());
    details.FormShow();
    RoutePictureView* picture = details.routePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->image().isNull());
    EXPECT_EQ(picture->route().paradas.size(), 2);
    EXPECT_TRUE(picture->btnSalvarImagem->isEnabled());
    QTemporaryDir dir;
    // The chosen name has no extension on purpose: saving must add ".png", as the file looked for
    // below shows.
    const QString path = dir.filePath(QStringLiteral("rota"));
    picture->setChooseFile([&] { return path; });
    picture->btnSalvarImagemClick();
    EXPECT_FALSE(QImage(path + QStringLiteral(".png")).isNull());
    // The second manifest becomes current: the picture follows.
    const qint64 first = picture->route().romaneio;
    // The return has two manifests, so row 1 exists. Moving the current row is the only step taken
    // between the two checks: the picture has to follow by itself.
    details.details().manifests().setCurrentRow(1);
    EXPECT_NE(picture->route().romaneio, first);
}

} // namespace
} // namespace returnimport
