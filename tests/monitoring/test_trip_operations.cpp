/*
 * Drives the trip operations Envia, Resolve and Cancela against a test database and a scripted
 * HTTP server, then compares four traces: the coloured log lines, the requests received, the rows
 * of the call log and the state stored on the manifest. For PathFind that state runs from 0 (not
 * sent) through 1 (confirmed) and 2 (release requested) to 3 (released), and a cancellation takes
 * it back to 0. The fixture builds a new console for each run, so what one operation hands to the
 * next goes through the database. Two tests start the command-line program instead, and the last
 * one reads the manifest queries directly.
 */
#include "MonitoringTest.h"
#include "core/Error.h"
#include "core/ScriptedDialogs.h"
#include "support/Mutations.h"
#include "support/ProgramRun.h"
#include "monitoring/JsonFields.h"
#include "monitoring/pathfind/PathFindTrip.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace monitoring;
using testsupport::MonitoringTest;

// Company 7 monitors through PathFind (API 1); its manifest 105 holds orders 90025-90027 on route RT-7105.
class TripOperationTest : public MonitoringTest {
protected:
    // The base set-up has to come first, because the token is stored through what it prepares.
    // With a token already cached for API 1, the PathFind tests see trip calls only:
    // WalkFromNotSentToReleasedAndBack counts exactly two requests after Envia and expects this
    // token as their bearer.
    void SetUp() override
    {
        MonitoringTest::SetUp();
        cacheToken(1, QStringLiteral("tk-valido"), 1);
    }

    // Replaces the console before each operation, so nothing held in memory survives from the
    // previous run and the state must be read again from the database. The console stays in the
    // member afterwards, which lets a test still ask it for its API id.
    TripResult run(TripAction action, qint64 company = 7, qint64 romaneio = 105)
    {
        console = std::make_unique<MonitoringConsole>(session(), log, &dialogs);
        console->open({company, romaneio, {}, 0});
        return console->run(action);
    }

