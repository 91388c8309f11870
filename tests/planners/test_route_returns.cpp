/*
 * Checks how a routing return file is processed, undone and viewed, driving RouteReturns through a
 * RoutingConsole without opening the routing window. A test picks a company, whose parameters
 * decide the path taken: a file import, a hand-over to the monitoring window, or no import. It
 * then queues the dialog answers, calls the handler a button would call, and reads the outcome
 * from three places: the boxes shown, the results collected by the finished callback, and the
 * database. Answers have to be queued before the handler runs, because the scripted dialogs reply
 * at once. Undo and viewing act on the current row of the return list, so that list is reopened
 * and a row is selected first.
 */
#include "ReturnImportTest.h"

#include "db/Query.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/FileImportRun.h"
#include "db/DatabaseError.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "ui/U_ImportacaoPathFindRotas.h"
#include "ui/RouteReturns.h"
#include "planners/RouteReturnOperations.h"
#include "support/RecordingLogView.h"
#include "ui/RoutingConsole.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace returnimport {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

// Adds a console and the object under test to the database fixture of the base class. The tests
// share no state beyond what SetUp builds anew for each of them.
class RouteReturnsTest : public ReturnImportTest {
protected:
    // The order matters: the base class provides the session, the console is built on that
    // session, and RouteReturns is built on the console.
    void SetUp() override
    {
        ReturnImportTest::SetUp();
        m_console = std::make_unique<RoutingConsole>(session(), m_progress);
        m_console->initialise();
        const QDate today = QDate::currentDate();
        // The period ends tomorrow, so a return registered today lies inside it whether or not the
        // end day itself counts.
        m_console->setPeriod(today.addDays(-30), today.addDays(1));
        m_returns = std::make_unique<RouteReturns>(*m_console, m_dialogs);
        // Records each finished import. For a successful run code() is the positive id of the new
        // return, while the refused Roadnet file below gives -1.
        m_returns->setImportFinished([this](const ImportResult& result) {
            m_finished.append(result);
            m_results << double(result.outcome.code());
            m_listSizes << int(result.inconsistencies.size());
        });
    }

    // Takes things down in the reverse order of SetUp, since RouteReturns was built on the console
    // and the console on the session.
    void TearDown() override
    {
        // The console's datasets belong to the session the base class closes.
        m_returns.reset();
        m_console.reset();
        ReturnImportTest::TearDown();
    }

    // Choosing a company is followed by reopening the list, so that listedReturns and selectReturn
    // work on that company's rows and not on those of the company before.
    void company(double code)
    {
        m_console->setCompany(code);
        m_console->reopenReturnList();
    }

    // Reads the ids by row index and leaves the current row where it is, so a test can call it
    // between selecting a return and checking the selection.
    QList<double> listedReturns()
    {
        QList<double> ids;
        db::Query& list = m_console->qryRetorno();
        for (int row = 0; row < list.rowCount(); ++row)
            ids << list.value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble();
        return ids;
    }

    // Makes the return with this id the current row, which is the one undo and viewing act on. An
    // id that is not listed fails the assertion, but a fatal assertion in a helper leaves just the
    // helper, and the calling test goes on.
    void selectReturn(double id)
    {
        db::Query& list = m_console->qryRetorno();
        list.setCurrentRow(list.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), db::Value(id)));
        ASSERT_GE(list.currentRow(), 0);
    }

    // Declared before the objects built on it, as are m_progress and the console: members are
    // destroyed in reverse order, so what is used outlives its user.
    platform::ScriptedDialogs m_dialogs;
    platform::Progress m_progress;
    std::unique_ptr<RoutingConsole> m_console;
    std::unique_ptr<RouteReturns> m_returns;
    // One entry for each finished import, in the order of the runs. A test that loops over files
    // clears the list it reads before each run, so that a size of 1 proves the run reported once.
    QList<ImportResult> m_finished;
    QList<double> m_results;
    QList<int> m_listSizes;
};

