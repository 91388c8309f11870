#include "MonitoringTest.h"
#include "RavexService.h"
#include "ServiceLoopTest.h"
#include "support/ProgramRun.h"
#include "monitoring/ReplySecrets.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <random>

namespace {

using namespace monitoring;
using testsupport::MonitoringTest;

class AuthenticationTest : public MonitoringTest {};

// One state of the stored token and its pointer, with the decision it must lead to. The two are
// separate: a token without a pointer has no known age, and a pointer without a token has nothing
// to send, so either gap means asking.
struct ReuseCase {
    const char* name;
    MonitoringLayout layout;
    qint64 api;
    const char* cached;           // nullptr: no token stored
    std::optional<int> minutesAgo; // nullopt: no pointer
    // Whether a token request must go out. The expected token, the request count and the log row
    // count are derived from this one flag.
    bool asks;
};

// Ages of 119 and 121 minutes sit one minute either side of the 120 allowed, which leaves room for
// the time that passes between writing the pointer and reading it.
TEST_F(AuthenticationTest, CachedTokenServesForTwoHoursOfServerTime)
{
    // In the last case age is not the issue, as 5 minutes is well within the two hours: a carriage
    // return and line feed inside a header value would end the header and start another one, so
    // the stored token counts as unusable and is replaced.
    const ReuseCase cases[] = {
        {"PathFind, 119 minutes", MonitoringLayout::PathFind, 1, "guardado", 119, false},
        {"PathFind, 121 minutes", MonitoringLayout::PathFind, 1, "guardado", 121, true},
        {"PathFind, no pointer", MonitoringLayout::PathFind, 1, "guardado", std::nullopt, true},
        {"PathFind, no token", MonitoringLayout::PathFind, 1, nullptr, 5, true},
        {"Ravex, 119 minutes", MonitoringLayout::Ravex, 3, "guardado", 119, false},
        {"Ravex, 121 minutes", MonitoringLayout::Ravex, 3, "guardado", 121, true},
        {"PathFind, a cached token that cannot go in a header", MonitoringLayout::PathFind, 1, "guardado\r\nX-Outro: 1", 5, true},
    };
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        cacheToken(c.api, c.cached ? QString::fromLatin1(c.cached) : QString(), c.minutesAgo);
        // PathFind's token comes in "token" and Ravex's in "access_token"; carrying both lets one
        // reply serve either layout.
        server.answer(200, R"({"token":"novo","access_token":"novo","expires_in":7200})");
        // Requests and log rows add up over the cases, so the counts are taken just before the
        // session starts and only the difference is compared.
        const size_t asked = server.received().size();
        const int rows = logRows();
        MonitoringSession& monitoring = start(c.layout, c.api);

        ASSERT_TRUE(monitoring.Autenticacao(c.api, QStringLiteral("Authenticate"))) << log.all().toStdString();
        const QString expected = QLatin1String(c.asks ? "novo" : "guardado");
        // The same token has to be found in three places: the session, the header it will send and
        // the API's row. A reused token leaves the row as it was, a new one overwrites it.
        EXPECT_EQ(monitoring.accessToken(), expected);
        EXPECT_EQ(monitoring.authorization(), "Bearer " + expected.toLatin1());
        EXPECT_EQ(server.received().size(), asked + (c.asks ? 1 : 0));
        EXPECT_EQ(logRows(), rows + (c.asks ? 1 : 0));
        EXPECT_EQ(scalarText(QStringLiteral("SELECT token FROM norva_mat.integracao_api WHERE id_integracao_api = %1").arg(c.api)), expected);
        // A new token starts its two hours now: the next authentication reuses it.
        if (c.asks) {
            // This comes from another start(), so the token can be known only from the database.
            // The lower-case name also shows that the resource is found whatever its case.
            ASSERT_TRUE(start(c.layout, c.api).Autenticacao(c.api, QStringLiteral("authenticate")));
            EXPECT_EQ(server.received().size(), asked + 1);
        }
        // Neither reusing a token nor obtaining one writes a console line; lines appear only when
        // something goes wrong here.
        EXPECT_TRUE(log.lines.isEmpty()) << log.all().toStdString();
    }
}