    // Writes the state directly, without passing through the operations, so a test can begin in
    // the middle of the walk. Like status(), it touches manifest 105 only; tests on other
    // manifests use their own SQL.
    void setStatus(int status)
    {
        exec(QStringLiteral("UPDATE norva_ven.romaneio SET status_monitoramento = %1 WHERE sequencial_romaneio = 105").arg(status));
    }
    int status() { return int(scalarNumber(QStringLiteral("SELECT status_monitoramento FROM norva_ven.romaneio WHERE sequencial_romaneio = 105"))); }
    // identificador | chave | situacao | json_envio of every call-log row, in order.
    QStringList logRowsText()
    {
        // In SQL, joining text with a NULL gives NULL, and STRING_AGG leaves NULLs out, so without
        // the inner COALESCE a row that has no json_envio would vanish from the result. The outer
        // COALESCE covers an empty table: it gives '', which SkipEmptyParts turns into an empty
        // list instead of a list with one blank entry.
        return scalarText(QStringLiteral(
                              "SELECT COALESCE(STRING_AGG(identificador || '|' || chave || '|' || situacao || '|' || COALESCE(json_envio, ''),\n"
                              "                           E'\\n' ORDER BY id_integracao_log), '')\n"
                              "  FROM norva_mat.integracao_log"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Builds the full address expected in json_envio for the release, query and revert calls,
    // whose log rows hold the address and not a body.
    QString route(const char* rest) const { return server.url(QStringLiteral("/api/routes/RT-7105") + QString::fromLatin1(rest)); }

    // Declared before the console that receives its address: members are destroyed in reverse
    // order, so the dialogs outlive the console.
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<MonitoringConsole> console;
};

// Opens two consoles on the same manifest under different companies, to show that parameters and
// rows follow the company given to open() and not the manifest's owner.
TEST_F(TripOperationTest, ShowingTakesTheParametersOfTheWindowsOwnCompany)
{
    MonitoringConsole seven(session(), log);
    seven.open({7, 105, {}, 0});
    EXPECT_EQ(seven.parameters().layout(), MonitoringLayout::PathFind);
    EXPECT_EQ(seven.monitoring().apiId(), 1);
    ASSERT_EQ(seven.manifestOrders().size(), 3);
    // The order number is text of fifteen characters, here 90025 behind ten zeros, so it has to be
    // compared as a string.
    EXPECT_EQ(seven.manifestOrders().first().numeroPedido, QStringLiteral("000000000090025"));
    EXPECT_EQ(seven.manifestOrders().first().rotaMonitoramentoId, QStringLiteral("RT-7105"));

    // Company 3 (Trafegus) opened on company 7's manifest: its own API, and none of the other's rows.
    MonitoringConsole three(session(), log);
    three.open({3, 105, {}, 0});
    EXPECT_EQ(three.parameters().layout(), MonitoringLayout::Trafegus);
    EXPECT_EQ(three.monitoring().apiId(), 2);
    EXPECT_TRUE(three.manifestOrders().isEmpty());
}

// One refused operation: the company selects the layout, the SQL puts the data into the refusing
// state, and lines is the complete log expected, in order. The manifest number comes last with a
// default, so cases about 105 can leave it out.
struct RefusalCase {
    const char* name;
    qint64 company;
    const char* setup; // SQL run first
    TripAction action;
    QStringList lines;
    qint64 romaneio = 105;
};

// The refusals of a manifest that is no trip keep their list of causes and name the one that applies.
QString notTrip(int romaneio, const char* reason)
{
    // The reason comes in as a narrow literal with accented letters, so it must be decoded as
    // UTF-8; read as Latin-1, "está" would come out garbled and the comparison would fail.
    return QStringLiteral("vermelho: Atenção, romaneio %1 não pode ser enviado como viagem: está cancelado, é transbordo, "
                          "não possui nota fiscal de saída ou possui nota devolvida Motivo: %2")
        .arg(romaneio)
        .arg(QString::fromUtf8(reason));
}

// The order of causes differs from notTrip: here transshipment stands before cancellation. The
// order matters when two causes hold at once. Manifest 142 already has a returned invoice, and
// once it is also marked as a transshipment the reason must be the transshipment, since that is
// listed earlier.
QString notInvoicedTrip(int romaneio, const char* reason)
{
    return QStringLiteral("vermelho: Atenção, romaneio %1 não pode ser enviado como viagem faturada: é transbordo, está "
                          "cancelado, possui nota devolvida ou não possui nota fiscal autorizada Motivo: %2")
        .arg(romaneio)
        .arg(QString::fromUtf8(reason));
}

// Runs each case through the fixture's run() and expects the whole log to consist of the refusal
// lines, so an extra progress line would fail it as well as a missing one.
TEST_F(TripOperationTest, RefusalsAreRedLinesWithoutRequestsOrLogRows)
{
    const QString noApi = QStringLiteral("vermelho: Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                         "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    // The letter opening each name is the layout: P for company 7, T for company 3, X for company
    // 4. Two P cases show how checks combine. With order 90026 set to blanks and 90027 to NULL,
    // both count as missing but only 90026 is named. With state 0 and 90027 lacking its route id,
    // Cancela reports both problems, so the first refusal does not end the checking. The cancelled
    // cases use 'c' as well as 'C', because either letter means cancelled.
    const RefusalCase cases[] = {
        {"P status 0, Cancela", 7, "", TripAction::Cancela, {QStringLiteral("vermelho: Atenção viagem não liberada!")}},
        {"P status 0, Resolve", 7, "", TripAction::Resolve,
         {QStringLiteral("vermelho: Atenção, viagem não enviada, utilize o botão Envia")}},
        {"P status 3, Envia", 7, "UPDATE norva_ven.romaneio SET status_monitoramento = 3 WHERE sequencial_romaneio = 105",
         TripAction::Envia, {QStringLiteral("vermelho: Viagem Liberada")}},
        {"P status 2, Envia", 7, "UPDATE norva_ven.romaneio SET status_monitoramento = 2 WHERE sequencial_romaneio = 105",
         TripAction::Envia, {QStringLiteral("vermelho: Viagem em Liberação, utilize a opção Resolve")}},
        {"P without API: the trip state is not judged", 7,
         "UPDATE norva_ven.parametros SET id_api_carga_pathfind = NULL WHERE codigo_empresa = 7", TripAction::Cancela, {noApi}},
        {"P, two orders without route id: the first is named once", 7,
         "UPDATE norva_ven.pedido SET rota_monitoramento_id = CASE sequencial_pedido WHEN 90027 THEN NULL ELSE '  ' END"
         " WHERE sequencial_pedido IN (90026, 90027)",
         TripAction::Envia, {QStringLiteral("vermelho: Atenção, pedido 90026 não possui id de monitoramento informado ")}},
        {"P, refusals do not skip the later checks", 7,
         "UPDATE norva_ven.pedido SET rota_monitoramento_id = NULL WHERE sequencial_pedido = 90027", TripAction::Cancela,
         {QStringLiteral("vermelho: Atenção viagem não liberada!"),
          QStringLiteral("vermelho: Atenção, pedido 90027 não possui id de monitoramento informado ")}},
        {"P, no point of interest", 7, "UPDATE norva_ven.pedido SET rota_monitoramento_poi = NULL WHERE sequencial_romaneio = 105",
         TripAction::Envia, {QStringLiteral("vermelho: Atenção, pedido  não possui poi de monitoramento informado ")}},
        {"P, batch operation after the configuration checks", 7, "", TripAction::EnviaCarga,
         {QStringLiteral("vermelho: A operação Envia Carga pertence ao layout de integração Ravex (X); a empresa 7 usa o layout P.")}},
        {"T, the route return of another layout", 3, "", TripAction::ProcessaRetorno,
         {QStringLiteral("vermelho: A operação Processa Retorno pertence ao layout de integração Ravex (X); a empresa 3 usa o layout T.")},
         101},
        {"T status 1, Envia", 3, "UPDATE norva_ven.romaneio SET status_monitoramento = 1 WHERE sequencial_romaneio = 101",
         TripAction::Envia, {QStringLiteral("vermelho: Atenção Viagem Agendada, utilize a opção resolve!")}, 101},
        {"T status 2, Envia", 3, "UPDATE norva_ven.romaneio SET status_monitoramento = 2 WHERE sequencial_romaneio = 101",
         TripAction::Envia, {QStringLiteral("vermelho: Atenção Viagem Enviada!")}, 101},
        {"T without PGR code", 3, "UPDATE norva_ven.parametros SET codigo_pgr_padrao = NULL WHERE codigo_empresa = 3",
         TripAction::Resolve,
         {QStringLiteral("vermelho: Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
                         "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"),
          QStringLiteral("vermelho: Atenção, viagem não enviada, utilize o botão Envia")}, 101},
        {"T, a manifest without outgoing invoices is no trip", 3, "", TripAction::Envia,
         {notTrip(103, "o romaneio não possui nota fiscal de saída.")}, 103},
        {"T, a cancelled manifest is no trip", 3, "UPDATE norva_ven.romaneio SET situacao = 'c' WHERE sequencial_romaneio = 102",
         TripAction::Envia, {notTrip(102, "o romaneio está cancelado.")}, 102},
        {"T, a transshipment is no trip", 3, "UPDATE norva_ven.romaneio SET transbordo_carga = 1 WHERE sequencial_romaneio = 102",
         TripAction::Envia, {notTrip(102, "o romaneio é transbordo.")}, 102},
        {"T, a returned invoice", 3,
         "INSERT INTO norva_mat.nota_devolucao (sequencial_nota_devolucao, sequencial_nota_saida, data_devolucao, valor_total)"
         " VALUES (2, 712, LOCALTIMESTAMP, 1)",
         TripAction::Envia, {notTrip(102, "o romaneio possui nota devolvida.")}, 102},
        {"T, cancelled and a transshipment: the first cause listed is named", 3,
         "UPDATE norva_ven.romaneio SET situacao = 'C', transbordo_carga = 1 WHERE sequencial_romaneio = 102",
         TripAction::Envia, {notTrip(102, "o romaneio está cancelado.")}, 102},
        {"T without application code", 3, "UPDATE norva_mat.integracao_api SET codigo_aplicacao = ' ' WHERE id_integracao_api = 2",
         TripAction::Envia,
         {QStringLiteral("vermelho: Atenção, código de aplicação Trafegus (X-App-Trafegus) não parametrizado no Console de "
                         "Integração")}, 102},
        {"X ignores the trip state; a manifest never sent has nothing to cancel", 4, "", TripAction::Cancela,
         {QStringLiteral("vermelho: Atenção, romaneio 141 não possui viagem faturada integrada com Ravex")}, 141},
        {"X, an order with a returned invoice", 4, "", TripAction::Envia,
         {notInvoicedTrip(142, "o romaneio possui nota devolvida.")}, 142},
        {"X, a transshipment", 4, "UPDATE norva_ven.romaneio SET transbordo_carga = 1 WHERE sequencial_romaneio = 141",
         TripAction::Envia, {notInvoicedTrip(141, "o romaneio é transbordo.")}, 141},
        {"X, a cancelled manifest", 4, "UPDATE norva_ven.romaneio SET situacao = 'c' WHERE sequencial_romaneio = 141",
         TripAction::Envia, {notInvoicedTrip(141, "o romaneio está cancelado.")}, 141},
        {"X, no authorised invoice", 4,
         "UPDATE norva_nfe.nota_fiscal SET situacao = 'C' WHERE sequencial_nota_saida IN (740, 741)", TripAction::Envia,
         {notInvoicedTrip(141, "o romaneio não possui nota fiscal autorizada.")}, 141},
        {"X, a transshipment with a returned invoice: the first cause listed is named", 4,
         "UPDATE norva_ven.romaneio SET transbordo_carga = 1 WHERE sequencial_romaneio = 142", TripAction::Envia,
         {notInvoicedTrip(142, "o romaneio é transbordo.")}, 142},
        {"X without API", 4, "UPDATE norva_ven.parametros SET id_api_ravex = NULL WHERE codigo_empresa = 4", TripAction::Envia,
         {noApi}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes shared rows, so it runs inside a transaction that is rolled back at
        // the end; otherwise the missing API of one case would decide the outcome of the next. The
        // console has to read through the same connection, because uncommitted changes are
        // invisible to others.
        exec(QStringLiteral("BEGIN"));
        // An empty setup means the stored data already causes the refusal, so there is no
        // statement to run.
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        log.lines.clear();
        const TripResult result = run(c.action, c.company, c.romaneio);
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(log.lines, c.lines);
        // A refusal carries the fixed status 999 and the refused flag, which goes with the checks
        // that no request was sent and no log row written.
        EXPECT_EQ(result.failure.status, 999);
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(logRows(), 0);
        exec(QStringLiteral("ROLLBACK"));
    }
    // Checked once after the loop: the server keeps its requests across cases, so a single call
    // from any of them would show up here.
    EXPECT_TRUE(server.received().empty());
}

struct CancelCase {
    const char* name;
    qint64 company;
    qint64 romaneio;
    const char* setup; // a trip that can be cancelled
};

// Runs each cancellation twice from the same prepared state, first answering no and then yes. The
// second run proves that the answer alone held back the first, and not some refusal that would
// have stopped the trip anyway.
TEST_F(TripOperationTest, CancelaAsksFirstAndANoStopsWithoutAnyCall)
{
    // SetUp caches a token for API 1 only; the Ravex case needs one under API 3.
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    // The same reply serves the three services. It need not suit each of them, because the
    // confirmed run is judged only by whether a request went out, not by its result.
    server.answer(201, R"({"success":true,"status":"REVERTED"})");
    const CancelCase cases[] = {
        {"P released", 7, 105, "UPDATE norva_ven.romaneio SET status_monitoramento = 3 WHERE sequencial_romaneio = 105"},
        {"T effective", 3, 101,
         "UPDATE norva_ven.romaneio SET status_monitoramento = 2, id_viagem_trafegus = '555' WHERE sequencial_romaneio = 101"},
        {"X sent to Ravex", 4, 141, "UPDATE norva_ven.romaneio SET id_viagem_monitoramento = '9001' WHERE sequencial_romaneio = 141"},
    };
    // Folds the state and both trip ids of the three manifests into one string, so a single
    // comparison shows whether a declined cancellation changed any of them. A manifest in state 2
    // with Trafegus id 555 and no monitoring id reads "2/555/-".
    const QString manifestState = QStringLiteral(
        "SELECT STRING_AGG(COALESCE(status_monitoramento, 0) || '/' || COALESCE(id_viagem_trafegus, '-') || '/'\n"
        "                  || COALESCE(id_viagem_monitoramento, '-'), ',' ORDER BY sequencial_romaneio)\n"
        "  FROM norva_ven.romaneio WHERE sequencial_romaneio IN (101, 105, 141)");
    // The setups are not rolled back here. They can pile up because each case works on a manifest
    // of its own.
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromUtf8(c.setup));
        const QString before = scalarText(manifestState);
        const QString question = QStringLiteral("Confirma o cancelamento da viagem do romaneio %1?").arg(keyText(c.romaneio));
        // Requests accumulate over the cases, so both runs are measured against the count at this
        // point and not against zero.
        const size_t calls = server.received().size();
        // Drops the questions of the previous case; the check below expects exactly one.
        dialogs.clear();
        dialogs.answer(false);
        log.lines.clear();
        EXPECT_FALSE(run(TripAction::Cancela, c.company, c.romaneio).completed);
        EXPECT_EQ(dialogs.texts(platform::ScriptedDialogs::Kind::Question), QStringList{question});
        EXPECT_EQ(server.received().size(), calls);
        // Declining is not an error: the run is not completed, yet no red line may appear.
        EXPECT_TRUE(log.lines.filter(QStringLiteral("vermelho:")).isEmpty()) << log.all().toStdString();
        EXPECT_EQ(logRows(), 0);
        EXPECT_EQ(scalarText(manifestState), before);

        dialogs.answer(true);
        run(TripAction::Cancela, c.company, c.romaneio);
        EXPECT_GT(server.received().size(), calls) << log.all().toStdString();
        // The confirmed run may have written log rows, and the next case expects to find none
        // after its declined run.
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
    }

    // The command line asks as well, and answers it from --yes.
    exec(QStringLiteral("UPDATE norva_ven.romaneio SET status_monitoramento = 3 WHERE sequencial_romaneio = 105"));
    // Counted again because the confirmed runs added requests. Manifest 105 was put back to state
    // 3 just before, since the first case had already sent its cancellation and the question is
    // asked only for a trip that can be cancelled.
    const size_t calls = server.received().size();
    // The program gets the connection string and not this test's session, so it can only see
    // committed data; that is why the state is set outside a transaction.
    const testsupport::ProgramRun unanswered = testsupport::runRouting(
        m_database->conninfo(), {QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--romaneio"),
                                 QStringLiteral("105"), QStringLiteral("cancela")});
    // Without --yes the question itself becomes the error: it goes to the error output with exit
    // code 1, the normal output stays empty, and the trip remains released.
    EXPECT_EQ(unanswered.status, 1);
    EXPECT_TRUE(unanswered.lines.isEmpty()) << unanswered.output.toStdString();
    EXPECT_EQ(unanswered.errorLines,
              QStringList{QStringLiteral("erro: Confirma o cancelamento da viagem do romaneio 105? Use --yes para confirmar.")});
    EXPECT_EQ(server.received().size(), calls);
    EXPECT_EQ(status(), 3);
}

// An unknown layout letter leads to API id 0, for which no login resource exists, so the three
// operations stop at the same two lines whatever the trip state. The token cached for API 1 does
// not help, as it belongs to another id.
TEST_F(TripOperationTest, LayoutLetterOfNoServiceFailsAtTheAuthenticationLookup)
{
    exec(QStringLiteral("UPDATE norva_ven.parametros SET layout_integracao = 'Z' WHERE codigo_empresa = 7"));
    for (const TripAction action : {TripAction::Envia, TripAction::Resolve, TripAction::Cancela}) {
        log.lines.clear();
        EXPECT_FALSE(run(action).completed);
        EXPECT_EQ(console->monitoring().apiId(), 0);
        EXPECT_EQ(log.lines, (QStringList{
                                 QStringLiteral("vermelho: Atenção, recurso login não parametrizado no Console de Integração"),
                                 QStringLiteral("vermelho: Atenção, recurso Authenticate não parametrizado na API 0, "
                                                "verifique no console de Integração."),
                             }));
    }
    EXPECT_TRUE(server.received().empty());
}

// Follows one trip through the whole cycle, so each step starts from the state the previous one
// stored: 0 to 2 by Envia, 2 to 3 by Resolve, 3 to 0 by Cancela. The steps cannot be reordered
// without changing their expectations.
TEST_F(TripOperationTest, WalkFromNotSentToReleasedAndBack)
{
    server.answerPath("/api/routes/loading-confirmation", 200, R"({"success":true})");
    // The release must be answered with 202; FaultsLeaveTheStatusAndAreLoggedOnce shows that a 200
    // on the same path counts as a failure.
    server.answerPath("/api/routes/RT-7105/release", 202, R"({"status":"PENDING"})");
    ASSERT_TRUE(run(TripAction::Envia).completed);
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(log.lines, (QStringList{
                             QStringLiteral("preto: Integração Monitoramento de Viagens..."),
                             QStringLiteral("preto: Enviando Carregamento dos Pedidos"),
                             QStringLiteral("verde: Carregamento de Pedidos confirmado"),
                             QStringLiteral("preto: Enviando Liberação de Viagem"),
                             QStringLiteral("verde: Liberação de Viagem enviada, utilize o botão Resolve para verificar se a "
                                            "Viagem foi Liberada pelo sistema de monitoramento"),
                         }));
    // Compared as text, so key order and the absence of spaces matter as much as the values. The
    // route appears once, with the points of the three orders gathered in one array.
    const std::string confirmation = R"([{"idRoute":"RT-7105","pois":["POI-7105-1","POI-7105-2","POI-7105-3"]}])";
    auto received = server.received();
    // An ASSERT and not an EXPECT, because the lines below index into the list and must not run
    // when it is shorter.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, confirmation);
    EXPECT_EQ(received[1].method, "POST");
    EXPECT_EQ(received[1].path, "/api/routes/RT-7105/release");
    EXPECT_EQ(received[1].body, "{}");
    for (const auto& request : received)
        EXPECT_EQ(request.authorization, "Bearer tk-valido");

    // The query: another word, the same word in lower case, then DONE.
    for (const char* pending : {R"({"status":"PROCESSING"})", R"({"status":"done"})"}) {
        server.answerPath("/api/routes/RT-7105/release-status", 200, pending);
        log.lines.clear();
        // Waiting is a completed run and not a failure, but the state stays at 2 so that Resolve
        // can be used again. Only the exact word DONE moves it on; "done" in lower case still
        // counts as pending.
        EXPECT_TRUE(run(TripAction::Resolve).completed);
        EXPECT_EQ(log.lines.last(), QStringLiteral("destaque: Processo de Liberação Viagem pendente no Pathfind"));
        EXPECT_EQ(status(), 2);
    }
    server.answerPath("/api/routes/RT-7105/release-status", 200, R"({"status":"DONE"})");
    log.lines.clear();
    EXPECT_TRUE(run(TripAction::Resolve).completed);
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("preto: Consultando Liberação de Viagem"),
                                      QStringLiteral("verde: Processo de Liberação de Viagem Concluído")}));
    EXPECT_EQ(server.received().back().method, "GET");
    EXPECT_EQ(status(), 3);

