/*
 * Drives monitoring calls from the request they build to the traces they leave. The URL, rule,
 * excerpt and id reader tests work in memory; the others send calls to a test server and compare
 * the request received, the lines shown, the log rows and the ids stored. A call is made bare when
 * its outcome or exception is checked, and inside runOperation or a console run when the handling
 * of a failure matters. The case loops first clear what the previous case left, because the checks
 * count rows and index lines.
 */
#include "MonitoringTest.h"
#include "core/Error.h"
#include "db/DatabaseError.h"
#include "support/Mutations.h"
#include "monitoring/IntegrationIds.h"
#include "monitoring/JsonFields.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace monitoring;
using testsupport::MonitoringTest;

TEST(MonitoringCallUrl, EveryOutsideValueStaysOneSegmentOrValue)
{
    MonitoringCall call;
    // The name :id_viagem is also the start of :id_viagem_monitoramento, so it must not be
    // replaced inside the longer one, which would leave "_monitoramento" behind the wrong value.
    // The template uses :id_viagem twice, and both are filled; its outer blanks are dropped. In
    // the value "/" becomes %2F, "?" %3F and "#" %23, so it remains one path segment.
    call.placeholders = {{QStringLiteral(":id_viagem"), QStringLiteral("7/../8?x#y")},
                         {QStringLiteral(":id_viagem_monitoramento"), QStringLiteral("V 1")}};
    EXPECT_EQ(callUrl(QStringLiteral(" http://h/v/:id_viagem/e/:id_viagem_monitoramento/:id_viagem "), call),
              QStringLiteral("http://h/v/7%2F..%2F8%3Fx%23y/e/V%201/7%2F..%2F8%3Fx%23y"));

    MonitoringCall search;
    search.appendedKey = QStringLiteral("ABC 1234/&");
    EXPECT_EQ(callUrl(QStringLiteral("http://h/veiculo/"), search), QStringLiteral("http://h/veiculo/ABC%201234%2F%26"));

    MonitoringCall routes;
    // Pairs are joined by "&" in the order given, and the values are encoded before that: "a&b=c"
    // becomes a%26b%3Dc and cannot add a parameter of its own.
    routes.appendedQuery = {{QStringLiteral("pDataInicial"), QStringLiteral("2026-12-15T10:00:00.000Z")},
                            {QStringLiteral("pDataFinal"), QStringLiteral("a&b=c")}};
    EXPECT_EQ(callUrl(QStringLiteral("http://h/rota?"), routes),
              QStringLiteral("http://h/rota?pDataInicial=2026-12-15T10%3A00%3A00.000Z&pDataFinal=a%26b%3Dc"));
}

TEST(MonitoringCallRules, RavexSuccessIsTheReplysOwnMember)
{
    struct Case {
        const char* reply;
        int status;
        bool succeeded;
    };
    // The rule needs status 200 and a success member at the top level, either true or the text
    // "true"; "True", 1 and status 201 fail. The member's name is matched trimmed and in any case.
    // A success inside data counts neither way, so the depth-first field search cannot serve here:
    // in {"data":[{"success":true}],"success":false} it would meet the nested true first.
    const Case cases[] = {
        {R"({"data":[],"success":true})", 200, true},
        {R"({"data":[{"id":1}],"success":"true"})", 200, true},
        {R"({"data":{"success":false},"success":true})", 200, true},
        {R"({" Success ":true,"data":""})", 200, true},
        {R"({"data":[{"success":true}],"success":false})", 200, false},
        {R"({"data":{"success":true}})", 200, false},
        {R"({"success":"True"})", 200, false},
        {R"({"success":1})", 200, false},
        {R"({"success":true})", 201, false},
    };
    const auto rule = success::ravex();
    for (const Case& c : cases) {
        CallReply reply;
        reply.status = c.status;
        reply.text = QString::fromUtf8(c.reply);
        // The optional is dereferenced unchecked, which holds because each reply in the table is a
        // JSON object; an array or broken text added there would break this.
        reply.json = *parseJsonObject(reply.text);
        EXPECT_EQ(rule(reply), c.succeeded) << c.reply;
    }
}