// Each service gets the password in the encoding of its own body, JSON for PathFind and a form for
// Ravex, while the log keeps the same body with the password's value emptied.
TEST_F(AuthenticationTest, TokenRequestsCarryTheirCredentialsAndTheLogDoesNot)
{
    db::Query secret(session(), QStringLiteral("UPDATE norva_mat.integracao_api SET senha = :senha WHERE id_integracao_api IN (1, 3)"));
    // The spaces at the two ends do not reach the service, the one inside does. In the form body
    // &, = and + must be escaped, or they would be read as field separators and as a space; é
    // becomes %C3%A9, its two UTF-8 bytes. In the JSON body only the quote needs a backslash.
    secret.bind(QStringLiteral("senha"), QStringLiteral(" a&b=c d+\u00e9\" "));
    secret.execute();
    struct Case {
        MonitoringLayout layout;
        qint64 api;
        const char* reply;
        std::string body;
        const char* contentType;
        // The body as the log row must show it: field names and user still there, the password's
        // value empty.
        const char* loggedRequest;
    };
    const Case cases[] = {
        {MonitoringLayout::PathFind, 1, R"({"token":"tk-pathfind-1"})",
         R"({"operationCode":"VALEVERDE","userCode":"valeverde.pathfind","uuid":"a&b=c d+é\""})", "application/json",
         R"({"operationCode":"VALEVERDE","userCode":"valeverde.pathfind","uuid":""})"},
        {MonitoringLayout::Ravex, 3, R"({"access_token":"tk-ravex-1","token_type":"bearer"})",
         "password=a%26b%3Dc%20d%2B%C3%A9%22&username=serraazul.ravex&grant_type=password", "application/x-www-form-urlencoded",
         "password=&username=serraazul.ravex&grant_type=password"},
    };
    for (const Case& c : cases) {
        // With neither token nor pointer the session has to ask, so the last request received is
        // the token request.
        cacheToken(c.api, QString(), std::nullopt);
        server.answer(200, c.reply);
        ASSERT_TRUE(start(c.layout, c.api).Autenticacao(c.api, QStringLiteral("Authenticate"))) << log.all().toStdString();
        const auto request = server.received().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.contentType, c.contentType);
        // The credentials travel in the body alone; a token request carries no Authorization
        // header.
        EXPECT_TRUE(request.authorization.empty());
    }
    // One row for each of the two token requests and none besides, so the texts looked for below
    // can only come from them.
    ASSERT_EQ(logRows(), 2);
    const QString logged = logText();
    EXPECT_TRUE(logged.contains(QString::fromLatin1(cases[0].loggedRequest))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QString::fromLatin1(cases[1].loggedRequest))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Atualização Token INCLUSÃO|101|Integração Concluida"))) << logged.toStdString();
    // Covers the password as typed, as JSON carries it, and as the form encodes it, and also the
    // tokens, which reach the log's side through the replies.
    for (const char* hidden : {"a&b", "a%26b", "tk-pathfind-1", "tk-ravex-1"})
        EXPECT_FALSE(logged.contains(QString::fromLatin1(hidden))) << hidden;
}

// A reply that yields no usable token, with the traces it must leave behind.
struct FailedTokenCase {
    const char* name;
    int status;
    std::string body;
    std::string contentType;
    // When not zero, longer than the client's timeout, so that the call ends without any HTTP
    // status.
    std::chrono::milliseconds delay;
    // Only the start of the expected line is given; the check does not look at what may follow it.
    const char* line;
    const char* situacao;
};