    server.answerPath("/api/routes/RT-7105/release-revert", 200, R"({"status":"REVERTED"})");
    log.lines.clear();
    // No answer is scripted in this test, so it relies on the dialogs accepting a question by
    // default.
    EXPECT_TRUE(run(TripAction::Cancela).completed);
    EXPECT_EQ(log.lines.last(), QStringLiteral("verde: Liberação de Viagem Cancelada"));
    EXPECT_EQ(server.received().back().method, "POST");
    EXPECT_EQ(status(), 0);

    // Six calls went out but four rows are expected: the two queries that found the release
    // pending have no row of their own. Only the confirmation's row holds the body that was sent;
    // the others hold the address, even the release, whose body was "{}".
    EXPECT_EQ(logRowsText(), (QStringList{
                                 QStringLiteral("Confirmação de Careregamento Concluído INCLUSÃO|105|Integração Concluida|")
                                     + QString::fromStdString(confirmation),
                                 QStringLiteral("Liberação de Viagem Concluído INCLUSÃO|105|Integração Concluida|") + route("/release"),
                                 QStringLiteral("Processo de Liberação de Viagem Concluído INCLUSÃO|105|Integração Concluida|")
                                     + route("/release-status"),
                                 QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO|105|Integração "
                                                "Concluida|")
                                     + route("/release-revert"),
                             }));
}