class MonitoringCallTest : public MonitoringTest {
protected:
    // The token is cached before the session starts, so that Autenticacao has one to use, and
    // later requests carry it as "Bearer tk-valido". EXPECT_TRUE reports a failed authentication
    // but does not stop the caller, which still gets the session.
    MonitoringSession& authenticated(MonitoringLayout layout, qint64 api)
    {
        cacheToken(api, QStringLiteral("tk-valido"), 1);
        MonitoringSession& monitoring = start(layout, api);
        EXPECT_TRUE(monitoring.Autenticacao(api, QStringLiteral("Authenticate")));
        return monitoring;
    }

    // The release request as a service Part describes it.
    static MonitoringCall release(const QString& route, bool* written = nullptr)
    {
        // Tests take this call and change only what they are about. It sets no method, body or id
        // write, so the request goes out as a POST with body {} and idStored stays empty.
        MonitoringCall call;
        call.resource = QStringLiteral("liberarViagem");
        call.progressText = QStringLiteral("Enviando Liberação de Viagem");
        call.placeholders = {{QStringLiteral(":idRoute"), route}};
        call.requestInLog = RequestInLog::Url;
        call.succeeded = success::statusIs(202);
        // The pointer is copied into the lambda and used when the call runs, so the bool must
        // outlive the call. It is null for tests that do not ask whether onSuccess ran.
        call.onSuccess = [written](const CallReply&) {
            if (written)
                *written = true;
        };
        call.successText = QStringLiteral("Liberação de Viagem enviada");
        call.successColour = LogColour::Highlight;
        call.situation = QStringLiteral("Liberação de Viagem Concluído");
        call.key = QStringLiteral("101");
        call.failurePrefix = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
        call.failureSuffix = QStringLiteral(", verique no console de integração");
        // A failed call is logged and reported under this text, a successful one under situation;
        // the row adds " INCLUSÃO" to either.
        call.pendingIdentifier = QStringLiteral("Liberação de Viagem Pendente");
        return call;
    }
};

TEST_F(MonitoringCallTest, SuccessWritesItsIdsLineAndLogRow)
{
    MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
    server.answer(202, R"({"status":"PENDING"})");
    bool written = false;
    const CallOutcome outcome = monitoring.call(release(QStringLiteral("R 1/2?x"), &written));
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.status, 202);
    EXPECT_EQ(outcome.resource, QStringLiteral("liberarViagem"));
    EXPECT_EQ(outcome.reply, QStringLiteral("{\"status\":\"PENDING\"}"));
    EXPECT_TRUE(outcome.request.endsWith(QStringLiteral("/api/routes/R%201%2F2%3Fx/release")));
    EXPECT_TRUE(outcome.idStored.isEmpty());

    EXPECT_TRUE(written);
    const auto request = server.received().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/routes/R%201%2F2%3Fx/release");
    EXPECT_EQ(request.authorization, "Bearer tk-valido");
    EXPECT_EQ(request.contentType, "application/json");
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("preto: Enviando Liberação de Viagem"),
                                      QStringLiteral("destaque: Liberação de Viagem enviada")}));
    // The session's failure record takes the status of a successful call too, so a status in it
    // does not mean that something failed.
    EXPECT_EQ(monitoring.failure().status, 202);
    // Both texts go through one arg call, so the %20 and %2F in the URL are not taken for place
    // markers. The success row holds the plain URL, whereas a failed call's row puts "Apenas url:
    // " before it.
    EXPECT_EQ(logText(), QStringLiteral("%1|Liberação de Viagem Concluído INCLUSÃO|101|Integração Concluida|%2|{\"status\":\"PENDING\"}|{\"status\":\"PENDING\"}")
                             .arg(scalarText(QStringLiteral("SELECT timestamp_log FROM norva_mat.integracao_log")),
                                  server.url(QStringLiteral("/api/routes/R%201%2F2%3Fx/release"))));
}

// The first values after the name are what the server answers, the rest what must come out of it.
// A 500 is logged as pending on the server's side. A wrong success status, or a reply that is no
// JSON object even with the expected 202, is logged as "ERRO DESCONHECIDO".
struct FailedCallCase {
    const char* name;
    int status;
    const char* reply;
    const char* contentType;
    int vStatusCode;
    const char* replyText; // in the red line and the log row
    const char* situacao;
};

