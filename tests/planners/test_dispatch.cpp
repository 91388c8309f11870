/*
 * Runs order dispatches against a demo database and checks the messages shown, the files written
 * and the register of sent orders. A test opens the console for a company, whose parameters decide
 * the file layout, ticks orders with select(), runs gerar() and then looks at m_dialogs, files(),
 * registered() and m_result. Several tests hold files and register together: a dispatch stopped
 * while writing leaves no files and registers nothing. Two tests skip the window and pass a
 * request to dispatchOrders(), to control its company or its order keys.
 */
#include "db/DatabaseError.h"
#include "support/RecordingLogView.h"
#include "db/SharedRoutines.h"
#include "planners/CompanyParameters.h"
#include "planners/RoutingContext.h"
#include "planners/U_ArquivoRoteirizador.h"
#include "test_dispatch_support.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace {

using namespace dispatchtest;
using Kind = platform::ScriptedDialogs::Kind;

const QString kPastaNaoConfigurada = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos Parâmetros Venda aba "
    "\"Roteirização\". Por favor verifique.");
const QString kSelecioneUmPedido =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");

// A demo order of each file layout: 90019 of company 1 (generic planner), 90016 of company 3 (PathFind).
struct LayoutCase {
    const char* name;
    double company;
    qint64 order;
};
const LayoutCase kGeneric{"Generic", 1, 90019};
const LayoutCase kPathFind{"PathFind", 3, 90016};

// Becomes the end of the test's name, as in "NoToTheConfirmationDoesNothing/Generic", in place of
// a bare index.
std::string layoutName(const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; }
// Found by the test library through the namespace of LayoutCase; without it a failure would print
// the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// Holds the rules that are the same for both layouts; each test below runs once for each of them.
class FileLayoutTest : public DispatchTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FileLayoutTest, NoToTheConfirmationDoesNothing)
{
    CountingConsole& console = openDemoConsole(GetParam().company);
    select({GetParam().order});
    // The answer is queued before the run, because the question is asked inside gerar().
    m_dialogs.answer(false);
    // Saying no is not an error, so gerar() still returns true; m_result.confirmed is what tells
    // it from a dispatch that went through.
    ASSERT_TRUE(gerar());
    EXPECT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown().front().kind, Kind::Question);
    EXPECT_EQ(m_dialogs.shown().front().text,
              QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(registered({GetParam().order}), 0);
    EXPECT_FALSE(m_result.confirmed);
    EXPECT_EQ(console.refreshes, 1); // "Pendentes" is refreshed after the dispatch all the same
}

TEST_P(FileLayoutTest, BlankExportFolderStopsBeforeAnyFileOrRegister)
{
    // A folder of blanks must count as not configured, the same as an empty one.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        setFolder(blank);
        openDemoConsole(GetParam().company);
        select({GetParam().order});
        // Messages and the progress count start anew in each round, so the second one cannot pass
        // on what the first left behind.
        m_dialogs.clear();
        m_progress.hidden = 0;
        EXPECT_FALSE(gerar());
        EXPECT_EQ(m_dialogs.texts(Kind::Error), QStringList{kPastaNaoConfigurada});
        EXPECT_EQ(registered({GetParam().order}), 0);
        // The test's usual folder was not configured in this round, so its appearance would mean
        // the dispatch made it up from somewhere else.
        EXPECT_FALSE(QDir(m_folder).exists());
        // The progress window has to be put away on the failing path too.
        EXPECT_GT(m_progress.hidden, 0);
    }
}