// Starting from state 1, Resolve sends the release and not a query, and leaves the loading
// confirmation out, hence the single request. This is how a trip continues when its confirmation
// went through but its release did not.
TEST_F(TripOperationTest, ResolveFromConfirmedRequestsTheReleaseUnderItsOwnName)
{
    setStatus(1);
    server.answerPath("/api/routes/RT-7105/release", 202, "{}");
    EXPECT_TRUE(run(TripAction::Resolve).completed);
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(server.received().size(), 1u);
    // The query has no filter, so it relies on this run having written a single row.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT id_integracao_recurso FROM norva_mat.integracao_log")), 104);
}

TEST_F(TripOperationTest, ConfirmationNamesTheFirstRouteWithEveryPoint)
{
    // Order 90025 keeps RT-7105 while the other two move to RT-OUTRA. The body still names only
    // the first order's route, but lists the points of all three orders.
    exec(QStringLiteral("UPDATE norva_ven.pedido SET rota_monitoramento_id = 'RT-OUTRA' WHERE sequencial_pedido IN (90026, 90027)"));
    server.answerPath("/api/routes/loading-confirmation", 200, "{}");
    server.answerPath("/api/routes/RT-7105/release", 202, "{}");
    EXPECT_TRUE(run(TripAction::Envia).completed);
    EXPECT_EQ(server.received().front().body, R"([{"idRoute":"RT-7105","pois":["POI-7105-1","POI-7105-2","POI-7105-3"]}])");
}