TEST_F(MonitoringCallTest, FailureSetsTheFieldsAbortsAndTheHandlerLogsOnce)
{
    const FailedCallCase cases[] = {
        {"answered 200 instead of 202", 200, R"({"status":"DONE"})", "application/json", 200, R"({"status":"DONE"})", "ERRO DESCONHECIDO"},
        {"server error page", 500, "<h1>erro</h1>", "text/html", 500, "<h1>erro</h1>", "Integração Pendente (Servidor)"},
        {"json array", 202, "[1]", "application/json", 202, "[1]", "ERRO DESCONHECIDO"},
    };
    for (const FailedCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        log.lines.clear();
        server.answer(c.status, c.reply, c.contentType);
        bool written = false;
        // runOperation catches the abort a failed call throws, so the checks after it still run;
        // ADD_FAILURE is reached only if the call returns. The single row found below shows that
        // call and handler do not both log the failure.
        monitoring.runOperation(QStringLiteral("Resolve"), [&] {
            monitoring.call(release(QStringLiteral("R1"), &written));
            ADD_FAILURE() << "no abort";
        });

        EXPECT_FALSE(written);
        const CallOutcome& failure = monitoring.failure();
        const QString url = server.url(QStringLiteral("/api/routes/R1/release"));
        EXPECT_EQ(monitoring.actionLabel(), QStringLiteral("Resolve"));
        EXPECT_EQ(failure.status, c.vStatusCode);
        EXPECT_EQ(failure.resource, QStringLiteral("liberarViagem"));
        EXPECT_EQ(failure.request, QStringLiteral("Apenas url: ") + url);
        EXPECT_EQ(failure.situation, QStringLiteral("Liberação de Viagem Pendente"));
        EXPECT_EQ(log.lines.value(1), QStringLiteral("vermelho: Atenção! Falha na Liberação da Viagem - %1, verique no console de integração")
                                          .arg(QString::fromUtf8(c.replyText)));
        EXPECT_EQ(log.lines.size(), 2);
        EXPECT_EQ(logRows(), 1);
        EXPECT_TRUE(logText().endsWith(QStringLiteral("|Liberação de Viagem Pendente INCLUSÃO|101|%1|Apenas url: %2|%3|%3")
                                           .arg(QString::fromUtf8(c.situacao), url, QString::fromUtf8(c.replyText))))
            << logText().toStdString();
        EXPECT_FALSE(logText().contains(QStringLiteral("tk-valido")));
    }
}

TEST(MonitoringLogExcerpt, QuotesTheStartOfALongTextWithoutSplittingACharacter)
{
    // The limit is 200 UTF-16 units and the ellipsis comes on top of it: 200 letters return
    // unchanged, 201 return as 200 letters plus the ellipsis.
    EXPECT_EQ(excerpt(QStringLiteral("curto")), QStringLiteral("curto"));
    EXPECT_EQ(excerpt(QString(200, QLatin1Char('a'))), QString(200, QLatin1Char('a')));
    EXPECT_EQ(excerpt(QString(201, QLatin1Char('a'))), QString(200, QLatin1Char('a')) + QChar(0x2026));
    // An emoji (two UTF-16 units) across the cut is left out whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x9A");
    // The emoji takes positions 199 and 200, counted from zero. Cutting after 200 units would keep
    // half of it, so the cut moves back to 199.
    EXPECT_EQ(excerpt(QString(199, QLatin1Char('a')) + emoji + QStringLiteral("b")), QString(199, QLatin1Char('a')) + QChar(0x2026));
}

// A peer's megabyte of reply is quoted by its start in the line; the call log keeps the reply.
TEST_F(MonitoringCallTest, ALongReplyIsQuotedByItsStart)
{
    MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
    // The reply is plain ASCII, so its bytes, characters and UTF-16 units have the same count;
    // substr(0, 200) and the LENGTH comparison below rely on that.
    const std::string reply = R"({"status":"DONE","detalhe":")" + std::string(1 << 20, 'x') + R"("})";
    server.answer(200, reply);
    log.lines.clear();
    monitoring.runOperation(QStringLiteral("Resolve"), [&] { monitoring.call(release(QStringLiteral("R1"))); });
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[1], QStringLiteral("vermelho: Atenção! Falha na Liberação da Viagem - %1%2, verique no console de integração")
                                .arg(QString::fromStdString(reply.substr(0, 200)), QChar(0x2026)));
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT LENGTH(json_retorno) FROM norva_mat.integracao_log")), double(reply.size()));
}

