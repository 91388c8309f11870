/*
 * Runs the return import end to end, from the window and from the command line program, against a
 * route service started inside the test. SetUp writes an order workbook into the service's folder,
 * starts the service, stores its port in the configuration table and then builds the console with
 * RouteReturns on top of it. A test chooses the service's answer, triggers the processing and
 * reads the effect from the scripted dialogs, the list of result codes and the tables. Where
 * nothing may be imported, a database state taken before the run is compared with the state after
 * it.
 */
#include "ReturnImportTest.h"

#include "VisilogService.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "formats/XlsWriter.h"
#include "planners/visilog/VisilogReturnImport.h"
#include "planners/RouteReturnOperations.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"
#include "planners/visilog/VisilogWorkbooks.h"
#include "support/ProgramRun.h"
#include "planners/ImportPreview.h"
#include "ui/RouteReturns.h"
#include "ui/U_ImportacaoVisilogRotas.h"
#include "ui/U_PreVisualizacaoRetorno.h"
#include "planners/ReturnImportRun.h"
#include "planners/ImportedManifest.h"
#include "ui/RoutingConsole.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace returnimport {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using visilog_service::VisilogService;

// "Processar Retorno" of the Visilog company against the substitute route service, which plans the
// orders of a workbook in its export folder with the database's vehicles.
class VisilogProcessingTest : public ReturnImportTest {
protected:
    // The order of the steps matters: the base fixture provides the database, the service needs
    // its connection, and the configured address needs the port that start() returns. The console
    // is built last, when all of this is in place.
    void SetUp() override
    {
        ReturnImportTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // Read once, so that the due date, the workbook's name and the console's period agree even
        // if midnight passes during a test.
        m_today = QDate::currentDate();
        writeOrderWorkbook({90021, 90022});
        m_service.setExportFolder(m_folder.path());
        m_service.setConninfo(m_database->conninfo());
        m_service.setCredentials({2002, "visilog.norva", "visilog-demo"});
        const int port = m_service.start(0);
        ASSERT_GT(port, 0);
        // The account number repeats the one given to setCredentials above; the two have to be
        // changed together.
        exec(QStringLiteral("UPDATE norva.config_norva SET endereco_ws_visilog = 'http://127.0.0.1:%1', conta_ws_visilog = 2002").arg(port));

        m_console = std::make_unique<RoutingConsole>(session(), m_progress);
        m_console->initialise();
        // Yesterday to tomorrow encloses the orders due today, and since the two ends differ, a
        // request with swapped dates would be noticed.
        m_console->setPeriod(m_today.addDays(-1), m_today.addDays(1));
        m_console->setCompany(2);
        m_returns = std::make_unique<RouteReturns>(*m_console, m_dialogs);
        // Each finished import appends its code, so the size of m_results counts finished imports.
        // A positive code is the id of the row in retorno_roteirizador; a reply that could not be
        // imported appends 0.
        m_returns->setImportFinished([this](const ImportResult& result) { m_results << double(result.outcome.code()); });
    }

    // Releases in reverse order of building: m_returns was built on *m_console and the console on
    // the base fixture's session, so the base TearDown comes last.
    void TearDown() override
    {
        m_service.stop();
        m_returns.reset();
        m_console.reset();
        ReturnImportTest::TearDown();
    }

    // An order workbook as the dispatch writes it, the orders due today.
    void writeOrderWorkbook(const QList<qint64>& orders)
    {
        QList<TPedidoRastreador> records;
        for (qint64 order : orders) {
            TPedidoRastreador record;
            record.FDocumento = QString::number(order);
            record.FCNPJCliente = QStringLiteral("104");
            record.FCidade = QStringLiteral("BELO HORIZONTE");
            record.FDTPrevistaOperacao = QDateTime(m_today, QTime(0, 0));
            record.FPeso = 100;
            records << record;
        }
        // For 5 March 2026 the name is PED05032026_080000.xls. The time part is constant, so a
        // second call on the same day would write to the same name.
        platform::XlsWriter::save(visilog_workbooks::pedidos(records),
                                  m_folder.filePath(QStringLiteral("PED%1_080000.xls").arg(m_today.toString(QStringLiteral("ddMMyyyy")))));
    }