TEST_P(FileLayoutTest, FolderThatCannotBeCreatedGivesTheWritersMessageAndRegistersNothing)
{
    // An ordinary file stands where a parent folder is needed, so creating the folder fails
    // whatever rights the account running the tests has.
    QFile blocker(m_dir.path() + QStringLiteral("/arquivo-comum"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = blocker.fileName() + QStringLiteral("/remessa");
    setFolder(folder);
    openDemoConsole(GetParam().company);
    select({GetParam().order});

    EXPECT_FALSE(gerar());
    const QStringList errors = m_dialogs.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The message is that of the customer file in both layouts, and it is the single error: the
    // dispatch stops there instead of reporting each further file.
    EXPECT_TRUE(errors.first().startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: ")))
        << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(folder));
    EXPECT_EQ(registered({GetParam().order}), 0);
    EXPECT_TRUE(files().isEmpty());
}

TEST_P(FileLayoutTest, MissingExportFolderIsCreated)
{
    // Two levels are missing, so the dispatch has to create the parent as well as the folder
    // itself.
    setFolder(m_folder + QStringLiteral("/a/b"));
    openDemoConsole(GetParam().company);
    select({GetParam().order});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    EXPECT_FALSE(QDir(m_folder + QStringLiteral("/a/b")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(registered({GetParam().order}), 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FileLayoutTest, ::testing::Values(kGeneric, kPathFind), layoutName);

TEST_F(DispatchTest, PathFindWithoutSelectionStopsWithTheSelectionMessage)
{
    openDemoConsole(3);
    // Here an empty selection is an error with its own message, unlike in the generic layout,
    // which the next test shows.
    EXPECT_FALSE(gerar());
    EXPECT_EQ(m_dialogs.texts(Kind::Error), QStringList{kSelecioneUmPedido});
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DispatchTest, GenericPlannerWithoutSelectionDoesNothing)
{
    openDemoConsole(1);
    // The generic layout asks for confirmation as usual, then ends with success and no files when
    // nothing is ticked.
    EXPECT_TRUE(gerar());
    EXPECT_EQ(m_dialogs.shown().size(), 1u); // the confirmation only
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DispatchTest, GenericFilesOfTheSameSecondDoNotOverwriteEachOther)
{
    CountingConsole& console = openDemoConsole(1);
    // The files of this second and the next are taken already, as by dispatches just before.
    QDir().mkpath(m_folder);
    // Uses the server's clock and the same stamp function as the file names, so the blocking names
    // are the ones the dispatch would choose.
    const QDateTime now = DataHoraServidor(session());
    QStringList taken;
    for (const QString& prefix : {QStringLiteral("PED"), QStringLiteral("CLI")}) {
        // The dispatch may start in this second or just after it turns, so both names are taken
        // for each prefix.
        for (int second : {0, 1}) {
            const QString name = prefix + TArquivoRoteirizador::carimbo(now.addSecs(second)) + QStringLiteral(".txt");
            QFile file(m_folder + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("anterior\r\n");
            taken << name;
        }
    }
    select({90019});
    ASSERT_TRUE(gerar());
    // Splitting at the line feed leaves the CR on the line, hence "anterior\r"; anything else
    // means a taken file was written to.
    for (const QString& name : taken)
        EXPECT_EQ(lines(name), QList<QByteArray>{"anterior\r"}) << name.toStdString();
    const QStringList orders = files(QStringLiteral("PED"));
    // The two files placed beforehand and the new one, which had to find another name.
    ASSERT_EQ(orders.size(), 3);
    QString written;
    for (const QString& name : orders)
        if (!taken.contains(name))
            written = name;
    EXPECT_EQ(lines(written).size(), 1);
    // The register must hold the name really used, not the one first tried.
    EXPECT_EQ(registeredFile(90019), written);
    EXPECT_EQ(console.refreshes, 1);
}

TEST_F(DispatchTest, TwoOrdersOfOneCustomerGiveOneCustomerRecord)
{
    CountingConsole& console = openDemoConsole(1);
    select({90019, 90020});
    ASSERT_TRUE(gerar());

    const QStringList customers = files(QStringLiteral("CLI"));
    const QStringList orders = files(QStringLiteral("PED"));
    ASSERT_EQ(customers.size(), 1);
    ASSERT_EQ(orders.size(), 1);
    ASSERT_EQ(lines(customers.first()).size(), 1);
    EXPECT_EQ(lines(customers.first()).first().size(), 226); // 225 and the CR
    // The customer code is set to the right and filled with blanks on the left.
    EXPECT_TRUE(lines(customers.first()).first().startsWith("            108"));
    const QList<QByteArray> orderLines = lines(orders.first());
    ASSERT_EQ(orderLines.size(), 2);
    // The order number takes 15 characters from offset 15, so a five-digit number has ten blanks
    // before it.
    EXPECT_EQ(orderLines[0].mid(15, 15), QByteArray("          90019"));
    EXPECT_EQ(orderLines[1].mid(15, 15), QByteArray("          90020"));
    for (const QByteArray& line : orderLines)
        EXPECT_EQ(line.size(), 64);
    // The generic layout registers the bare file name.
    EXPECT_EQ(registeredFile(90019), orders.first());
    EXPECT_EQ(registeredFile(90020), orders.first());
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Arquivo gerado com sucesso!"));
    // The result gives full paths, customers before orders, while the register above holds the
    // bare name.
    EXPECT_EQ(m_result.files,
              QStringList({m_folder + u'/' + customers.first(), m_folder + u'/' + orders.first()}));
    // The list is refreshed once, after the register: the orders left "Pendentes".
    EXPECT_EQ(console.refreshes, 1);
    // A result of -1 means that the order is no longer in the pending list.
    EXPECT_EQ(list().locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(90019))), -1);
}

TEST_F(DispatchTest, RegisterThatFailsStillRefreshesTheList)
{
    CountingConsole& console = openDemoConsole(1);
    select({90019});
    // The trigger refuses both inserts and updates of the register, so the failure comes whichever
    // way the row would be written.
    testsupport::runSql(m_database->name(), QStringLiteral("CREATE FUNCTION norva_ven.recusa_registro() RETURNS trigger LANGUAGE plpgsql AS\n"
                        "$$BEGIN RAISE EXCEPTION 'registro recusado'; END$$;\n"
                        "CREATE TRIGGER recusa BEFORE INSERT OR UPDATE ON norva_ven.pedido_integracao\n"
                        "FOR EACH ROW EXECUTE FUNCTION norva_ven.recusa_registro()"));
    // A database error in the register leaves gerar() as an exception; it is not turned into a
    // message and a false result.
    EXPECT_THROW(gerar(), db::DatabaseError);
    EXPECT_EQ(registered({90019}), 0);
    // The refresh has to happen while the exception is on its way out, or the window would go on
    // showing the old list.
    EXPECT_EQ(console.refreshes, 1);
}

TEST_F(DispatchTest, TwoDispatchesOfTheSameOrdersAtOnceSendThemOnce)
{
    openDemoConsole(3);
    select({90016});
    const QString day = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QProcess second;
    // Set inside the callback and checked after the run, to prove that the two dispatches really
    // overlapped.
    bool waiting = false;
    // While the first dispatch writes its files, the same orders are dispatched from the command line.
    m_progress.atLastRow = [&] {
        // Runs inside the first dispatch, at its last progress row, when its transaction has not
        // ended yet and the orders are still held.
        second.start(QStringLiteral(NORVA_BINARY_DIR "/bin/norva-routing"),
                     {QStringLiteral("--db"), m_database->conninfo(), QStringLiteral("--yes"), QStringLiteral("dispatch"),
                      QStringLiteral("--company"), QStringLiteral("3"), QStringLiteral("--from"),
                      QDate::currentDate().addYears(-1).toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--to"), day,
                      QStringLiteral("--orders"), QStringLiteral("90016")});
        // Waits for up to 200 times 50 ms, ten seconds, until the server shows a lock that is not
        // granted: the second process then stands behind the first. Returning from here lets the
        // first finish, and the second goes on to find the orders sent.
        for (int attempt = 0; attempt < 200 && !waiting; ++attempt) {
            QThread::msleep(50);
            waiting = scalarNumber(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")) > 0;
        }
    };
    ASSERT_TRUE(gerar()) << qPrintable(m_dialogs.last());
    // Without this the second process could have run after the first, and the checks below would
    // say nothing about simultaneous dispatches.
    EXPECT_TRUE(waiting);
    ASSERT_TRUE(second.waitForFinished(60000));
    const QString output = QString::fromUtf8(second.readAllStandardError());
    // The loser ends with status 1 and a message that another dispatch has sent the orders.
    EXPECT_EQ(second.exitCode(), 1) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("já foram enviados por outra remessa"))) << qPrintable(output);
    // One file of each kind shows that the second process left none of its own; a further dispatch
    // on the same day would have added names with a suffix.
    for (const QString& base : {QStringLiteral("REMESSA_CLIENTE"), QStringLiteral("REMESSA_PRODUTO"), QStringLiteral("REMESSA_PEDIDO")})
        EXPECT_EQ(files(base).size(), 1) << qPrintable(base);
    EXPECT_EQ(registered({90016}), 1);
}

TEST_F(DispatchTest, ATickedRowTheFilterHidesIsNeitherWrittenNorRegistered)
{
    openDemoConsole(3);
    select({90016, 90009});
    // Found before the view function is replaced, because the lambda needs the row number in the
    // list, not in the view.
    const int hidden = list().locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(90009)));
    // Stands for a filter on the window: the row stays in the list with its tick and is missing
    // from the rows the view shows.
    m_viewRows = ([hidden, this](Page page) {
        QList<int> rows;
        for (int row = 0; row < list(page).rowCount(); ++row)
            if (row != hidden)
                rows << row;
        return rows;
    });
    ASSERT_TRUE(gerar());

    // The files and the register hold the same orders: a hidden order written but not registered would
    // stay pending and go to the planner again.
    const QList<QByteArray> orderLines = lines(files(QStringLiteral("REMESSA_PEDIDO")).first());
    ASSERT_EQ(orderLines.size(), 1);
    // This layout fills the number with zeros where the generic one uses blanks: 15 characters
    // from offset 43, so 90016 becomes "000000000090016".
    EXPECT_EQ(orderLines.first().mid(43, 15), QByteArray("000000000090016"));
    EXPECT_EQ(registered({90016}), 1);
    EXPECT_EQ(registered({90009}), 0);
}

TEST_F(DispatchTest, ExteriorDeliveryIsInTheOrderFileOnly)
{
    openDemoConsole(3);
    select({90009});
    ASSERT_TRUE(gerar());
    // The customer file is still created, with no lines in it, so first() has a file to return.
    EXPECT_TRUE(lines(files(QStringLiteral("REMESSA_CLIENTE")).first()).isEmpty());
    const QList<QByteArray> orderLines = lines(files(QStringLiteral("REMESSA_PEDIDO")).first());
    ASSERT_EQ(orderLines.size(), 1);
    EXPECT_EQ(orderLines.first().mid(43, 15), QByteArray("000000000090009"));
}

TEST_F(DispatchTest, ThreeItemsMakeOneLineOf322Characters)
{
    openDemoConsole(3);
    select({90016});
    ASSERT_TRUE(gerar());
    const QList<QByteArray> orderLines = lines(files(QStringLiteral("REMESSA_PEDIDO")).first());
    ASSERT_EQ(orderLines.size(), 1);
    // The 322 characters of the record and the CR that stays on the line when the file is split at
    // line feeds.
    EXPECT_EQ(orderLines.first().size(), 323);
    EXPECT_TRUE(orderLines.first().endsWith('\r'));
}

TEST_F(DispatchTest, ResendsFromEnviadosKeepOneRegisterRowAndCountTheDaysFiles)
{
    openDemoConsole(3);
    select({90016});
    ASSERT_TRUE(gerar());
    // Kept to show later that a resend updates this row instead of replacing it.
    const double firstId = scalarNumber(QStringLiteral(
        "SELECT id_pedido_integracao FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90016"));

    // The date in the names comes from the database server, so the test asks it too instead of
    // using the local clock.
    const QString date = serverDate(QStringLiteral("DD-MM-YYYY"));
    // The first dispatch of the day has a plain name, so the two resends get "_1" and "_2".
    for (const QString& suffix : {QStringLiteral("_1"), QStringLiteral("_2")}) {
        // The order left the pending list with the first dispatch, so each resend has to open the
        // page of sent orders and tick it there.
        showPage(Page::Enviados);
        select({90016}, Page::Enviados);
        const double sequenceBefore = scalarNumber(QStringLiteral("SELECT last_value FROM norva_ven.sq_pedido_integracao"));
        m_dialogs.clear();
        ASSERT_TRUE(gerar());
        // This page asks its own question, worded differently from the one for pending orders, and
        // the text is matched letter by letter.
        EXPECT_EQ(m_dialogs.shown().front().text,
                  QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?"));
        for (const char* base : {"REMESSA_CLIENTE", "REMESSA_PRODUTO", "REMESSA_PEDIDO"})
            EXPECT_TRUE(QFileInfo::exists(QStringLiteral("%1/%2-%3%4.txt").arg(m_folder, QLatin1String(base), date, suffix)))
                << base << suffix.toStdString();
        EXPECT_EQ(registered({90016}), 1);
        EXPECT_EQ(registeredFile(90016), QStringLiteral("%1/REMESSA_PEDIDO-%2%3.txt").arg(m_folder, date, suffix));
        // The row keeps its key, but a key value is drawn all the same.
        EXPECT_EQ(scalarNumber(QStringLiteral(
                      "SELECT id_pedido_integracao FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90016")),
                  firstId);
        // The sequence moves by one for each resend although the key drawn is not used, so keys in
        // the table can have gaps.
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT last_value FROM norva_ven.sq_pedido_integracao")), sequenceBefore + 1);
    }
    // Three dispatches of three files each; no resend has overwritten an earlier file.
    EXPECT_EQ(files().size(), 9);
}

TEST_F(DispatchTest, FailingOrderWriterLeavesTheOrdersUnregistered)
{
    openDemoConsole(3);
    select({90016});
    // Only the order statement reads this column: customers and products are written, orders fail, and
    // the dispatch leaves none of its files for the planner.
    testsupport::runSql(m_database->name(),
                        QStringLiteral("ALTER TABLE norva_ven.pedido RENAME COLUMN numero_pedido TO numero_pedido_antigo"));
    EXPECT_FALSE(gerar());

    // One error and, further down, no success message: the dispatch stops at the writer that
    // failed.
    const QStringList errors = m_dialogs.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: ")));
    EXPECT_EQ(registered({90016}), 0);
    // The customer and product files had been written by then, so an empty folder means they were
    // removed again.
    EXPECT_TRUE(files().isEmpty()) << qPrintable(files().join(u' '));
    EXPECT_TRUE(m_dialogs.texts(Kind::Information).isEmpty());
}

TEST_F(DispatchTest, NumberTooWideForItsFieldStopsTheDispatchNamingIt)
{
    // The nine digits are too many for the quantity's place in the record. In a fixed-width line a
    // longer number would push every later field aside, and a shortened one would send a wrong
    // quantity, so the dispatch has to stop.
    exec(QStringLiteral("UPDATE norva_ven.item_pedido SET tipo_unidade_medida = 'U', expedido = 0, quantidade = 123456789"
                        " WHERE sequencial_pedido = 90016"));
    openDemoConsole(3);
    select({90016});
    EXPECT_FALSE(gerar());
    const QStringList errors = m_dialogs.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: O valor ")))
        << qPrintable(errors.first());
    EXPECT_TRUE(errors.first().contains(QStringLiteral("não cabe nas"))) << qPrintable(errors.first());
    // The message must lead the user to the row at fault, by its order or its product.
    EXPECT_TRUE(errors.first().contains(QStringLiteral("90016")) || errors.first().contains(QStringLiteral("produto")))
        << qPrintable(errors.first());
    EXPECT_EQ(registered({90016}), 0);
    EXPECT_TRUE(files().isEmpty()) << qPrintable(files().join(u' '));
}

// "Enviar" of the Ravex layout hands the list's current order to the monitoring window, registers
// nothing itself, and lists the orders again; without a monitoring window it says so.
TEST_F(DispatchTest, RavexHandsTheCurrentOrderToTheMonitoring)
{
    openDemoConsole(4);
    auto view = std::make_unique<testsupport::RecordingLogView>(session());
    // Taken before the pointer is moved into the console. The object stays at the same address, so
    // the reference holds for as long as the console keeps this view.
    testsupport::RecordingLogView& recorded = *view;
    db::Query& pending = list(Page::Pendentes);
    const int row = pending.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), qint64(90008));
    ASSERT_GE(row, 0);
    // This layout works from the list's current row and not from the ticks, which is why nothing
    // is selected here.
    pending.setCurrentRow(row);
    m_console->setMonitoringLog(std::move(view));
    // Set to zero so that the check below counts the refresh made by gerar() alone.
    m_console->refreshes = 0;
    EXPECT_TRUE(gerar());
    EXPECT_EQ(recorded.companies, QList<qint64>{4});
    // The run itself went: one call per order, refused by the demo's unserved address.
    ASSERT_EQ(recorded.lines.size(), 1);
    EXPECT_EQ(recorded.lines.first().size(), 1);
    for (const QString& line : recorded.lines.first())
        EXPECT_TRUE(line.startsWith(testsupport::RavexUnreachable)) << line.toStdString();
    EXPECT_EQ(m_console->refreshes, 1);
    EXPECT_EQ(registered({90008}), 0);
    EXPECT_TRUE(files().isEmpty());

    // Takes the window away, after which the recorded view must not be used any more; the dispatch
    // then fails with an error instead of doing nothing silently.
    m_console->setMonitoringLog(nullptr);
    EXPECT_THROW(gerar(), norva::Error);
}