// A refusal whose reply the operation shows whole is still one short line.
TEST_F(MonitoringCallTest, EveryLineQuotingAReplyStaysShort)
{
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    server.answer(404, R"({"success":false})");
    const std::string reply = R"({"success":false,"message":")" + std::string(1 << 20, 'm') + R"("})";
    // The 404 set above serves paths without an answer of their own, such as the trip lookup.
    // Creating the trip gets this 200, which is refused because its success is false.
    server.answerPath("/api/viagem-faturada", 200, reply);
    MonitoringConsole console(session(), log);
    console.open({4, 141, {}, 0});
    log.lines.clear();
    EXPECT_FALSE(console.run(TripAction::Envia).completed);
    ASSERT_FALSE(log.lines.isEmpty());
    // Allows for the colour prefix, kLineCharacters of text and one unit for the ellipsis. The
    // "mmm" check below shows that the reply was really quoted and not just left out.
    for (const QString& line : std::as_const(log.lines))
        EXPECT_LE(line.size(), QStringLiteral("vermelho: ").size() + kLineCharacters + 1) << line.left(80).toStdString();
    EXPECT_TRUE(log.all().contains(QStringLiteral("vermelho: {\"success\":false,\"message\":\"mmm"))) << log.all().left(400).toStdString();
    EXPECT_GE(scalarNumber(QStringLiteral("SELECT MAX(LENGTH(json_retorno)) FROM norva_mat.integracao_log")), double(reply.size()));
}

TEST_F(MonitoringCallTest, RuleFailureHandledByTheCallIsNoFailure)
{
    MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
    server.answer(200, R"({"status":"done"})");
    MonitoringCall query = release(QStringLiteral("R1"));
    // The comparison is exact, so "done" fails the rule despite status 200 and the call turns to
    // onRuleFailed.
    query.succeeded = success::topLevelIs(QStringLiteral("status"), QStringLiteral("DONE"));
    // The hook decides what a failed rule means: true completes the call without a log row, and
    // nullopt leaves it to the usual failure path, which throws Abort. The second reply has
    // "estado" instead of "status" and so takes that path.
    query.onRuleFailed = [&](const CallReply& reply) -> std::optional<bool> {
        if (!reply.topLevel(QStringLiteral("status")))
            return std::nullopt;
        monitoring.exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), LogColour::Highlight);
        return true;
    };
    EXPECT_TRUE(monitoring.call(query).completed);
    EXPECT_EQ(log.lines.last(), QStringLiteral("destaque: Processo de Liberação Viagem pendente no Pathfind"));
    EXPECT_EQ(logRows(), 0);

    server.answer(200, R"({"estado":"DONE"})");
    EXPECT_THROW(monitoring.call(query), norva::Abort);
}

TEST_F(MonitoringCallTest, UnusableResourceIsRefusedBeforeAnyRequest)
{
    MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
    const size_t asked = server.received().size();
    MonitoringCall unknown = release(QStringLiteral("R1"));
    unknown.resource = QStringLiteral("naoCadastrado");
    monitoring.runOperation(QStringLiteral("Envia"), [&] { monitoring.call(unknown); });
    // A resource that is not registered has no HTTP status to report, so 999 stands in the field,
    // and the situation is the authentication one rather than the call's pendingIdentifier.
    EXPECT_EQ(monitoring.failure().status, 999);
    EXPECT_EQ(monitoring.failure().resource, QStringLiteral("naoCadastrado"));
    EXPECT_EQ(monitoring.failure().situation, QStringLiteral("Autenticação Pendente"));
    EXPECT_EQ(log.lines.last(), QStringLiteral("vermelho: Atenção, recurso login não parametrizado no Console de Integração"));
    EXPECT_EQ(logRows(), 0); // no resource to log it under

    // The session is already authenticated, yet removing the password stops the call, so the
    // stored credentials are read again for it. The resource exists this time, and the refusal
    // gets its log row. The request count at the end covers both refusals.
    exec(QStringLiteral("UPDATE norva_mat.integracao_api SET senha = NULL WHERE id_integracao_api = 1"));
    monitoring.runOperation(QStringLiteral("Envia"), [&] { monitoring.call(release(QStringLiteral("R1"))); });
    EXPECT_TRUE(logText().contains(QStringLiteral("|Autenticação Pendente INCLUSÃO|101|Integração Pendente (Cliente)|")))
        << logText().toStdString();
    EXPECT_EQ(server.received().size(), asked);
}