    // Gives 1 for an order that has a manifest and 0 otherwise. An order number that does not
    // exist also gives 0, so the result alone does not prove that the order is there.
    int attached(qint64 order)
    {
        return int(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido WHERE sequencial_pedido = %1"
                                               " AND sequencial_romaneio IS NOT NULL").arg(order)));
    }

    // Meant for orders that already have a manifest, since the column is null until then;
    // attached() is the check for that.
    qint64 manifestOf(qint64 order)
    {
        return qint64(scalarNumber(QStringLiteral("SELECT sequencial_romaneio FROM norva_ven.pedido WHERE sequencial_pedido = %1").arg(order)));
    }

    QTemporaryDir m_folder;
    QDate m_today;
    VisilogService m_service;
    platform::ScriptedDialogs m_dialogs;
    platform::Progress m_progress;
    std::unique_ptr<RoutingConsole> m_console;
    // Declared after the console it was built on, because members are destroyed in reverse order.
    std::unique_ptr<RouteReturns> m_returns;
    QList<double> m_results;
};

TEST_F(VisilogProcessingTest, RoutesOfThePeriodBecomeManifests)
{
    m_returns->B_ProcessarRetornoClick();
    // Fatal on purpose: a run that ended in a warning leaves the list empty, and first() below
    // must not be called on an empty list.
    ASSERT_EQ(m_results.size(), 1) << qPrintable(m_dialogs.last());
    EXPECT_GT(m_results.first(), 0) << qPrintable(m_dialogs.last());
    // The window's box names the manifests after the run's text.
    const QStringList informed = m_dialogs.texts(Kind::Information);
    ASSERT_EQ(informed.size(), 1);
    // The expected text is rebuilt from the manifests stored under the returned code, which ties
    // the message to the rows that were really written.
    EXPECT_EQ(informed.first(), ReturnImportRun::successText(importedManifests(session(), qint64(m_results.first()))));
    EXPECT_TRUE(informed.first().startsWith(QStringLiteral("Arquivo importado com sucesso!\n\nRomaneios criados:\nRomaneio ")))
        << qPrintable(informed.first());
    // The manifest is looked up per order, so the check holds whether the service puts both orders
    // on one route or on two.
    for (qint64 order : {90021, 90022})
        EXPECT_TRUE(informed.first().contains(QStringLiteral("Romaneio %1, placa ").arg(manifestOf(order))))
            << qPrintable(informed.first());
    EXPECT_EQ(attached(90021), 1);
    EXPECT_EQ(attached(90022), 1);
    // The routes arrive over HTTP and not from a file, yet the stored return carries this constant
    // file name.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT nome_arquivo FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = %1")
                             .arg(qint64(m_results.first()))),
              QStringLiteral("WSVisilog.txt"));
    // The period goes as the window shows it.
    const auto journal = m_service.journal();
    ASSERT_FALSE(journal.empty());
    // The last journal entry belongs to the run just made. Its body is searched as raw bytes, so
    // the dates must appear exactly as dd/MM/yyyy inside their elements.
    const QByteArray body = QByteArray::fromStdString(journal.back().body);
    EXPECT_TRUE(body.contains("<dateI>" + m_today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")).toUtf8() + "</dateI>"));
    EXPECT_TRUE(body.contains("<dateF>" + m_today.addDays(1).toString(QStringLiteral("dd/MM/yyyy")).toUtf8() + "</dateF>"));
}

TEST_F(VisilogProcessingTest, PreviewOfTheServicesRoutesWritesNothingUntilImportar)
{
    const DatabaseState before = state();
    // The modal handler below captures this flag by reference, so one handler serves both passes:
    // it first leaves the window without a choice and later presses the import button.
    bool importar = false;
    int shown = 0;
    m_returns->setShowModal([&](QDialog& window) {
        auto* preview = qobject_cast<TF_PreVisualizacaoRetorno*>(&window);
        // A fatal assertion inside a lambda leaves the lambda alone; the test itself goes on. The
        // count of shown windows is therefore checked separately afterwards.
        ASSERT_NE(preview, nullptr);
        ++shown;
        if (importar)
            preview->btnImportar->click();
    });
    m_returns->PreVisualizarRetorno();
    EXPECT_EQ(shown, 1);
    // Comparing the whole state catches rows written by the preview in tables that attached() does
    // not look at.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(attached(90021), 0);
    ASSERT_NE(m_returns->lastPreview(), nullptr);
    QList<qint64> previewed;
    // Gathers the orders of all manifests in one list, because the way the service groups them is
    // not part of this check.
    for (const PreviewManifest& manifest : m_returns->lastPreview()->manifests)
        previewed += manifest.pedidos;
    EXPECT_TRUE(previewed.contains(90021));
    EXPECT_TRUE(previewed.contains(90022));
    EXPECT_TRUE(m_results.isEmpty());

    // The same call as before now leads to one finished import, which shows that the button alone
    // makes the difference between looking and writing.
    importar = true;
    m_returns->PreVisualizarRetorno();
    ASSERT_EQ(m_results.size(), 1);
    EXPECT_GT(m_results.first(), 0);
    EXPECT_EQ(attached(90021), 1);
    EXPECT_EQ(attached(90022), 1);
}

// A reply without routes ends before the import: there is a warning, but the finished callback is
// not called. An unreadable reply differs from this, as it does finish, with code 0.
TEST_F(VisilogProcessingTest, PeriodWithoutRoutesOnlyWarns)
{
    m_service.setAnswer(VisilogService::Answer::Empty);
    const DatabaseState before = state();
    m_returns->B_ProcessarRetornoClick();
    EXPECT_TRUE(m_results.isEmpty());
    EXPECT_EQ(m_dialogs.texts(Kind::Warning), QStringList{visilog_ws::MensagemSemRotas});
    EXPECT_EQ(state(), before);
}

// Failures take two ways out. A SOAP fault or an HTTP error leaves B_ProcessarRetornoClick as a
// norva::Error, while a result that is not JSON ends as a finished run with code 0 and an error
// box.
TEST_F(VisilogProcessingTest, ServiceFailuresEndTheProcessingWithTheirReason)
{
    struct Case {
        const char* name;
        VisilogService::Answer answer;
        const char* start;
    };
    const Case cases[] = {
        {"fault", VisilogService::Answer::SoapFault, "O serviço de rotas Visilog recusou a consulta: "},
        {"http 500", VisilogService::Answer::Http500, "O serviço de rotas Visilog respondeu HTTP 500."},
    };
    const DatabaseState before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.setAnswer(c.answer);
        try {
            m_returns->B_ProcessarRetornoClick();
            // Reached when nothing was thrown; without it, a run that wrongly succeeded would skip
            // the checks in the handler.
            ADD_FAILURE() << "no error";
        } catch (const norva::Error& error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.start))) << qPrintable(error.message());
            // The account's password went out with the request, so it must not come back in a
            // message that the user sees.
            EXPECT_FALSE(error.message().contains(QStringLiteral("visilog-demo")));
        }
        EXPECT_TRUE(m_results.isEmpty());
        EXPECT_EQ(state(), before);
    }
    // Garbage in the result is no JSON: the run imports nothing and says why, quoting the reply.
    m_service.setAnswer(VisilogService::Answer::NotJson);
    // The dialogs are recorded across runs; clearing them makes the counts below speak of this run
    // alone.
    m_dialogs.clear();
    m_returns->B_ProcessarRetornoClick();
    // The list was still empty after the loop, so the single 0 comes from this run.
    EXPECT_EQ(m_results, QList<double>{0});
    EXPECT_EQ(m_dialogs.texts(Kind::Question).size(), 1);
    EXPECT_EQ(m_dialogs.texts(Kind::Error),
              QStringList{VisilogReturnImport::MensagemNaoJson + QStringLiteral(" Início do retorno: \"<html>erro</html>\"")});
    EXPECT_EQ(state(), before);

    // A refusal that echoes the request never shows the company's password.
    m_service.setAnswer(VisilogService::Answer::Planned);
    // The text holds the password and a line break. The expected message shows *** in place of the
    // password and one space in place of the carriage return and line feed, which keeps the quote
    // on one line.
    m_service.setRawResult("Erro: senha visilog-demo recusada\r\nSessão expirada");
    m_dialogs.clear();
    m_returns->B_ProcessarRetornoClick();
    EXPECT_EQ(m_dialogs.texts(Kind::Error),
              QStringList{VisilogReturnImport::MensagemNaoJson
                          + QStringLiteral(" Início do retorno: \"Erro: senha *** recusada Sessão expirada\"")});
}