// One failing reply: startStatus is both the state set beforehand and the one expected afterwards.
// redLineStart and identificador are compared as prefixes, because what follows them is error text
// or the rest of the log row.
struct FaultCase {
    const char* name;
    int startStatus;
    TripAction action;
    const char* path;
    int status;
    const char* reply;
    const char* contentType;
    int delayMs;
    const char* redLineStart;
    const char* identificador;
};

// Whatever goes wrong with a reply, the outcome must be the same: the run is not completed, the
// state stays put so the operation can be repeated, and there is exactly one red line and one log
// row.
TEST_F(TripOperationTest, FaultsLeaveTheStatusAndAreLoggedOnce)
{
    const char* releaseFailed = "vermelho: Atenção! Falha na Liberação da Viagem - ";
    // Some of these replies look good at first sight. The slow query does answer DONE with 200,
    // but after 2000 ms against a client limit of 300 ms. The query without status has the word
    // DONE under another key, which must not count. The truncated reply breaks off inside the word
    // and cannot be parsed.
    const FaultCase cases[] = {
        {"release answered 200 instead of 202", 1, TripAction::Resolve, "/api/routes/RT-7105/release", 200, "{}",
         "application/json", 0, releaseFailed, "Liberação de Viagem Pendente INCLUSÃO"},
        {"confirmation on a server error page", 0, TripAction::Envia, "/api/routes/loading-confirmation", 500,
         "<html>erro</html>", "text/html", 0, "vermelho: Atenção! Falha na Confirmação do Carregamento de Pedidos - ",
         "Confirmação de Careregamento Pendente INCLUSÃO"},
        {"slow query", 2, TripAction::Resolve, "/api/routes/RT-7105/release-status", 200, R"({"status":"DONE"})",
         "application/json", 2000, releaseFailed, "Processo de Liberação de Viagem Pendente INCLUSÃO"},
        {"truncated JSON", 2, TripAction::Resolve, "/api/routes/RT-7105/release-status", 200, R"({"status":"DO)",
         "application/json", 0, releaseFailed, "Processo de Liberação de Viagem Pendente INCLUSÃO"},
        {"query without status", 2, TripAction::Resolve, "/api/routes/RT-7105/release-status", 200, R"({"situacao":"DONE"})",
         "application/json", 0, releaseFailed, "Processo de Liberação de Viagem Pendente INCLUSÃO"},
        {"revert refused", 3, TripAction::Cancela, "/api/routes/RT-7105/release-revert", 409, R"({"status":"RELEASED"})",
         "application/json", 0, "vermelho: statuscode: 409 error: {\"status\":\"RELEASED\"}",
         "Processo de Cancelamento da Liberação de Viagem Pendente INCLUSÃO"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no transaction around these cases, so the log rows and the state left by the
        // previous one are cleared by hand.
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        setStatus(c.startStatus);
        // Three cases script the same query path, so a later answer has to replace the earlier
        // one.
        server.answerPath(c.path, c.status, c.reply, c.contentType, std::chrono::milliseconds(c.delayMs));
        log.lines.clear();
        // Repeats the steps of run() because the timeout has to be set on the client between
        // open() and the operation, and run() leaves no room for that.
        console = std::make_unique<MonitoringConsole>(session(), log, &dialogs);
        console->open({7, 105, {}, 0});
        console->monitoring().client().setTimeout(300);
        EXPECT_FALSE(console->run(c.action).completed);

        EXPECT_EQ(status(), c.startStatus);
        const QStringList red = log.lines.filter(QStringLiteral("vermelho: "));
        // The ASSERTs protect the first() calls that follow, which are not allowed on an empty
        // list. A failing one leaves the test function, so the remaining cases are then not tried.
        ASSERT_EQ(red.size(), 1) << log.all().toStdString();
        EXPECT_TRUE(red.first().startsWith(QString::fromUtf8(c.redLineStart))) << red.first().toStdString();
        const QStringList rows = logRowsText();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows.first().startsWith(QString::fromUtf8(c.identificador) + QStringLiteral("|105|"))) << rows.first().toStdString();
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT resolve_integracao FROM norva_mat.integracao_log")), 1);
    }
}