// Autenticacao must fail in the same way whatever the cause: one line, one log row, an empty
// authorization, and the stored token gone.
TEST_F(AuthenticationTest, FailedTokenRequestIsOneRedLineAndOneLogRowWithoutSecrets)
{
    using std::chrono::milliseconds;
    // An error status quotes the reply with its secrets cut out:
    // {"token":"x-tk","erro":"pathfind-demo"} is shown as {"token":"","erro":""}. A 200 that is
    // not a JSON object is described instead of quoted, so the half token of the truncated reply
    // appears nowhere. A 200 without a usable token is logged as ERRO DESCONHECIDO, since the
    // status alone would have counted as concluded.
    const FailedTokenCase cases[] = {
        {"slow", 200, R"({"token":"tarde"})", "application/json", milliseconds(1500), "vermelho: Erro ao executar Tempo de leitura esgotado (300 ms)", "ERRO DESCONHECIDO"},
        {"server error", 500, R"({"token":"x-tk","erro":"pathfind-demo"})", "application/json", milliseconds(0),
         R"(vermelho: Erro ao executar {"token":"","erro":""})", "Integração Pendente (Servidor)"},
        {"server error page", 503, "<html><body>pathfind-demo fora do ar</body></html>", "text/html", milliseconds(0),
         "vermelho: Erro ao executar <html><body> fora do ar</body></html>", "Integração Pendente (Servidor)"},
        {"wrong password, in plain text", 400, "usuario ou senha invalidos", "text/plain", milliseconds(0),
         "vermelho: Erro ao executar usuario ou senha invalidos", "Integração Pendente (Cliente)"},
        {"refused without a body", 401, "", "text/plain", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 401",
         "Integração Pendente (Cliente)"},
        {"html page", 200, "<html><body>pathfind-demo</body></html>", "text/html", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 200 que não é um objeto JSON", "ERRO DESCONHECIDO"},
        {"truncated", 200, R"({"token":"meio-seg)", "application/json", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 200 que não é um objeto JSON", "ERRO DESCONHECIDO"},
        {"no token", 200, R"({"erro":"senha pathfind-demo recusada","token":""})", "application/json", milliseconds(0),
         R"(vermelho: Erro ao executar {"erro":"senha  recusada","token":""})", "ERRO DESCONHECIDO"},
        {"refused credentials", 401, R"({"message":"Unauthorized"})", "application/json", milliseconds(0),
         R"(vermelho: Erro ao executar {"message":"Unauthorized"})", "Integração Pendente (Cliente)"},
        {"token that cannot go in a header", 200, "{\"token\":\"meio-seg\\r\\nX-Outro: 1\"}", "application/json", milliseconds(0),
         "vermelho: Erro ao executar resposta HTTP 200 com um token que não pode seguir num cabeçalho", "ERRO DESCONHECIDO"},
    };
    for (const FailedTokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // At 121 minutes the token is too old to reuse, so a request goes out. Writing the
        // failure's log row then sets the pointer to the present; if the old token were still
        // stored, it would pass for a fresh one during the next two hours.
        cacheToken(1, QStringLiteral("velho-expirado"), 121);
        // Log rows and lines of the previous case are removed, so that the counts of one below
        // belong to this case.
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        log.lines.clear();
        server.answer(c.status, c.body, c.contentType, c.delay);
        MonitoringSession& monitoring = start(MonitoringLayout::PathFind, 1);
        // 300 ms against the slow case's 1500 ms: the client gives up long before the reply comes.
        // The limit is set on this session's client, hence after start().
        monitoring.client().setTimeout(300);

        EXPECT_FALSE(monitoring.Autenticacao(1, QStringLiteral("Authenticate")));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(QString::fromUtf8(c.line))) << log.lines[0].toStdString();
        const CallOutcome& failure = monitoring.failure();
        EXPECT_TRUE(monitoring.refused());
        // A call that timed out never got an HTTP status and is recorded as 0, which the log turns
        // into ERRO DESCONHECIDO.
        EXPECT_EQ(failure.status, c.delay.count() ? 0 : c.status);
        EXPECT_EQ(failure.resource, QStringLiteral("Authenticate"));
        EXPECT_EQ(failure.situation, QStringLiteral("Validação Token Pendente"));
        EXPECT_FALSE(failure.request.contains(QStringLiteral("pathfind-demo")));
        EXPECT_TRUE(monitoring.authorization().isEmpty());
        ASSERT_EQ(logRows(), 1);
        const QString logged = logText();
        EXPECT_TRUE(logged.contains(QStringLiteral("Validação Token Pendente INCLUSÃO|101|") + QString::fromUtf8(c.situacao)))
            << logged.toStdString();
        // The reply kept with the failure is exactly the line's text after its prefix. Both must
        // be the blanked text, or a secret missing from the line could still be read from
        // failure().
        EXPECT_EQ(failure.reply, log.lines[0].mid(QStringLiteral("vermelho: Erro ao executar ").size()));
        // The list holds the password, the expired token and the tokens found in the replies,
        // including "tarde", which is sent after the client has stopped waiting.
        for (const char* hidden : {"pathfind-demo", "velho-expirado", "tarde", "meio-seg", "x-tk"})
            EXPECT_FALSE(logged.contains(QString::fromLatin1(hidden)) || log.all().contains(QString::fromLatin1(hidden))) << hidden;
        // The old token does not come back with the pointer its failure row moved.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT COALESCE(token, '-') FROM norva_mat.integracao_api WHERE id_integracao_api = 1")),
                  QStringLiteral("-"));
    }
    server.answer(200, "{}");
}