TEST_F(DispatchTest, RoadnetResendFromEnviadosReachesItsWriter)
{
    // "Enviados" has no representative code column; the Roadnet order record does without it.
    exec(QStringLiteral("INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,"
                        " situacao_integracao, nome_arquivo) VALUES (990017, 90017, 'F', 'E', 'ROADNET.txt')"));
    // Opened after the register row is inserted, because the list of sent orders is read when the
    // page opens.
    openDemoConsole(5, Page::Enviados);
    select({90017}, Page::Enviados);
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    EXPECT_EQ(m_dialogs.texts(Kind::Error), QStringList());
    ASSERT_EQ(files(QStringLiteral("Pedido")).size(), 1);
    // This layout registers the full path, unlike the generic one with its bare file name.
    EXPECT_EQ(registeredFile(90017), m_folder + u'/' + files(QStringLiteral("Pedido")).first());
}

TEST_F(DispatchTest, CompanyWithoutParametersFollowsThePathFindFlow)
{
    // Company 6 has no parameters row: layout 0 and no export folder.
    openDemoConsole(6);
    // Nothing is ticked either, yet the message is about the folder: in this flow the folder is
    // checked before the selection.
    EXPECT_FALSE(gerar());
    EXPECT_EQ(m_dialogs.texts(Kind::Error), QStringList{kPastaNaoConfigurada});
}