// Three ways in which processing ends after the first question without an import: the user says
// no, the planner reads no returns, or the company has no parameters row.
TEST_F(RouteReturnsTest, ProcessingStopsBeforeAnyFile)
{
    struct Case {
        const char* name;
        double company;
        bool answer;
        bool aborts;
        QStringList boxes;
    };
    const std::vector<Case> cases = {
        {"answered no", 3, false, false, {route_returns::PerguntaProcessar}},
        {"generic planner", 1, true, false, {route_returns::PerguntaProcessar}},
        {"no parameters row", 6, true, false, {route_returns::PerguntaProcessar}},
    };
    // The company is chosen after the dialogs are cleared and before the answer is queued, so the
    // boxes compared at the end come from this case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        company(c.company);
        m_dialogs.answer(c.answer);
        // A valid file is queued although it must not be asked for. If the handler went on to the
        // file dialog, it would import this file and m_results would no longer be empty.
        m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
        if (c.aborts)
            EXPECT_THROW(m_returns->B_ProcessarRetornoClick(), norva::Abort);
        else
            EXPECT_NO_THROW(m_returns->B_ProcessarRetornoClick());
        EXPECT_EQ(shownTexts(m_dialogs), c.boxes);
        EXPECT_TRUE(m_results.isEmpty());
        m_dialogs.openFile(QString(), QString()); // drop the unused file answer
    }
}

// Ravex 2.0 brings its routes through the monitoring window: no file is asked for, nothing is imported
// here, and the lists are refreshed afterwards.
TEST_F(RouteReturnsTest, RavexHandsTheReturnToTheMonitoring)
{
    company(4);
    auto view = std::make_unique<testsupport::RecordingLogView>(session());
    // Taken before the move: moving the unique_ptr hands over ownership but leaves the object at
    // its address, so the reference can still read what the console's view recorded.
    testsupport::RecordingLogView& recorded = *view;
    m_console->setMonitoringLog(std::move(view));
    m_dialogs.answer(true);
    EXPECT_NO_THROW(m_returns->B_ProcessarRetornoClick());
    EXPECT_EQ(recorded.companies, QList<qint64>{4});
    // The run itself went: its first route query, refused by the demo's unserved address, ends it.
    ASSERT_EQ(recorded.lines.size(), 1);
    EXPECT_EQ(recorded.lines.first().size(), 1);
    for (const QString& line : recorded.lines.first())
        EXPECT_TRUE(line.startsWith(testsupport::RavexUnreachable)) << line.toStdString();
    EXPECT_EQ(shownTexts(m_dialogs), QStringList{route_returns::PerguntaProcessar});
    EXPECT_TRUE(m_results.isEmpty());
}

TEST_F(RouteReturnsTest, CompanyListWithoutCurrentRowAsksForACompany)
{
    company(3);
    // A current row of -1 means no company is chosen. The question still comes first, then the
    // message, and the handler ends by throwing norva::Abort.
    m_console->Q_Empresa().setCurrentRow(-1);
    EXPECT_THROW(m_returns->B_ProcessarRetornoClick(), norva::Abort);
    EXPECT_EQ(shownTexts(m_dialogs), (QStringList{route_returns::PerguntaProcessar, route_returns::MensagemSelecioneEmpresa}));
}

TEST_F(RouteReturnsTest, RoadnetCompaniesImportTheChosenFileAsARoadnetReturn)
{
    company(5);
    // No answer is queued for the question, yet the run goes on to the import: the scripted
    // dialogs take an unscripted question as a yes. Most tests below rely on this.
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->B_ProcessarRetornoClick();
    // A PathFind file is no Roadnet return: its second line has no ";"-ended field.
    ASSERT_EQ(m_results.size(), 1);
    EXPECT_EQ(m_results.first(), -1);
    EXPECT_TRUE(m_dialogs.last().contains(QStringLiteral("Linha 2: a linha tem 0 campo(s)"))) << qPrintable(m_dialogs.last());
}