// A service nobody answers for is named, with where it was sought and libcurl's reason.
TEST_F(AuthenticationTest, AnUnreachableServiceIsNamedInTheRedLine)
{
    cacheToken(1, QString(), std::nullopt);
    // Port 1 on the local machine stands for an address where nothing listens, so the connection
    // itself fails and there is no HTTP reply to quote.
    exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET stored_procedure = 'http://127.0.0.1:1/token' "
                        "WHERE id_integracao_api = 1 AND upper(nome_recurso) = 'AUTHENTICATE'"));
    log.lines.clear();
    MonitoringSession& monitoring = start(MonitoringLayout::PathFind, 1);
    EXPECT_FALSE(monitoring.Autenticacao(1, QStringLiteral("Authenticate")));
    ASSERT_EQ(log.lines.size(), 1);
    // The address in the line ends at the port, without the /token path. What follows the colon is
    // libcurl's wording, which differs between systems and is therefore not compared.
    EXPECT_TRUE(log.lines[0].startsWith(
        QStringLiteral("vermelho: Erro ao executar Não foi possível comunicar com o serviço PathFind (http://127.0.0.1:1): ")))
        << log.lines[0].toStdString();
}

// Trafegus has no token to fetch: its header is built from the user and password in the API's row,
// joined by a colon and encoded in Base64. Authentication therefore succeeds without a request and
// without a log row.
TEST_F(AuthenticationTest, TrafegusSendsBasicCredentialsWithoutAsking)
{
    MonitoringSession& monitoring = start(MonitoringLayout::Trafegus, 2);
    ASSERT_TRUE(monitoring.Autenticacao(2, QStringLiteral("AUTHENTICATE")));
    EXPECT_EQ(monitoring.authorization(), "Basic " + QByteArray("bomcorte.trafegus:trafegus-demo").toBase64());
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(logRows(), 0);
}