// Feeds damaged replies straight to the success and failure rules of the query and revert calls,
// without sending anything, and compares their verdict with the top-level status word.
TEST_F(TripOperationTest, FuzzedReleaseAnswersAreDoneRevertedPendingOrFailed)
{
    MonitoringSession& monitoring = start(MonitoringLayout::PathFind, 1);
    TripQueries queries(session(), 7, 105);
    const MonitoringCall query = pathfind::consultarLiberacaoViagem(monitoring, queries, QStringLiteral("RT-7105"), QStringLiteral("105"));
    const MonitoringCall revert = pathfind::reverterLiberacaoViagem(monitoring, queries, QStringLiteral("RT-7105"), QStringLiteral("105"));
    // The fixed seed is meant to give the same mutations on each run, so a failure can be
    // reproduced.
    testsupport::Mutator mutator(4707);
    // Both seeds carry a second status inside a nested value. When a mutation spoils the outer key
    // but leaves the inner DONE intact, a rule that searched the whole document would wrongly
    // succeed.
    const QByteArray seeds[] = {R"({"status":"DONE","rota":{"status":"DONE"}})", R"({"status":"REVERTED","itens":[{"status":"x"}]})"};
    int replies = 0;
    for (int i = 0; i < 4000; ++i) {
        CallReply reply;
        reply.text = QString::fromUtf8(mutator.mutate(seeds[i % 2]));
        std::optional<nlohmann::ordered_json> document = parseJsonObject(reply.text);
        if (!document)
            continue; // the call fails such a reply before any rule reads it
        ++replies;
        reply.json = std::move(*document);
        const std::optional<QString> word = reply.topLevel(QStringLiteral("status"));
        // Comparing an empty optional with a word gives false, so a reply without a top-level
        // status is expected to fail both rules, with no separate branch for it.
        EXPECT_EQ(query.succeeded(reply), word == QStringLiteral("DONE")) << reply.text.toStdString();
        EXPECT_EQ(revert.succeeded(reply), word == QStringLiteral("REVERTED")) << reply.text.toStdString();
        // Without the word both take the failure path; with another word the query waits and the revert fails.
        EXPECT_EQ(query.onRuleFailed(reply), word ? std::optional<bool>(true) : std::nullopt);
        if (word)
            EXPECT_THROW(revert.onRuleFailed(reply), norva::Abort);
        else
            EXPECT_EQ(revert.onRuleFailed(reply), std::nullopt);
    }
    // Keeps the loop from passing without testing anything: if nearly all 4000 mutations were
    // unparseable, the checks above would hardly have run.
    EXPECT_GT(replies, 100);
    EXPECT_EQ(status(), 0); // rules alone never write the trip's state
}