// The log row's id is drawn with the resource lookup: a call log that cannot be written stops the call
// before its request leaves, and nothing is stored.
TEST_F(MonitoringCallTest, MissingCallLogSequenceStopsTheCallBeforeItsRequest)
{
    MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
    const size_t asked = server.received().size();
    // Schema changes need the owner's connection.
    testsupport::runSql(m_database->name(), QStringLiteral("ALTER SEQUENCE norva_mat.sq_integracao_log RENAME TO sq_integracao_log_fora"));
    bool written = false;
    // In the other tests runOperation swallows a failure once it is logged. Here its own row needs
    // a number from the same renamed sequence, so the error reaches the caller, after its red line
    // has been shown.
    try {
        // The handler's own failure row cannot be written either: the failure ends the operation.
        monitoring.runOperation(QStringLiteral("Envia"), [&] { monitoring.call(release(QStringLiteral("R1"), &written)); });
        ADD_FAILURE() << "the missing sequence should end the operation";
    } catch (const norva::Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Sequence norva_mat.sq_integracao_log não existe!"));
    }
    EXPECT_EQ(log.lines.last(), QStringLiteral("vermelho: Sequence norva_mat.sq_integracao_log não existe!"));
    EXPECT_EQ(server.received().size(), asked);
    EXPECT_FALSE(written);
    EXPECT_EQ(logRows(), 0);
}