// Three gaps in the configuration, found before anything is sent: a resource name the API does not
// have, a layout with no API, and a user made of blanks.
TEST_F(AuthenticationTest, MissingConfigurationIsReportedAndRefused)
{
    struct Case {
        const char* name;
        MonitoringLayout layout;
        qint64 api;
        const char* resource;
        // Compared with the first two lines; the test leaves open whether more follow.
        QStringList firstLines;
    };
    const Case cases[] = {
        {"no such resource", MonitoringLayout::PathFind, 1, "Autentica",
         {QStringLiteral("vermelho: Atenção, recurso login não parametrizado no Console de Integração"),
          QStringLiteral("vermelho: Atenção, recurso Autentica não parametrizado na API 1, verifique no console de Integração.")}},
        {"layout without API", MonitoringLayout::Nenhum, 0, "Authenticate",
         {QStringLiteral("vermelho: Atenção, recurso login não parametrizado no Console de Integração"),
          QStringLiteral("vermelho: Atenção, recurso Authenticate não parametrizado na API 0, verifique no console de Integração.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        MonitoringSession& monitoring = start(c.layout, c.api);
        EXPECT_FALSE(monitoring.Autenticacao(c.api, QString::fromLatin1(c.resource)));
        EXPECT_TRUE(monitoring.refused());
        EXPECT_EQ(log.lines.mid(0, 2), c.firstLines);
    }
    // Two spaces count as no user. Sent as they are, they would form a well-formed Basic header
    // that names nobody.
    exec(QStringLiteral("UPDATE norva_mat.integracao_api SET usuario = '  ' WHERE id_integracao_api = 2"));
    log.lines.clear();
    MonitoringSession& trafegus = start(MonitoringLayout::Trafegus, 2);
    EXPECT_FALSE(trafegus.Autenticacao(2, QStringLiteral("Authenticate")));
    // 999 is not an answer from the service, as nothing was sent; it marks a refusal by the
    // session itself. The log's status bands place it with the client's errors.
    EXPECT_EQ(trafegus.failure().status, 999);
    EXPECT_EQ(trafegus.failure().situation, QStringLiteral("Autenticação Pendente"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("vermelho: Atenção, recurso login não parametrizado no Console de Integração")});
    EXPECT_TRUE(server.received().empty());
}

// Peers that send back what they were sent: the password (as typed, form-encoded, inside JSON), the
// Basic credential and the tokens stay out of every log row and every line.
TEST_F(AuthenticationTest, SecretsAPeerSendsBackAreLeftOutOfTheLogAndTheLines)
{
    // Sets the same password on all the APIs, so one list of hidden texts serves the three cases.
    // Its slash matters because JSON may write it as \/ or leave it plain.
    db::Query secret(session(), QStringLiteral("UPDATE norva_mat.integracao_api SET senha = :senha"));
    secret.bind(QStringLiteral("senha"), QStringLiteral("a&b=c d+\u00e9\"/x"));
    secret.execute();
    // Built in the same way as the header: user, colon and password as UTF-8 bytes, then Base64.
    // This form shares no readable text with the password and has to be looked for separately.
    const std::string basic = QByteArray("bomcorte.trafegus:a&b=c d+\u00e9\"/x").toBase64().toStdString();
    struct Case {
        const char* name;
        MonitoringLayout layout;
        qint64 api;
        std::string tokenReply; // empty: no token is asked for
        // Answered apart from the token request, so that one case can have a token granted and the
        // call after it refused.
        std::string callPath;
        int callStatus;
        std::string callReply;
    };
    const Case cases[] = {
        {"Ravex token reply echoing its form", MonitoringLayout::Ravex, 3,
         R"({"access_token":"tk-eco-ravex","recebido":"password=a%26b%3Dc%20d%2B%C3%A9%22%2Fx&username=serraazul.ravex&grant_type=password","senha":"a&b=c d+é\"\/x"})",
         "/api/produto", 401, R"({"Message":"Authorization has been denied for this request.","header":"Bearer tk-eco-ravex"})"},
        {"PathFind token reply echoing its body", MonitoringLayout::PathFind, 1,
         R"({"token":"tk-eco-pf","recebido":{"operationCode":"VALEVERDE","uuid":"a&b=c d+\u00e9\"/x"}})",
         "/api/routes/R1/release", 403, "Bearer tk-eco-pf recusado"},
        {"Trafegus 401 quoting its Basic header", MonitoringLayout::Trafegus, 2, "",
         "/ws_rest/public/api/veiculo/ABC1234", 401, R"({"error":["Basic )" + basic + R"( recusado para a&b=c d+é\"/x"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cacheToken(c.api, QString(), std::nullopt);
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        log.lines.clear();
        // This reply serves the token request. For Trafegus it is empty and stays unused, because
        // that layout asks for none.
        server.answer(200, c.tokenReply);
        server.answerPath(c.callPath, c.callStatus, c.callReply);
        MonitoringSession& monitoring = start(c.layout, c.api);
        ASSERT_TRUE(monitoring.Autenticacao(c.api, QStringLiteral("Authenticate"))) << log.all().toStdString();
        MonitoringCall call;
        call.resource = c.layout == MonitoringLayout::Ravex ? QStringLiteral("enviarProdutos")
                      : c.layout == MonitoringLayout::PathFind ? QStringLiteral("liberarViagem")
                                                                 : QStringLiteral("BuscarVeiculo");
        // The value takes the place of :idRoute in PathFind's path, giving /api/routes/R1/release.
        // Trafegus instead gets its key added at the end of the path, giving /veiculo/ABC1234.
        call.placeholders = {{QStringLiteral(":idRoute"), QStringLiteral("R1")}};
        call.appendedKey = c.layout == MonitoringLayout::Trafegus ? QStringLiteral("ABC1234") : QString();
        // The replies set for the call are 401 and 403, so it fails, and a failed call is one
        // whose reply is shown and logged.
        call.succeeded = success::statusIs(200);
        call.failurePrefix = QStringLiteral("Falha - ");
        call.pendingIdentifier = QStringLiteral("Pendente");
        EXPECT_FALSE(monitoring.runOperation(QStringLiteral("Envia"), [&] { monitoring.call(call); }));
        // The last request is the call itself: a refusal of a token obtained a moment ago does not
        // lead to a new token request.
        ASSERT_EQ(server.received().back().path, c.callPath);

        // Puts together the three places a reply can end up in: the log rows, the console lines
        // and the failure kept by the session.
        const QString seen = logText() + QLatin1Char('\n') + log.all() + QLatin1Char('\n') + monitoring.failure().reply;
        // One row for the token request and one for the call; Trafegus has only the latter.
        EXPECT_EQ(logRows(), c.tokenReply.empty() ? 1 : 2) << seen.toStdString();
        // Pieces of the password are looked for, not just the whole, so a removal that took away
        // only part of it would show.
        for (const char* hidden : {"a&b", "a%26b", "d+\u00e9", "d+\\u00e9", "tk-eco-ravex", "tk-eco-pf", basic.c_str()})
            EXPECT_FALSE(seen.contains(QString::fromUtf8(hidden))) << hidden << "\n" << seen.toStdString();
        // What is not secret still reads.
        EXPECT_TRUE(seen.contains(c.layout == MonitoringLayout::PathFind ? QStringLiteral("recusado") : QStringLiteral("r")));
    }
    // The secrets did travel.
    const auto received = server.received();
    EXPECT_TRUE(std::any_of(received.begin(), received.end(), [&](const auto& r) { return r.authorization == "Basic " + basic; }));
}