// Ties the exit code to the outcome: 0 for a completed operation, 1 for a refused or failed one, 2
// for arguments that cannot be understood. The steps share manifest 105, so resolve depends on the
// state 2 that envia left behind.
TEST_F(TripOperationTest, CommandLinePrintsTheLogAndEndsByTheResult)
{
    const QString db = m_database->conninfo();
    const auto monitor = [&](const QStringList& arguments) { return testsupport::runRouting(db, QStringList{QStringLiteral("monitor")} + arguments); };
    const QStringList manifest = {QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--romaneio"), QStringLiteral("105")};

    testsupport::ProgramRun refused = monitor(manifest + QStringList{QStringLiteral("cancela")});
    EXPECT_EQ(refused.status, 1);
    // A refusal is part of the log and goes to the normal output, unlike the unanswered question
    // of a cancellation, which goes to the error output.
    EXPECT_EQ(refused.lines, QStringList{QStringLiteral("vermelho: Atenção viagem não liberada!")});

    server.answerPath("/api/routes/loading-confirmation", 200, "{}");
    server.answerPath("/api/routes/RT-7105/release", 202, "{}");
    testsupport::ProgramRun sent = monitor(manifest + QStringList{QStringLiteral("envia")});
    EXPECT_EQ(sent.status, 0);
    // The same five lines the walk test lists for Envia. value(2) picks the third and returns an
    // empty string if the list is shorter, so a failed count does not lead to a crash.
    EXPECT_EQ(sent.lines.size(), 5);
    EXPECT_EQ(sent.lines.value(2), QStringLiteral("verde: Carregamento de Pedidos confirmado"));
    // The bearer token is used for the calls but must not show up in what the program prints.
    EXPECT_FALSE(sent.output.contains(QStringLiteral("tk-valido")));
    EXPECT_EQ(status(), 2);

    // The error page has line breaks, which the log turns into spaces: "<html>", "fora do ar" and
    // "</html>" end up in one line. That is why the last output line can be compared with the
    // whole message.
    server.answerPath("/api/routes/RT-7105/release-status", 500, "<html>\nfora do ar\n</html>", "text/html");
    testsupport::ProgramRun failed = monitor(manifest + QStringList{QStringLiteral("resolve")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.lines.last(), QStringLiteral("vermelho: Atenção! Falha na Liberação da Viagem - <html> fora do ar </html>, verique no console de integração"));

    // The four wrong forms are no operation at all, an unknown operation, a missing manifest
    // number and a manifest number that is not numeric.
    for (const QStringList& wrong : {manifest, manifest + QStringList{QStringLiteral("liberar")},
                                     QStringList{QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("resolve")},
                                     QStringList{QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--romaneio"),
                                                 QStringLiteral("x"), QStringLiteral("resolve")}})
        EXPECT_EQ(monitor(wrong).status, 2) << wrong.join(u' ').toStdString();
}

} // namespace

namespace {

using namespace monitoring;

// Manifest 101 of company 3 carries driver 1 and helper 2; vehicle 1 is a truck (wheel type 01).
TEST_F(TripOperationTest, ManifestRowsCarryTheCrewAndTheMappedWheelType)
{
    // Uses the queries without a console, so the values are checked as they leave the database
    // layer.
    TripQueries queries(session(), 3, 101);
    const QList<ManifestOrder> orders = queries.Q_Romaneio();
    ASSERT_FALSE(orders.isEmpty());
    EXPECT_EQ(orders.first().codigoMotorista, 1);
    EXPECT_EQ(orders.first().nomeMotorista, QStringLiteral("PAULO ROBERTO DA SILVA"));
    EXPECT_EQ(orders.first().cpfCnpjMotorista, QStringLiteral("11122233344"));
    // The mapped code, not the stored one: wheel type 01 comes out as "3".
    EXPECT_EQ(orders.first().tipoRodado, QStringLiteral("3"));
    const ManifestCrew crew = queries.Q_BuscaAjudanteRomaneio();
    EXPECT_TRUE(crew.possuiEntregador);
    EXPECT_EQ(crew.ajudante1.nome, QStringLiteral("MARCOS ANTÔNIO PEREIRA"));
    EXPECT_EQ(crew.ajudante1.cpfCnpj, QStringLiteral("22233344455"));
    // With a single helper on the manifest, the second place stays empty and does not repeat the
    // first.
    EXPECT_TRUE(crew.ajudante2.nome.isEmpty());
    // Manifest 102 is the counterpart: the flag must be false there, so it cannot simply be set
    // for each manifest.
    EXPECT_FALSE(TripQueries(session(), 3, 102).Q_BuscaAjudanteRomaneio().possuiEntregador);
}

} // namespace