// The result holds what the run did: its register, the manifests now holding its orders, its list and
// the boxes it showed; nothing of it depends on the run that is gone.
TEST_F(RouteReturnsTest, ResultCarriesTheRegisterManifestsListAndBoxesOfTheRun)
{
    // What is expected of one run. For an import, lastMessage is just the start of the last
    // message, because the list of manifests follows it.
    struct Case {
        const char* file;
        ImportOutcome::Kind kind;
        int manifests;
        int inconsistencies;
        QString lastMessage;
    };
    // The prefixes "erro: " and "informação: " name the kind of box in the messages kept by the
    // result; the text shown in the dialog itself does not have them.
    const Case cases[] = {
        {"verificacoes.txt", ImportOutcome::Kind::Inconsistent, 0, 5, QStringLiteral("erro: ") + FileImportRun::MensagemInconsistencias},
        {"basico_valido.txt", ImportOutcome::Kind::Imported, 2, 0, QStringLiteral("informação: Arquivo importado com sucesso!")},
    };
    company(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_finished.clear();
        m_dialogs.chooseFile(fixturePath(QString::fromLatin1(c.file)));
        m_returns->B_ProcessarRetornoClick();
        ASSERT_EQ(m_finished.size(), 1);
        const ImportResult& result = m_finished.first();
        EXPECT_EQ(result.outcome.kind(), c.kind);
        EXPECT_EQ(result.registerId, result.outcome.registerId());
        EXPECT_EQ(result.manifests.size(), c.manifests);
        EXPECT_EQ(result.inconsistencies.size(), c.inconsistencies);
        ASSERT_FALSE(result.messages.isEmpty());
        // A refused file creates no manifests, so its last message must match exactly and the
        // checks on manifests are left out.
        if (c.kind != ImportOutcome::Kind::Imported) {
            EXPECT_EQ(result.messages.last(), c.lastMessage);
            continue;
        }
        // The window's box: the run's text, then each manifest created with its plate and orders.
        ASSERT_EQ(result.manifests.size(), 2);
        const ImportedManifest& first = result.manifests.first();
        const ImportedManifest& second = result.manifests.last();
        // The orders of the second manifest are taken from the result, so here the check is that
        // the text agrees with the result. Those of the first are spelled out as 9100001 and
        // 9100002.
        QStringList secondOrders;
        for (qint64 pedido : second.pedidos)
            secondOrders << QString::number(pedido);
        // The first three arg calls fill %1 to %3 one by one, and the last fills %4 with the plate
        // and %5 with the joined orders.
        EXPECT_EQ(result.messages.last(),
                  c.lastMessage
                      + QStringLiteral("\n\nRomaneios criados:\nRomaneio %1, placa %2: pedidos 9100001, 9100002\nRomaneio %3, placa %4: pedidos %5")
                            .arg(first.romaneio)
                            .arg(first.placa)
                            .arg(second.romaneio)
                            .arg(second.placa, secondOrders.join(QStringLiteral(", "))));
        EXPECT_EQ(m_dialogs.texts(Kind::Information).last(), result.messages.last().mid(QStringLiteral("informação: ").size()));
        EXPECT_GT(result.registerId, 0);
        EXPECT_TRUE(listedReturns().contains(double(result.registerId)));
        ASSERT_EQ(result.manifests.size(), 2);
        EXPECT_EQ(result.manifests.first().pedidos, (QList<qint64>{9100001, 9100002}));
        EXPECT_FALSE(result.manifests.first().placa.isEmpty());
        EXPECT_EQ(result.manifests.first().paradas.size(), 2);
        // Reads the manifests again from the database by register id, which shows that the result
        // describes stored rows and not merely what the run had in memory.
        const QList<ImportedManifest> stored = importedManifests(session(), result.registerId);
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored.first().romaneio, result.manifests.first().romaneio);
        EXPECT_EQ(stored.last().pedidos, result.manifests.last().pedidos);
    }
}

// With no file queued, the file dialog comes back as cancelled. The two boxes shown are the
// question and the file dialog, and no result is reported.
TEST_F(RouteReturnsTest, CancelledFileDialogDoesNothing)
{
    company(3);
    m_returns->B_ProcessarRetornoClick();
    EXPECT_TRUE(m_results.isEmpty());
    const auto& shown = m_dialogs.shown();
    // Stops the test when fewer boxes were shown, since shown[1] below would otherwise read past
    // the end.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, Kind::OpenFile);
}

TEST_F(RouteReturnsTest, PathFindCompaniesPickTheirLayoutAndListTheNewReturn)
{
    struct Case {
        double company;
        const char* file;
        const char* layoutMark; // a column only the expected layout writes
    };
    // Company 3 is monitored through Trafegus: the basic layout; company 7 through PathFind: 14.6.
    const Case cases[] = {{3, "basico_valido.txt", "basic"}, {7, "14_6_valido.txt", "14.6"}};
    // Each company gets a file in its own layout. A wrongly picked layout would refuse the file or
    // leave the columns checked after the loop unset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutMark);
        m_results.clear();
        company(c.company);
        m_dialogs.chooseFile(fixturePath(QString::fromLatin1(c.file)));
        m_returns->B_ProcessarRetornoClick();
        ASSERT_EQ(m_results.size(), 1);
        // A positive code doubles as the id of the return, which is why the same number is then
        // looked up in the list.
        EXPECT_GT(m_results[0], 0);
        EXPECT_TRUE(listedReturns().contains(m_results[0]));
    }
    // The toll expense type of company 3's parameters reached the import.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.item_lancamento_despesa i JOIN "
                                          "norva_fro.lancamento_despesa l ON l.sequencial_controle = i.sequencial_controle "
                                          "WHERE l.sequencial_romaneio >= 500000 AND i.sequencial_tipo_despesa = 1")),
              1);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT rota_monitoramento_id FROM norva_ven.pedido WHERE sequencial_pedido = 9170001")),
              QStringLiteral("IDROUTE-7781"));
}