// A request whose list was read for another company, as a list kept across a change of company would
// be: nothing of it is written or registered for the company of the request.
TEST_F(DispatchTest, OrdersOfAnotherCompanyAreNeverSent)
{
    struct Case {
        const char* name;
        double listCompany;
        Page page;
        qint64 order;
        qint64 company; // of the request
    };
    const Case cases[] = {
        {"pending order of PathFind company 3, sent for generic company 1", 3, Page::Pendentes, 90016, 1},
        {"pending order of generic company 1, sent for PathFind company 3", 1, Page::Pendentes, 90019, 3},
        {"sent order of Visilog company 2, sent again for PathFind company 3", 2, Page::Enviados, 90015, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDemoConsole(c.listCompany, c.page);
        select({c.order}, c.page);
        // The order of the last case has been sent before, so the register must be unchanged after
        // the refusal, not empty.
        const QString fileBefore = registeredFile(c.order);
        // The request is put together by hand, with parameters of a company other than the one the
        // list was read for.
        CompanyParameters parameters(session());
        parameters.load(c.company);
        RoutingContext context(session(), m_dialogs, m_progress, parameters);
        DispatchRequest request;
        request.company = c.company;
        request.from = m_console->periodStart();
        request.to = m_console->periodEnd();
        request.tab = c.page == Page::Enviados ? DispatchTab::Enviados : DispatchTab::Pendentes;
        request.ordersInViewOrder = {c.order};
        m_dialogs.clear();

        // The user sees the message through the dialogs first, and the exception then ends the
        // dispatch.
        EXPECT_THROW(dispatchOrders(context, request), norva::Abort);
        EXPECT_EQ(m_dialogs.texts(Kind::Error),
                  QStringList{QStringLiteral("Pedido(s) de outra empresa na seleção: %1. Clique em \"Localizar\" para "
                                             "listar os pedidos da empresa selecionada.").arg(c.order)});
        EXPECT_TRUE(files().isEmpty()) << qPrintable(files().join(u' '));
        EXPECT_EQ(registeredFile(c.order), fileBefore);
        // A transaction left open would keep its locks and take in the work of the next case.
        EXPECT_FALSE(session().inTransaction());
    }
}

TEST_F(DispatchTest, ARequestOfKeysWritesWhatTheTickedViewWrites)
{
    // The window's view shows 90016 below 90009; a request naming them in that order gives the same files.
    openDemoConsole(3);
    select({90016, 90009});
    // Lists the rows from the bottom up, so that the order of the view differs from the order of
    // the list.
    m_viewRows = ([this](Page page) {
        QList<int> rows;
        for (int row = list(page).rowCount() - 1; row >= 0; --row)
            rows << row;
        return rows;
    });
    // Collects the ticked orders in the order of the view, which is the order a request has to
    // give them in.
    QList<qint64> viewOrder;
    for (int row : m_viewRows(Page::Pendentes))
        if (list().value(row, QStringLiteral("SELECIONADO")).toInt() == 1)
            viewOrder << list().value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
    ASSERT_EQ(viewOrder.size(), 2);
    ASSERT_TRUE(gerar());
    QMap<QString, QByteArray> fromWindow;
    for (const QString& path : m_result.files) {
        // The part of the name before the first dash is the key, so
        // "REMESSA_PEDIDO-DD-MM-YYYY_1.txt" gives "REMESSA_PEDIDO" and neither the date nor a
        // suffix disturbs the comparison.
        fromWindow.insert(QFileInfo(path).fileName().section(u'-', 0, 0), readFile(path));
        QFile::remove(path);
    }
    // Three different keys show that no file has replaced another in the map.
    ASSERT_EQ(fromWindow.size(), 3);
    // Makes both orders pending again; with their register rows in place the second dispatch would
    // meet orders already sent.
    exec(QStringLiteral("DELETE FROM norva_ven.pedido_integracao WHERE sequencial_pedido IN (90016, 90009)"));

    CompanyParameters parameters(session());
    parameters.load(3);
    RoutingContext context(session(), m_dialogs, m_progress, parameters);
    DispatchRequest request;
    request.company = 3;
    request.from = m_console->periodStart();
    request.to = m_console->periodEnd();
    request.tab = DispatchTab::Pendentes;
    request.ordersInViewOrder = viewOrder;
    const DispatchResult result = dispatchOrders(context, request);
    QMap<QString, QByteArray> fromKeys;
    for (const QString& path : result.files)
        fromKeys.insert(QFileInfo(path).fileName().section(u'-', 0, 0), readFile(path));
    // Compares names and contents byte for byte, so the order of the lines inside the files counts
    // as well.
    EXPECT_EQ(fromKeys, fromWindow);
    EXPECT_EQ(registered({90016, 90009}), 2);
}

TEST_F(DispatchTest, APeriodEditedAfterTheListSendsTheListedOrders)
{
    openDemoConsole(3);
    select({90016});
    const QDate today = QDate::currentDate();
    // The new period excludes the order, but the list is not read again, so the dispatch must keep
    // to the period the list was read with.
    m_console->setPeriod(today.addYears(-20), today.addYears(-19));
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    EXPECT_EQ(registered({90016}), 1);
}

TEST_F(DispatchTest, OtherPagesDispatchNothing)
{
    openDemoConsole(3, Page::Inconsistentes);
    // Opening the page may have left progress labels, so they are cleared to see those of gerar()
    // alone.
    m_progress.labels.clear();
    // A page with nothing to dispatch counts as success: true, with no question asked and no
    // progress shown.
    EXPECT_TRUE(gerar());
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_TRUE(m_progress.labels.isEmpty());
}

} // namespace
