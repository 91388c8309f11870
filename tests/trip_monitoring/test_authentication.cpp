/*
 * Checks how a monitoring session gets its authorization: from the token stored in the database,
 * from a new token request, or from credentials sent directly. Each test prepares the integration
 * rows, scripts the HTTP server's reply where one is needed, starts a session and calls
 * Autenticacao. The outcome is then read from several sides: the session's fields and
 * authorization header, the requests the server received, the rows of the integration log and the
 * lines shown to the user. Stored token and pointer live in the database, so a session started
 * later sees what an earlier one left there.
 */
#include "MonitoringTest.h"

#include <gtest/gtest.h>

namespace {

using namespace trip_monitoring;
using testsupport::MonitoringTest;

// Adds nothing of its own; the server, the line log, cacheToken, start and the log row helpers
// come from MonitoringTest.
class AuthenticationTest : public MonitoringTest {};

// One state of the stored token, and whether authenticating from it must send a request.
struct ReuseCase {
    const char* name;
    MonitoringLayout layout;
    qint64 api;
    const char* cached;           // nullptr: no token stored
    std::optional<int> minutesAgo; // nullopt: no pointer
    bool asks;
};

TEST_F(AuthenticationTest, CachedTokenServesForTwoHoursOfServerTime)
{
    // 119 and 121 minutes lie on either side of the two hours. A token without a pointer has no
    // known age and a pointer without a token has nothing to reuse, so both must ask.
    const ReuseCase cases[] = {
        {"PathFind, 119 minutes", MonitoringLayout::PathFind, 1, "guardado", 119, false},
        {"PathFind, 121 minutes", MonitoringLayout::PathFind, 1, "guardado", 121, true},
        {"PathFind, no pointer", MonitoringLayout::PathFind, 1, "guardado", std::nullopt, true},
        {"PathFind, no token", MonitoringLayout::PathFind, 1, nullptr, 5, true},
        {"Ravex, 119 minutes", MonitoringLayout::Ravex, 3, "guardado", 119, false},
        {"Ravex, 121 minutes", MonitoringLayout::Ravex, 3, "guardado", 121, true},
    };
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        cacheToken(c.api, c.cached ? QString::fromLatin1(c.cached) : QString(), c.minutesAgo);
        server.answer(200, R"({"token":"novo","access_token":"novo","expires_in":7200})");
        // Requests and log rows add up over the cases, so the checks compare with the counts from
        // just before the call. A reused token must leave both unchanged; a new one adds exactly
        // one to each.
        const size_t asked = server.received().size();
        const int rows = logRows();
        MonitoringSession& monitoring = start(c.layout, c.api);

        ASSERT_TRUE(monitoring.Autenticacao(c.api, QStringLiteral("Authenticate"))) << log.all().toStdString();
        const QString expected = QLatin1String(c.asks ? "novo" : "guardado");
        EXPECT_EQ(monitoring.fields().accessToken, expected);
        EXPECT_EQ(monitoring.authorization(), "Bearer " + expected.toLatin1());
        EXPECT_EQ(server.received().size(), asked + (c.asks ? 1 : 0));
        EXPECT_EQ(logRows(), rows + (c.asks ? 1 : 0));
        // The stored row must agree with the session: a fresh token is saved, and a reused one
        // stays as it was.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT token FROM norva_mat.integracao_api WHERE id_integracao_api = %1").arg(c.api)), expected);
        // A new token starts its two hours now: the next authentication reuses it.
        if (c.asks) {
            // This is a new session, so the token can only reach it through the database. The
            // lower-case name also shows that the resource is found whatever its case.
            ASSERT_TRUE(start(c.layout, c.api).Autenticacao(c.api, QStringLiteral("authenticate")));
            EXPECT_EQ(server.received().size(), asked + 1);
        }
        EXPECT_TRUE(log.lines.isEmpty()) << log.all().toStdString();
    }
}