TEST_F(RouteReturnsTest, ImportWindowIsShownOnlyForInconsistencies)
{
    struct Case {
        const char* file;
        int windowsShown;
    };
    const Case cases[] = {{"verificacoes.txt", 1}, {"basico_valido.txt", 0}, {"cabecalho_89.txt", 0}};
    // This test counts windows and not results, so the callback set by SetUp is taken off.
    m_returns->setImportFinished({});
    QStringList captions;
    QList<int> rows;
    // Stands in for running the window modally, so nothing waits for a user. The rows have to be
    // counted here, while the window exists.
    m_returns->setShowModal([&](QDialog& window) {
        captions << window.windowTitle();
        if (auto* import = qobject_cast<TF_ImportacaoRotas*>(&window)) {
            EXPECT_EQ(window.objectName(), QStringLiteral("F_ImportacaoPathFindRotas"));
            rows << import->inconsistencias().count();
        }
    });
    company(3);
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_dialogs.chooseFile(fixturePath(QString::fromLatin1(c.file)));
        m_returns->B_ProcessarRetornoClick();
        // The count is cumulative: the first file brings it to 1, and it has to stay at 1 after
        // the two files that open no window.
        expected += c.windowsShown;
        EXPECT_EQ(captions.size(), expected);
    }
    EXPECT_EQ(captions, QStringList{QStringLiteral("Importação Pathfind Inconsistências")});
    EXPECT_EQ(rows, QList<int>{5});
}

TEST_F(RouteReturnsTest, UndoThroughTheHostRoutine)
{
    company(3);
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->B_ProcessarRetornoClick();
    ASSERT_EQ(m_results.size(), 1);
    const double id = m_results[0];

    struct Case {
        const char* name;
        double id;
        bool answer;
        QString message; // empty: nothing after the question
        bool stays;
    };
    // The order matters. The refused question comes first and needs the imported return to
    // survive, and the undo that removes it comes last.
    const Case cases[] = {
        {"answered no", id, false, QString(), true},
        {"expedited manifest", 12, true, route_returns::MensagemNaoDesfeita, true},
        {"imported route", id, true, route_returns::MensagemDesfeita, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        m_console->setPeriod(QDate::currentDate().addDays(-30), QDate::currentDate().addDays(1));
        // The list is reopened for each case so that selectReturn finds its row in fresh data,
        // whatever the case before did to the list.
        m_console->reopenReturnList();
        selectReturn(c.id);
        m_dialogs.answer(c.answer);
        m_returns->ExcluirRota();
        QStringList expected{route_returns::PerguntaDesfazer};
        if (!c.message.isEmpty())
            expected << c.message;
        EXPECT_EQ(shownTexts(m_dialogs), expected);
        EXPECT_EQ(listedReturns().contains(c.id), c.stays);
        // After an undo that was tried and refused, the list must still stand on the same return,
        // so that the user does not act on another one by mistake.
        if (c.stays && c.answer) {
            EXPECT_EQ(m_console->qryRetorno().current(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble(), c.id);
        }
    }
    // The refused undo must leave a reason in the return's inconsistencies. The two queries after
    // it check that the successful undo released the orders and removed the manifests it had
    // created.
    EXPECT_FALSE(scalarText(QStringLiteral("SELECT inconsistencias FROM norva_ven.retorno_roteirizador "
                                           "WHERE id_retorno_roteirizador = 12")).isEmpty());
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido WHERE sequencial_pedido BETWEEN 9100001 "
                                          "AND 9100003 AND sequencial_romaneio IS NOT NULL")),
              0);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio WHERE sequencial_romaneio BETWEEN 500000 AND 9000000")), 0);
}