// ReplySecrets has to cut out a password in its plain, percent-encoded and JSON-escaped forms, and
// to go on until none is left.
TEST(ReplySecretsTest, EveryFormLeavesNoTraceEvenWhereItsRemovalJoinsAnother)
{
    ReplySecrets secrets;
    secrets.addPassword(QStringLiteral("s3gr/e\u00e9"));
    secrets.addToken(QStringLiteral("tok"));
    // The fourth bracket is why one pass is not enough: taking "tok" out of "totokk" joins "to"
    // and "k" into another "tok", which must go as well.
    EXPECT_EQ(secrets.blanked(QStringLiteral("[s3gr/e\u00e9][s3gr%2Fe%C3%A9][s3gr\\/e\\u00e9][totokk]")), QStringLiteral("[][][][]"));
    EXPECT_EQ(secrets.blanked(QStringLiteral("nada a esconder")), QStringLiteral("nada a esconder"));
    ReplySecrets none;
    // A null password must add no form: an empty text occurs at any position, so looking for it
    // would match everywhere.
    none.addPassword(QString());
    EXPECT_EQ(none.blanked(QStringLiteral("texto")), QStringLiteral("texto"));
}

// Replies made of pieces of the secrets' forms, in seeded orders: no form survives the blanking.
TEST(ReplySecretsTest, FuzzedEchoesLeaveNoForm)
{
    // The characters @, /, ö and " are the ones that percent-encoding and JSON write differently,
    // which is what makes the forms below differ.
    const QString password = QStringLiteral("p@ss/w\u00f6rd\"1");
    ReplySecrets secrets;
    secrets.addPassword(password);
    secrets.addBasicCredential(QStringLiteral("usuario"), password);
    secrets.addToken(QStringLiteral("eyJ.tk/9+"));
    // The forms are written out here or encoded by Qt instead of being taken from ReplySecrets, so
    // a form it fails to produce is found. JSON may escape the slash and the ö independently,
    // hence two escaped passwords.
    const QStringList forms = {password, QString::fromLatin1(QUrl::toPercentEncoding(password)), QStringLiteral("p@ss\\/w\u00f6rd\\\"1"),
                               QStringLiteral("p@ss/w\\u00f6rd\\\"1"), QStringLiteral("eyJ.tk/9+"), QStringLiteral("eyJ.tk\\/9+"),
                               QString::fromLatin1(QByteArray("usuario:p@ss/w\xc3\xb6rd\"1").toBase64())};
    // The fixed seed makes a failing text come back on the next run, and the assertion prints that
    // text with its result.
    std::mt19937 random(2609);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Counting down to 0 inclusive gives between one and eight pieces.
        for (int piece = int(random() % 8); piece >= 0; --piece) {
            const QString& form = forms[random() % forms.size()];
            const int from = int(random() % form.size());
            // About one piece in three is a cut from the form, possibly empty, and the others are
            // whole. Cuts next to whole forms are what can join into a new form once something
            // between them is removed.
            text += random() % 3 == 0 ? form.mid(from, int(random() % (form.size() - from + 1))) : form;
            if (random() % 2)
                text += QChar(u" {}\":=&%/\\"[random() % 11]);
        }
        const QString blanked = secrets.blanked(text);
        for (const QString& form : forms)
            EXPECT_FALSE(blanked.contains(form)) << text.toStdString() << " -> " << blanked.toStdString();
    }
}

// A call made with a token the service may refuse, and the exact series of requests that must
// follow.
struct RenewalCase {
    const char* name;
    MonitoringLayout layout;
    qint64 api;
    bool cached;          // the call goes with the API's stored token
    int refusal;          // the service's answer to the old token (and to the new one when refusesNew)
    bool refusesNew;
    bool tokenRefused;    // the token request is answered 400 with the service's reason
    // What runOperation returns. It follows the call's last answer, so a refusal that was repaired
    // by a new token is a success.
    bool succeeds;
    QStringList requests; // "old", "token", "new": the call with each token, the token request
};