TEST_F(AuthenticationTest, TokenRequestsCarryTheirCredentialsAndTheLogDoesNot)
{
    // The password has blanks at both ends and characters that JSON or form encoding must treat
    // specially. Both expected bodies carry it without the outer blanks but with the inner one. In
    // the form body the inner blank becomes %20 and the plus sign %2B, so neither can be taken for
    // the other, and the accented letter becomes its two UTF-8 bytes.
    db::Query secret(session(), QStringLiteral("UPDATE norva_mat.integracao_api SET senha = :senha WHERE id_integracao_api IN (1, 3)"));
    secret.bind(QStringLiteral("senha"), QStringLiteral(" a&b=c d+\u00e9\" "));
    secret.execute();
    struct Case {
        MonitoringLayout layout;
        qint64 api;
        const char* reply;
        std::string body;
        const char* contentType;
        // The same body with the password's value emptied and its field kept, as the log must show
        // it.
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
        // With neither token nor pointer stored, each case has to send a request.
        cacheToken(c.api, QString(), std::nullopt);
        server.answer(200, c.reply);
        ASSERT_TRUE(start(c.layout, c.api).Autenticacao(c.api, QStringLiteral("Authenticate"))) << log.all().toStdString();
        const auto request = server.received().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.contentType, c.contentType);
        // The token request carries its credentials in the body only, with no Authorization header
        // left from an earlier state.
        EXPECT_TRUE(request.authorization.empty());
    }
    // An absolute count, one row for each of the two requests, which relies on the log being empty
    // when the test starts.
    ASSERT_EQ(logRows(), 2);
    const QString logged = logText();
    EXPECT_TRUE(logged.contains(QString::fromLatin1(cases[0].loggedRequest))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QString::fromLatin1(cases[1].loggedRequest))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Atualização Token INCLUSÃO|101|Integração Concluida"))) << logged.toStdString();
    // The password is sought as typed and as form-encoded, since either would reveal it. The
    // tokens the server returned must be absent as well.
    for (const char* hidden : {"a&b", "a%26b", "tk-pathfind-1", "tk-ravex-1"})
        EXPECT_FALSE(logged.contains(QString::fromLatin1(hidden))) << hidden;
}

// One reply that yields no token. The line is compared as a prefix, and situacao is the text its
// log row must carry.
struct FailedTokenCase {
    const char* name;
    int status;
    std::string body;
    std::string contentType;
    std::chrono::milliseconds delay;
    const char* line;
    const char* situacao;
};