// The record's new id and the call's log row go together, but the id stays when only the row fails,
// as it would had it been written first; an id that cannot be written leaves nothing and shows no success.
TEST_F(MonitoringCallTest, IdAndLogRowAreWrittenTogetherAndTheIdSurvivesAFailedRow)
{
    // The success line follows the id and not the log row: in the second case the id is kept and
    // the line shown although the call throws, while in the third neither appears.
    struct Case {
        const char* name;
        const char* idStatement;
        bool logFails;
        bool idWritten;
        bool successShown;
        int logRows;
    };
    const char* const store = "UPDATE norva_fin.cliente SET id_integracao_ravex = :id WHERE codigo_cliente = :chave";
    // The last statement divides by zero in its WHERE clause, so PostgreSQL raises an error
    // instead of quietly updating no row.
    const Case cases[] = {
        {"both written", store, false, true, true, 1},
        {"log row fails", store, true, true, true, 0},
        {"id fails", "UPDATE norva_fin.cliente SET id_integracao_ravex = :id WHERE codigo_cliente = :chave AND 1 / 0 = 1", false, false,
         false, 0},
    };
    const qint64 customer = qint64(scalarNumber(QStringLiteral("SELECT min(codigo_cliente) FROM norva_fin.cliente")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        // Emptied for all customers, so that MAX below can find only an id this case wrote.
        exec(QStringLiteral("UPDATE norva_fin.cliente SET id_integracao_ravex = NULL"));
        if (c.logFails)
            testsupport::runSql(m_database->name(), QStringLiteral(
                "CREATE FUNCTION norva_mat.recusa_log() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'log recusado'; END $$;"
                "CREATE TRIGGER recusa_log BEFORE INSERT ON norva_mat.integracao_log FOR EACH ROW EXECUTE FUNCTION norva_mat.recusa_log();"));
        log.lines.clear();
        server.answer(202, R"({"data":"rvx-77"})");
        MonitoringCall call = release(QStringLiteral("R1"));
        call.writesId = MonitoringCall::IdWrite{QString::fromLatin1(c.idStatement), QStringLiteral("data"), customer};
        if (c.logFails || !c.idWritten)
            EXPECT_THROW(monitoring.call(call), db::DatabaseError);
        else
            EXPECT_EQ(monitoring.call(call).idStored, QStringLiteral("rvx-77"));
        EXPECT_EQ(scalarText(QStringLiteral("SELECT COALESCE(MAX(id_integracao_ravex), '') FROM norva_fin.cliente")),
                  QLatin1String(c.idWritten ? "rvx-77" : ""));
        EXPECT_EQ(log.lines.contains(QStringLiteral("destaque: Liberação de Viagem enviada")), c.successShown);
        // The trigger would refuse the log rows of later cases too, so it goes before the loop
        // continues.
        if (c.logFails)
            testsupport::runSql(m_database->name(), QStringLiteral("DROP TRIGGER recusa_log ON norva_mat.integracao_log; DROP FUNCTION norva_mat.recusa_log();"));
        EXPECT_EQ(logRows(), c.logRows);
        // The cases share the session, so a failed write must not leave its transaction open for
        // the next one.
        EXPECT_FALSE(session().inTransaction());
    }
}

TEST_F(MonitoringCallTest, OtherFailuresAreShownInBlackAndLogged)
{
    MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
    // The resource is looked up first so that the handler has one to log the failure under; its id
    // 102 ends up in the row. The error comes from no call, so the row has no call text before
    // INCLUSÃO and an empty request field, and the message stands where a reply would.
    monitoring.runOperation(QStringLiteral("Envia"), [&] {
        monitoring.lookUpResource(QStringLiteral("confirmarCarregamento"));
        throw norva::Error(QStringLiteral("Falha ao ler o romaneio"));
    });
    EXPECT_EQ(log.lines.last(), QStringLiteral("vermelho: Falha ao ler o romaneio"));
    EXPECT_TRUE(logText().contains(QStringLiteral("|INCLUSÃO|101|ERRO DESCONHECIDO||Falha ao ler o romaneio|"))) << logText().toStdString();
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT id_integracao_recurso FROM norva_mat.integracao_log")), 102);
}

TEST_F(MonitoringCallTest, TrafegusCallsCarryTheApplicationCodeAndBasicCredentials)
{
    MonitoringSession& monitoring = start(MonitoringLayout::Trafegus, 2);
    ASSERT_TRUE(monitoring.Autenticacao(2, QStringLiteral("Authenticate")));
    server.answer(200, R"({"veiculo":[{"codigo":"55"}]})");
    MonitoringCall search;
    search.resource = QStringLiteral("BuscarVeiculo");
    search.method = "GET";
    search.appendedKey = QStringLiteral("ABC-1234");
    // The code lies inside the veiculo list, so the rule and field() both have to look below the
    // top level, unlike topLevel().
    search.succeeded = success::fieldNotEmpty(QStringLiteral("codigo"));
    search.kind = OperationKind::Consulta;
    QString code;
    search.onSuccess = [&](const CallReply& reply) { code = reply.field(QStringLiteral("codigo")); };
    ASSERT_TRUE(monitoring.call(search).completed);
    EXPECT_EQ(code, QStringLiteral("55"));
    const auto request = server.received().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/ws_rest/public/api/veiculo/ABC-1234");
    EXPECT_EQ(request.application, "123");
    EXPECT_EQ(request.authorization, "Basic " + QByteArray("bomcorte.trafegus:trafegus-demo").toBase64().toStdString());
    // The empty object goes with the GET too; the test server does not read bodies of GETs.
    EXPECT_EQ(request.contentType, "application/json");
}

// A string is kept as text, so "0001" keeps its zeros, but it must not be "0", hold blanks or
// control characters, or pass 50 characters; the longest one in the table has 51. A number must be
// a positive integer: 1000000 passes, while 1000000.0 is refused because JSON parsing makes it a
// floating value.
struct IdCase {
    const char* data; // the reply's "data", as JSON
    // Serves as a yes-or-no mark: the tests only ask whether it is null and take the expected text
    // from keptId.
    const char* stored; // nullptr: the call fails and nothing is stored
};

// The id as it should be kept: a string's text, an integer's digits.
QString keptId(const char* data)
{
    // The parser holds 18446744073709551615 as an unsigned 64-bit integer, so dump gives back its
    // digits unrounded.
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(data);
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Ravex answers a success with the new id in "data"; only an id is kept.
const IdCase kIdCases[] = {
    {R"("rvx-77")", "rvx-77"},
    {"1000000", "1000000"},
    {"18446744073709551615", "18446744073709551615"},
    {R"("S\u00e3o-1")", "S\u00e3o-1"}, // kept as sent, not as its ASCII reading
    {R"("0001")", "0001"},
    {"0", nullptr},
    {R"("0")", nullptr},
    {"-7", nullptr},
    {"true", nullptr},
    {"1e+300", nullptr},
    {"1000000.0", nullptr},
    {"2.5", nullptr},
    {R"("   ")", nullptr},
    {R"(" 77")", nullptr},
    {R"("77\r\nSet-Cookie: x")", nullptr},
    {R"("77\u0000")", nullptr},
    {R"("7\t7")", nullptr},
    {R"("7\u00a07")", nullptr},
    {R"("123456789012345678901234567890123456789012345678901")", nullptr},
};

TEST_F(MonitoringCallTest, OnlyAnIdIsStoredAndAnythingElseFailsTheCall)
{
    const qint64 customer = qint64(scalarNumber(QStringLiteral("SELECT min(codigo_cliente) FROM norva_fin.cliente")));
    for (const IdCase& c : kIdCases) {
        SCOPED_TRACE(c.data);
        MonitoringSession& monitoring = authenticated(MonitoringLayout::PathFind, 1);
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        exec(QStringLiteral("UPDATE norva_fin.cliente SET id_integracao_ravex = NULL"));
        log.lines.clear();
        // The data is pasted in as raw JSON, so the table itself chooses between string, number
        // and flag. Status 202 satisfies the call's success rule, which means the failures below
        // come from the id alone.
        server.answer(202, std::string(R"({"success":true,"data":)") + c.data + "}");
        MonitoringCall call = release(QStringLiteral("R1"));
        call.writesId = MonitoringCall::IdWrite{QStringLiteral("UPDATE norva_fin.cliente SET id_integracao_ravex = :id WHERE codigo_cliente = :chave"),
                                                QStringLiteral("data"), customer};
        const bool done = monitoring.runOperation(QStringLiteral("Envia Pedido"), [&] { monitoring.call(call); });
        const QString stored = scalarText(QStringLiteral("SELECT COALESCE(MAX(id_integracao_ravex), '-') FROM norva_fin.cliente"));
        EXPECT_EQ(done, c.stored != nullptr);
        EXPECT_EQ(stored, c.stored ? keptId(c.data) : QStringLiteral("-"))
            << log.all().toStdString();
        ASSERT_EQ(logRows(), 1);
        if (c.stored)
            continue;
        // Its own message in the call's failure line and in the call's failure row.
        const QString message = QStringLiteral("A resposta traz em \"data\" um id inválido: ");
        EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("vermelho: Atenção! Falha na Liberação da Viagem - ") + message))
            << log.lines.last().toStdString();
        // Two of the refused ids hold a line break or a zero character. The message quotes the
        // reply, and neither character may reach a shown line, where a break could pass for a new
        // entry.
        EXPECT_FALSE(log.all().contains(QLatin1Char('\r')) || log.all().contains(QChar(0)));
        EXPECT_TRUE(logText().contains(QStringLiteral("|Liberação de Viagem Pendente INCLUSÃO|101|ERRO DESCONHECIDO|")))
            << logText().toStdString();
        EXPECT_TRUE(logText().contains(message)) << logText().toStdString();
        EXPECT_TRUE(session().inTransaction() == false);
    }
}