// A plate of no vehicle fails nothing, yet its stored record reaches the user: the list window after
// the success box, the record's line on the command line.
TEST_F(VisilogProcessingTest, PlateOfNoVehicleImportsAndShowsItsRecord)
{
    // Builds a reply with one route, one order and a plate that no vehicle has. The order number
    // is a parameter because the window run and the command line run each need an order not yet
    // attached.
    const auto routeOf = [](qint64 order) {
        return QStringLiteral(R"([{"ROT_CODROTA": 9, "ROT_PLACA": "ZZZ9Z99", "ROT_LISTPED": [{"PED_DOC": %1, "PED_ROTA_SEQ": 1, "PED_ROTA": 9}]}])")
            .arg(order)
            .toStdString();
    };
    m_service.setRawResult(routeOf(90021));
    // Replaces the recorder from SetUp with an empty callback, so m_results says nothing in this
    // test; the outcome is read from the dialogs and the list window.
    m_returns->setImportFinished({});
    QStringList listed;
    m_returns->setShowModal([&](QDialog& window) {
        auto* visilog = qobject_cast<TF_ImportacaoRotas*>(&window);
        ASSERT_NE(visilog, nullptr) << qPrintable(window.windowTitle());
        EXPECT_EQ(window.objectName(), QStringLiteral("F_ImportacaoVisilogRotas"));
        listed += listLines(visilog->inconsistencias());
    });
    m_returns->B_ProcessarRetornoClick();
    EXPECT_EQ(m_dialogs.texts(Kind::Information),
              QStringList{QStringLiteral("Arquivo importado com sucesso!\n\nRomaneios criados:\nRomaneio %1, placa ZZZ9Z99: pedidos 90021")
                              .arg(manifestOf(90021))});
    EXPECT_EQ(listed, QStringList{QStringLiteral("0|ZZZ9Z99|Veículo não cadastrado.")});
    EXPECT_EQ(attached(90021), 1);
    // Reaches the manifest through its order. The null vehicle code shows that the manifest was
    // created although the plate matched no vehicle.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio r JOIN norva_ven.pedido p"
                                          " ON p.sequencial_romaneio = r.sequencial_romaneio"
                                          " WHERE p.sequencial_pedido = 90021 AND r.codigo_veiculo IS NULL")),
              1);

    // Order 90021 got its manifest in the window run above, so the command line run takes the
    // other one.
    m_service.setRawResult(routeOf(90022));
    const testsupport::ProgramRun run = testsupport::runRouting(
        m_database->conninfo(), {QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("2"), QStringLiteral("--from"),
                                 m_today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--to"),
                                 m_today.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))});
    // The unknown plate does not count as a failure for the exit status either.
    EXPECT_EQ(run.status, 0) << qPrintable(run.lines.join(u'\n'));
    ASSERT_EQ(run.lines.size(), 3) << qPrintable(run.lines.join(u'\n'));
    // The code differs from run to run, so the test rules out just the value that stands for no
    // import.
    EXPECT_NE(run.lines[0], QStringLiteral("resultado: 0"));
    EXPECT_EQ(run.lines[1], QStringLiteral("informação: Arquivo importado com sucesso!"));
    // The same record as in the list window, with its parts separated by tabs.
    EXPECT_EQ(run.lines[2], QStringLiteral("0\tZZZ9Z99\tVeículo não cadastrado."));
    EXPECT_EQ(attached(90022), 1);
}