// A service that no longer honours a cached token: the token is dropped, a new one asked for and the
// refused call made once more; a second refusal is the call's answer.
TEST_F(AuthenticationTest, ARefusedCachedTokenIsReplacedAndTheCallMadeOnceMore)
{
    // Both 401 and 403 count as a refusal of the token. Renewal happens at most once and only for
    // a token taken from the database, so no case has more than three requests; when the renewal
    // itself is refused, the call is not repeated.
    const RenewalCase cases[] = {
        {"PathFind, revoked token", MonitoringLayout::PathFind, 1, true, 401, false, false, true, {"old", "token", "new"}},
        {"Ravex, forbidden after a restart", MonitoringLayout::Ravex, 3, true, 403, false, false, true, {"old", "token", "new"}},
        {"the new token refused too", MonitoringLayout::Ravex, 3, true, 401, true, false, false, {"old", "token", "new"}},
        {"a token just obtained is not renewed", MonitoringLayout::PathFind, 1, false, 401, true, false, false, {"token", "new"}},
        {"the renewal refused", MonitoringLayout::Ravex, 3, true, 401, false, true, false, {"old", "token"}},
    };
    int round = 0;
    for (const RenewalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Token names carry the round's number, so a refusal set for one case cannot match a token
        // of the next.
        const std::string old = "tk-velho-" + std::to_string(round), fresh = "tk-novo-" + std::to_string(round);
        const bool ravex = c.layout == MonitoringLayout::Ravex;
        const std::string tokenPath = ravex ? "/token" : "/api/auth/token";
        const std::string callPath = ravex ? "/api/produto" : "/api/routes/R1/release";
        // One minute old, the stored token passes the two-hour check and Autenticacao accepts it
        // without asking. Its refusal comes to light only when the call is made.
        cacheToken(c.api, c.cached ? QString::fromStdString(old) : QString(), 1);
        server.answerPath(callPath, 200, R"({"success":true,"data":"PRD-1"})");
        if (c.tokenRefused)
            server.answerPath(tokenPath, 400, R"({"error":"invalid_grant","error_description":"usuario ou senha invalidos"})");
        else
            server.answerPath(tokenPath, 200, std::string(ravex ? R"({"access_token":")" : R"({"token":")") + fresh + "\"}");
        const std::string denied = R"({"Message":"Authorization has been denied for this request."})";
        // The refusal depends on the Authorization header and not on the path, so the same call
        // path answers 200 as soon as the header changes.
        server.refuseAuthorization("Bearer " + old, c.refusal, denied);
        if (c.refusesNew)
            server.refuseAuthorization("Bearer " + fresh, c.refusal, denied);
        log.lines.clear();
        const size_t before = server.received().size();

        MonitoringSession& monitoring = start(c.layout, c.api);
        // Holds for the failing cases too: at this point nothing has tried the stored token yet.
        ASSERT_TRUE(monitoring.Autenticacao(c.api, QStringLiteral("Authenticate")));
        MonitoringCall call;
        call.resource = ravex ? QStringLiteral("enviarProdutos") : QStringLiteral("liberarViagem");
        call.placeholders = {{QStringLiteral(":idRoute"), QStringLiteral("R1")}};
        call.succeeded = success::statusIs(200);
        call.successText = QStringLiteral("enviado");
        call.situation = QStringLiteral("Envio");
        call.failurePrefix = QStringLiteral("Falha - ");
        call.pendingIdentifier = QStringLiteral("Pendente");
        EXPECT_EQ(monitoring.runOperation(QStringLiteral("Envia"), [&] { monitoring.call(call); }), c.succeeds) << log.all().toStdString();

        QStringList requests;
        const auto received = server.received();
        // Takes the requests made since this case began and names each by its path or token. A
        // header that is neither token goes into the list as it is, so a mismatch shows what was
        // sent.
        for (size_t i = before; i < received.size(); ++i)
            requests.append(received[i].path == tokenPath       ? QStringLiteral("token")
                            : received[i].authorization == "Bearer " + old ? QStringLiteral("old")
                            : received[i].authorization == "Bearer " + fresh ? QStringLiteral("new")
                                                                             : QString::fromStdString(received[i].authorization));
        EXPECT_EQ(requests, c.requests);
        const QString stored = scalarText(QStringLiteral("SELECT COALESCE(token, '-') FROM norva_mat.integracao_api WHERE id_integracao_api = %1").arg(c.api));
        // The new token stays stored even where the service refuses it too. Only a refused renewal
        // leaves the API without a token, since the old one had already been dropped.
        EXPECT_EQ(stored, c.tokenRefused ? QStringLiteral("-") : QString::fromStdString(fresh));
        // After a successful repeat the user sees just the green line, nothing of the first
        // refusal. Otherwise the last line carries the call's own refusal, also where it was the
        // token request that failed: "denied" is in the call's reply and not in that of the token
        // request.
        if (c.succeeds)
            EXPECT_EQ(log.lines, QStringList{QStringLiteral("verde: enviado")});
        else
            EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("vermelho: Falha - ")) && log.lines.last().contains(QStringLiteral("denied")))
                << log.all().toStdString();
        // The next operation goes with the new token straight away.
        if (c.succeeds) {
            MonitoringSession& next = start(c.layout, c.api);
            ASSERT_TRUE(next.Autenticacao(c.api, QStringLiteral("Authenticate")));
            EXPECT_EQ(next.authorization(), QByteArray::fromStdString("Bearer " + fresh));
        }
    }
}