// The invoiced trip as Ravex answers it: a trip whose id is no id is not kept, and nothing is built on it.
TEST_F(MonitoringCallTest, AnInvoicedTripWithoutAnIdBuildsNoDeliveryAddress)
{
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    const char* const stored = "SELECT COALESCE(id_viagem_monitoramento, '-') FROM norva_ven.romaneio WHERE sequencial_romaneio = 141";
    for (const IdCase& c : kIdCases) {
        SCOPED_TRACE(c.data);
        exec(QStringLiteral("UPDATE norva_ven.romaneio SET id_viagem_monitoramento = NULL WHERE sequencial_romaneio = 141"));
        server.answer(404, R"({"success":false,"message":"não encontrado"})");
        server.answerPath("/api/viagem-faturada", 200, std::string(R"({"success":true,"data":)") + c.data + "}");
        // The server's list grows over the whole loop; the old size separates this case's requests
        // from earlier ones.
        const size_t before = server.received().size();
        MonitoringConsole console(session(), log);
        console.open({4, 141, {}, 0});
        log.lines.clear();
        EXPECT_FALSE(console.run(TripAction::Envia).completed); // the delivery of a valid trip is refused by the 404
        QStringList after;
        const auto received = server.received();
        for (size_t i = before; i < received.size(); ++i)
            after.append(QString::fromStdString(received[i].method + " " + received[i].target));
        // Without an id the run ends after two requests, the lookup and the creation, since the
        // delivery path needs the id as a segment.
        if (!c.stored) {
            EXPECT_EQ(scalarText(QString::fromLatin1(stored)), QStringLiteral("-"));
            EXPECT_EQ(after, (QStringList{QStringLiteral("GET /api/viagem-faturada/identificador/141"), QStringLiteral("POST /api/viagem-faturada")}));
            EXPECT_TRUE(log.all().contains(QStringLiteral("vermelho: Atenção! Falha no Envio de Viagem Faturada - A resposta traz em \"data\"")))
                << log.all().toStdString();
            continue;
        }
        const QString id = keptId(c.data);
        EXPECT_EQ(scalarText(QString::fromLatin1(stored)), id);
        // The id is stored plain but encoded in the path: "São-1" is requested as S%C3%A3o-1.
        EXPECT_TRUE(after.contains(QStringLiteral("POST /api/viagem-faturada/%1/entrega").arg(QString::fromLatin1(QUrl::toPercentEncoding(id)))))
            << after.join(QLatin1Char('\n')).toStdString();
    }
}