TEST_F(RouteReturnsTest, FailingUndoRaisesTheDatabaseErrorAndChangesNothing)
{
    company(3);
    m_dialogs.chooseFile(fixturePath(QStringLiteral("basico_valido.txt")));
    m_returns->B_ProcessarRetornoClick();
    ASSERT_EQ(m_results.size(), 1);
    // Taken after the import and before the undo, so the comparison below covers just what the
    // failing undo might have left behind.
    const DatabaseState before = state();
    // Renaming the function makes the call fail inside the database, after the user has confirmed
    // and the undo has begun.
    testsupport::runSql(m_database->name(), QStringLiteral("ALTER FUNCTION pkg_romaneio.desfazer_roteirizados(numeric)"
                                                           " RENAME TO desfazer_roteirizados_antigo"));
    m_console->reopenReturnList();
    selectReturn(m_results[0]);
    m_dialogs.clear();
    EXPECT_THROW(m_returns->ExcluirRota(), db::DatabaseError);
    EXPECT_EQ(shownTexts(m_dialogs), QStringList{route_returns::PerguntaDesfazer});
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(session().inTransaction());
}

TEST_F(RouteReturnsTest, UndoIsRefusedForRavex)
{
    // Company 3 becomes a Ravex company before it is selected, so the console meets the changed
    // layout. The refusal comes after the question, and the return must still exist.
    exec(QStringLiteral("UPDATE norva_ven.parametros SET layout_exportacao_dados = 4 WHERE codigo_empresa = 3"));
    company(3);
    selectReturn(11);
    m_returns->ExcluirRota();
    EXPECT_EQ(shownTexts(m_dialogs), (QStringList{route_returns::PerguntaDesfazer, route_returns::MensagemDesfazerRavex}));
    EXPECT_EQ(m_dialogs.shown().front().kind, Kind::Question);
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 11")),
              1);
}

TEST_F(RouteReturnsTest, StoredFileIsSavedUnderItsNameInTheTemporaryFolderOnly)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray previousTmp = qgetenv("TMPDIR");
    // On Unix, Qt takes the temporary folder from TMPDIR, so the file under test lands in a folder
    // of this test whose contents can be counted.
    qputenv("TMPDIR", temporary.path().toUtf8());
    QStringList opened;
    // Returning true reports that a program opened the file, so nothing further has to be shown.
    m_returns->setOpenFile([&](const QString& path) {
        opened << path;
        return true;
    });
    struct Case {
        QString stored;
        QString saved;
    };
    // Just the last part of the stored name may be used, with slash and backslash both counting as
    // separators. The name ".." leaves nothing usable, so the file is named after the return: id
    // 11 gives retorno_11.txt.
    const Case cases[] = {
        {QStringLiteral("RETORNO_PATHFIND-demo.txt"), QStringLiteral("RETORNO_PATHFIND-demo.txt")},
        {QStringLiteral("../../fora/../escapou.txt"), QStringLiteral("escapou.txt")},
        {QStringLiteral("/etc/cron.d/retorno.txt"), QStringLiteral("retorno.txt")},
        {QStringLiteral("C:\\Temp\\PathFind\\retorno-win.txt"), QStringLiteral("retorno-win.txt")},
        {QStringLiteral(".."), QStringLiteral("retorno_11.txt")},
    };
    const QByteArray stored = scalarText(QStringLiteral("SELECT encode(arquivo, 'base64') FROM norva_ven.retorno_roteirizador "
                                                        "WHERE id_retorno_roteirizador = 11")).toLatin1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        db::Query rename(session(), QStringLiteral("UPDATE norva_ven.retorno_roteirizador SET nome_arquivo = :nome "
                                                   "WHERE id_retorno_roteirizador = 11"));
        rename.bind(QStringLiteral("nome"), c.stored);
        rename.execute();
        // Reopens the list after the update, because the handler reads the file name from the
        // listed row.
        company(3);
        selectReturn(11);
        ASSERT_TRUE(m_returns->hasStoredFile());
        m_returns->VisualizarArquivoRetorno();
        const QString expected = QDir(temporary.path()).filePath(c.saved);
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last(), expected);
        QFile saved(expected);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // PostgreSQL breaks long base64 text into lines. Decoding and encoding it again drops the
        // line breaks, so both sides have the same form.
        EXPECT_EQ(saved.readAll().toBase64(), QByteArray::fromBase64(stored).toBase64());
    }
    // Nothing was written outside the temporary folder.
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::Files).size(), 5);

    // A return without a stored file: nothing to view.
    const qsizetype before = opened.size();
    selectReturn(12);
    EXPECT_FALSE(m_returns->hasStoredFile());
    m_returns->VisualizarArquivoRetorno();
    EXPECT_EQ(opened.size(), before);
    // qgetenv gives an empty value for an unset variable, so an empty previous value is restored
    // by unsetting it.
    if (previousTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previousTmp);
}

} // namespace
} // namespace returnimport