TEST_F(AuthenticationTest, FailedTokenRequestIsOneRedLineAndOneLogRowWithoutSecrets)
{
    using std::chrono::milliseconds;
    // The replies marked 200 matter most: a page, a cut-off object and an object with an empty
    // token all count as failures despite the successful status. Several bodies repeat the
    // password or part of a token, so a message or log row that quoted the reply would be caught
    // below.
    const FailedTokenCase cases[] = {
        {"slow", 200, R"({"token":"tarde"})", "application/json", milliseconds(1500), "vermelho: Erro ao executar Tempo de leitura esgotado (300 ms)", "ERRO DESCONHECIDO"},
        {"server error", 500, R"({"token":"x","erro":"pathfind-demo"})", "application/json", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 500", "Integração Pendente (Servidor)"},
        {"html page", 200, "<html><body>pathfind-demo</body></html>", "text/html", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 200 que não é um objeto JSON", "ERRO DESCONHECIDO"},
        {"truncated", 200, R"({"token":"meio-seg)", "application/json", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 200 que não é um objeto JSON", "ERRO DESCONHECIDO"},
        {"no token", 200, R"({"erro":"senha pathfind-demo recusada","token":""})", "application/json", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 200 sem o campo token", "ERRO DESCONHECIDO"},
        {"refused credentials", 401, R"({"message":"Unauthorized"})", "application/json", milliseconds(0), "vermelho: Erro ao executar resposta HTTP 401", "Integração Pendente (Cliente)"},
    };
    for (const FailedTokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A pointer 121 minutes old makes the stored token expired, which forces the request that
        // then fails.
        cacheToken(1, QStringLiteral("velho-expirado"), 121);
        // Emptying the log and the lines lets each case expect exactly one of both.
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        log.lines.clear();
        server.answer(c.status, c.body, c.contentType, c.delay);
        MonitoringSession& monitoring = start(MonitoringLayout::PathFind, 1);
        // Must come before Autenticacao. The slow case answers after 1500 ms, well beyond these
        // 300 ms, and its line quotes the limit.
        monitoring.client().setTimeout(300);

        EXPECT_FALSE(monitoring.Autenticacao(1, QStringLiteral("Authenticate")));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(QString::fromUtf8(c.line))) << log.lines[0].toStdString();
        const MonitoringFields& fields = monitoring.fields();
        EXPECT_TRUE(fields.vErro);
        // The slow case has no reply to take a status from, so the field stays 0; the others keep
        // the HTTP status, even when it is 200.
        EXPECT_EQ(fields.vStatusCode, c.delay.count() ? 0 : c.status);
        EXPECT_EQ(fields.vRecurso, QStringLiteral("Authenticate"));
        EXPECT_EQ(fields.vIdentificador, QStringLiteral("Validação Token Pendente"));
        EXPECT_FALSE(fields.vJsonEnvio.contains(QStringLiteral("pathfind-demo")));
        // A failed request leaves no header behind, so the expired token cannot be sent with later
        // calls.
        EXPECT_TRUE(monitoring.authorization().isEmpty());
        ASSERT_EQ(logRows(), 1);
        const QString logged = logText();
        EXPECT_TRUE(logged.contains(QStringLiteral("Validação Token Pendente INCLUSÃO|101|") + QString::fromUtf8(c.situacao)))
            << logged.toStdString();
        for (const char* hidden : {"pathfind-demo", "velho-expirado", "tarde", "meio-seg"})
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
    // The resource's address is kept in stored_procedure. Nothing is expected to listen on port 1
    // of the local machine, so the connection fails without waiting for a timeout.
    exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET stored_procedure = 'http://127.0.0.1:1/token' "
                        "WHERE id_integracao_api = 1 AND upper(nome_recurso) = 'AUTHENTICATE'"));
    log.lines.clear();
    MonitoringSession& monitoring = start(MonitoringLayout::PathFind, 1);
    EXPECT_FALSE(monitoring.Autenticacao(1, QStringLiteral("Authenticate")));
    ASSERT_EQ(log.lines.size(), 1);
    // The line gives scheme, host and port but not the path /token. Only the start is compared,
    // because libcurl's own text follows.
    EXPECT_TRUE(log.lines[0].startsWith(
        QStringLiteral("vermelho: Erro ao executar Não foi possível comunicar com o serviço PathFind (http://127.0.0.1:1): ")))
        << log.lines[0].toStdString();
}

TEST_F(AuthenticationTest, TrafegusSendsBasicCredentialsWithoutAsking)
{
    MonitoringSession& monitoring = start(MonitoringLayout::Trafegus, 2);
    ASSERT_TRUE(monitoring.Autenticacao(2, QStringLiteral("AUTHENTICATE")));
    // User and password are joined by a colon and Base64-encoded, as HTTP Basic requires. No token
    // is involved, hence neither a request nor a log row.
    EXPECT_EQ(monitoring.authorization(), "Basic " + QByteArray("bomcorte.trafegus:trafegus-demo").toBase64());
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(logRows(), 0);
}

TEST_F(AuthenticationTest, MissingConfigurationIsReportedAndRefused)
{
    struct Case {
        const char* name;
        MonitoringLayout layout;
        qint64 api;
        const char* resource;
        QStringList firstLines;
    };
    // The first case names a resource that API 1 does not have, the second uses a layout with no
    // API at all. Both must give the same pair of lines, with the resource and API number filled
    // in.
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
        EXPECT_TRUE(monitoring.fields().vErro);
        // Only the first two lines are compared; further ones do not fail the test.
        EXPECT_EQ(log.lines.mid(0, 2), c.firstLines);
    }
    // A user name made only of blanks counts as missing. Here the resource exists, so a single
    // line is expected, with 999 in place of an HTTP status.
    exec(QStringLiteral("UPDATE norva_mat.integracao_api SET usuario = '  ' WHERE id_integracao_api = 2"));
    log.lines.clear();
    MonitoringSession& trafegus = start(MonitoringLayout::Trafegus, 2);
    EXPECT_FALSE(trafegus.Autenticacao(2, QStringLiteral("Authenticate")));
    EXPECT_EQ(trafegus.fields().vStatusCode, 999);
    EXPECT_EQ(trafegus.fields().vIdentificador, QStringLiteral("Autenticação Pendente"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("vermelho: Atenção, recurso login não parametrizado no Console de Integração")});
    EXPECT_TRUE(server.received().empty());
}

} // namespace