// An id outside ASCII is stored and used as sent: the order's items go under the order's own id.
TEST_F(MonitoringCallTest, AnIdOutsideAsciiIsStoredAndUsedAsSent)
{
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    for (const char* path : {"/api/grupo-referencia", "/api/ponto-referencia", "/api/produto"})
        server.answerPath(path, 200, R"({"success":true,"data":"RVX-1"})");
    server.answerPath("/api/pedido", 200, "{\"success\":true,\"data\":\"PED-S\u00e3o\"}");
    // The path is registered in plain characters, while the received target below has ã as its
    // UTF-8 bytes C3 A3. An id reduced to its ASCII reading, PED-S?o, would send the items to
    // another path.
    server.answerPath("/api/pedido/PED-S\u00e3o/itens", 200, R"({"success":true,"data":"ITM-1"})");
    MonitoringConsole console(session(), log);
    console.open({4, 0, {}, 90030});
    ASSERT_TRUE(console.run(TripAction::EnviaPedido).completed) << log.all().toStdString();
    EXPECT_EQ(scalarText(QStringLiteral("SELECT id_integracao_ravex FROM norva_ven.pedido WHERE sequencial_pedido = 90030")),
              QString::fromUtf8("PED-S\u00e3o"));
    EXPECT_EQ(server.received().back().target, "/api/pedido/PED-S%C3%A3o/itens");
}

// Seeded mutations of id replies: whatever is stored is an id, and a JSON integer keeps its digits.
TEST(IntegrationIdReader, FuzzedRepliesGiveAnIdOrTheirOwnFailure)
{
    testsupport::Mutator mutator(2608);
    // The first two seeds carry a text id and an integer id in data; the third puts cod_viagem
    // inside a nested list, so it has to be searched for.
    const QByteArray seeds[] = {R"({"success":true,"data":"RVX-000123"})", R"({"success":true,"data":987654321012})",
                                R"({"codigo":{"x":[{"cod_viagem":"77"}]}})"};
    int ids = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray text = mutator.mutate(seeds[i % 3]);
        const std::optional<nlohmann::ordered_json> document = parseJsonObject(QString::fromUtf8(text));
        if (!document)
            continue;
        CallReply reply;
        reply.json = *document;
        for (const char* name : {"data", "cod_viagem"}) {
            try {
                // There are three accepted outcomes: no value, which is skipped; an id, checked
                // below; or InvalidIntegrationId, whose message is checked. Any other exception
                // fails the test.
                const std::optional<QString> id = reply.idIfAny(QString::fromLatin1(name));
                if (!id)
                    continue;
                ++ids;
                EXPECT_FALSE(id->isEmpty());
                EXPECT_LE(id->size(), 50);
                EXPECT_NE(*id, QStringLiteral("0"));
                for (const QChar c : *id)
                    EXPECT_FALSE(c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f) << text.toStdString();
                // The id is the field's own text: a string's characters, or an integer's digits as sent.
                const nlohmann::ordered_json* value = campoJson(reply.json, QString::fromLatin1(name));
                ASSERT_NE(value, nullptr);
                // A string must come back unchanged. For a number the digits must occur in the
                // mutated text itself, which a detour through double could not ensure for large
                // values.
                if (value->is_string())
                    EXPECT_EQ(id->toStdString(), value->get<std::string>());
                else
                    EXPECT_TRUE(text.contains(id->toLatin1()) && id->toLatin1().toULongLong() > 0) << text.toStdString();
            } catch (const InvalidIntegrationId& error) {
                ++refused;
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("A resposta traz em \"%1\" um id inválido: ").arg(QLatin1String(name))));
                // The refused value can be much longer than an id, so the message has to stay
                // bounded whatever it quotes.
                EXPECT_LE(error.message().size(), 300);
            }
        }
    }
    // Without these floors the test would also pass if the mutations left nothing to parse or
    // hardly produced a bad id.
    EXPECT_GT(ids, 1000);
    EXPECT_GT(refused, 20);
}

} // namespace