// The exit status tells three cases apart: 1 when the service has no routes and a warning is
// given, 0 after an import, and 2 when a file is named in addition to the period.
TEST_F(VisilogProcessingTest, CommandLineAsksTheServiceForThePeriod)
{
    const QString from = m_today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString to = m_today.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList arguments{QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("2"),
                                QStringLiteral("--from"), from, QStringLiteral("--to"), to};

    m_service.setAnswer(VisilogService::Answer::Empty);
    const testsupport::ProgramRun empty = testsupport::runRouting(m_database->conninfo(), arguments);
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.lines.isEmpty()) << qPrintable(empty.output);
    // The warning belongs to the error lines, leaving the regular output empty for a caller that
    // reads the result from it.
    EXPECT_EQ(empty.errorLines, QStringList{QStringLiteral("aviso: ") + visilog_ws::MensagemSemRotas});

    m_service.setAnswer(VisilogService::Answer::Planned);
    // With this switch on, the order must still be found and attached.
    m_service.setOrderKeysAsText(true);
    const testsupport::ProgramRun planned = testsupport::runRouting(m_database->conninfo(), arguments);
    EXPECT_EQ(planned.status, 0) << qPrintable(planned.lines.join(u'\n'));
    ASSERT_FALSE(planned.lines.isEmpty());
    EXPECT_TRUE(planned.lines.first().startsWith(QStringLiteral("resultado: "))) << qPrintable(planned.lines.first());
    EXPECT_NE(planned.lines.first(), QStringLiteral("resultado: 0"));
    EXPECT_EQ(attached(90021), 1);

    const testsupport::ProgramRun withFile = testsupport::runRouting(
        m_database->conninfo(), arguments + QStringList{QStringLiteral("retorno.txt")});
    EXPECT_EQ(withFile.status, 2);
}

} // namespace
} // namespace returnimport