// Runs the real program against a RavexService, with the database's resource addresses moved to
// the port the service was given.
class RavexTokenLoopTest : public testsupport::ServiceLoopTest<services::RavexService> {
protected:
    // Has to match the address in the demo data to the letter: SetUp replaces this text, and an
    // address without it stays as it is.
    RavexTokenLoopTest() : ServiceLoopTest(QStringLiteral("http://127.0.0.1:18088")) {}
};

// The stand-in Ravex forgot every token it issued (a restart): the invoiced trip still goes out whole,
// after one new token, and the token the service refused is no longer kept.
TEST_F(RavexTokenLoopTest, AServiceRestartCostsOneNewToken)
{
    // This service never issued the token, yet with the pointer set to the present in the next
    // statement it passes the age check. The program will therefore send it and learn from the
    // refusal.
    exec(QStringLiteral("UPDATE norva_mat.integracao_api SET token = 'emitido-antes-do-reinicio' WHERE id_integracao_api = 3"));
    exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET ponteiro_integracao = TO_CHAR(LOCALTIMESTAMP, 'DD/MM/YYYY HH24:MI:SS')\n"
                        " WHERE id_integracao_api = 3 AND UPPER(nome_recurso) = 'AUTHENTICATE'"));
    const testsupport::ProgramRun run = testsupport::runRouting(m_database->conninfo(),
                                                                {QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("4"),
                                                                 QStringLiteral("--romaneio"), QStringLiteral("141"), QStringLiteral("envia")},
                                                                true);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("verde: Notas Fiscais Concluídas"))) << run.output.toStdString();
    // The whole dispatch takes several steps but may ask for a token once; a higher count would
    // mean that the new token is not shared by the calls after it.
    int tokens = 0;
    for (const auto& entry : m_service.host().journal().entries())
        tokens += entry.path == services::RavexService::TokenPath ? 1 : 0;
    EXPECT_EQ(tokens, 1);
    const QString token = scalarText(QStringLiteral("SELECT COALESCE(token, '-') FROM norva_mat.integracao_api WHERE id_integracao_api = 3"));
    // Neither the refused token nor a gap: the one obtained during the run was stored, and the
    // program's output does not show it.
    EXPECT_NE(token, QStringLiteral("emitido-antes-do-reinicio"));
    EXPECT_NE(token, QStringLiteral("-"));
    EXPECT_FALSE(run.output.contains(token));
}

// A wrong password: the line and the log row say what Ravex said.
TEST_F(RavexTokenLoopTest, ARefusedPasswordShowsTheServicesReason)
{
    // Without a stored token the program must ask for one, and the wrong password then fails at
    // the token request before any trip data is sent.
    exec(QStringLiteral("UPDATE norva_mat.integracao_api SET token = NULL, senha = 'senha-errada' WHERE id_integracao_api = 3"));
    const testsupport::ProgramRun run = testsupport::runRouting(m_database->conninfo(),
                                                                {QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("4"),
                                                                 QStringLiteral("--romaneio"), QStringLiteral("141"), QStringLiteral("envia")},
                                                                true);
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    const QString reason = QStringLiteral(R"({"error":"invalid_grant","error_description":"usuário ou senha inválidos"})");
    EXPECT_TRUE(run.lines.contains(QStringLiteral("vermelho: Erro ao executar ") + reason)) << run.output.toStdString();
    // The identifier goes on with the kind of operation after this text, hence the LIKE. The reply
    // is kept in full here, as it repeats no secret.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT json_retorno FROM norva_mat.integracao_log WHERE identificador LIKE 'Validação Token Pendente%'")),
              reason);
    EXPECT_FALSE(run.output.contains(QStringLiteral("senha-errada")));
}

} // namespace
