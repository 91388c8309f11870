/*
 * Runs the Ravex route return of company 4 against a test HTTP server and a real database, then
 * reads back what it left there. A case first sets the route and item replies, then calls the
 * return, and last compares manifests, log rows, console lines and the time pointer from which the
 * next return asks. The pointer is the thread through the cases: a run that stops midway leaves
 * it, so the same routes are asked for again, and routes already on a manifest are skipped then.
 * Two further cases test the window arithmetic and the reply readers on their own, without a
 * server or database.
 */
#include "MonitoringTest.h"
#include "OtherConnection.h"
#include "core/Error.h"
#include "monitoring/ravex/RavexRoutes.h"
#include "monitoring/ravex/RavexRunLock.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace monitoring;
using testsupport::MonitoringTest;
using json = nlohmann::ordered_json;

// Company 4 routes with Ravex (API 3). Vehicles: 1 "ABC-1234", 2 "DEF 5678" (active), 3 "GHI-9012"
// (inactive). Orders 10003, 10009 are the company's and free; 10057 is cancelled ('C'); 90025 belongs
// to company 7.
class RavexRouteReturnTest : public MonitoringTest {
public:
    // The cases of a table arrange the service through these.
    using MonitoringTest::server;
    // Each call sets the whole reply for /api/rota, and the same reply serves every query window
    // of a run. A route meant for one window therefore comes back in all of them.
    void routes(const json& data) { server.answerPath("/api/rota", 200, json{{"success", true}, {"data", data}}.dump()); }
    // The route id is part of the path, so a route listed without a matching call here gets the
    // fixture's default 404 when its items are asked for. Some failure cases rely on that.
    void items(const std::string& route, const json& data)
    {
        server.answerPath("/api/rota/" + route + "/itens", 200, json{{"success", true}, {"data", data}}.dump());
    }

protected:
    // The base class comes first because the statements below need its database. The token is put
    // in the cache so that a run starts straight with the route query; the cases that list the
    // requests count on seeing no login.
    void SetUp() override
    {
        MonitoringTest::SetUp();
        cacheToken(3, QStringLiteral("tk-ravex"), 1);
        // The last completed return an hour ago: one query window.
        exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET ponteiro_integracao = "
                            "TO_CHAR(LOCALTIMESTAMP - INTERVAL '1 hour', 'DD/MM/YYYY HH24:MI:SS') WHERE id_integracao_recurso = 310"));
        // Read after the update above, so that comparing with it later shows whether the run
        // itself moved the pointer, not this preparation.
        m_pointerBefore = pointer();
        server.answer(404, R"({"success":false,"message":"não encontrado"})");
    }

    // All items share the id 9, so nothing may depend on it being unique. Passing nullptr for
    // ordem yields a JSON null, and numero may be a number or a text.
    static json item(const json& numero, const json& ordem) { return {{"id", 9}, {"pedido", {{"numero", numero}, {"ordemCarregamento", ordem}}}}; }

    // Each call opens a new console, so a second call in the same case behaves like a later run
    // and knows of the first only through the database.
    TripResult processaRetorno()
    {
        MonitoringConsole console(session(), log);
        console.open({4, 0, {}, 0, 0, 0});
        // Cleared after opening, so that log.lines holds the lines of the run alone and can be
        // compared as a whole list.
        log.lines.clear();
        return console.run(TripAction::ProcessaRetorno);
    }

    // Manifests of the company's Ravex routes: "route:vehicle:km:[orders by loading order]".
    QString manifests()
    {
        // Orders appear in the sequence of their item row ids, each with its loading order after
        // the @. A NULL in the route id, vehicle or km makes the whole concatenation NULL, and
        // STRING_AGG drops such a row: a manifest missing from the text may exist with an empty
        // column. No manifest at all gives an empty text.
        return scalarText(QStringLiteral(
            "SELECT COALESCE(STRING_AGG(r.id_integracao_ravex || ':' || r.codigo_veiculo || ':' || r.km_final || ':['\n"
            "       || (SELECT COALESCE(STRING_AGG(i.sequencial_pedido || '@' || i.ordem_carregamento, ',' ORDER BY i.id_retorno_roteirizador_pedido), '')\n"
            "             FROM norva_ven.retorno_roteirizador_pedido i WHERE i.id_retorno_roteirizador = r.id_retorno_roteirizador)\n"
            "       || ']', ' ' ORDER BY r.sequencial_romaneio), '')\n"
            "  FROM norva_ven.romaneio r WHERE r.id_retorno_roteirizador IS NOT NULL"));
    }
    // A pointer that is NULL reads as '-', which keeps it apart from any moment. The value is text
    // with whole seconds, and the cases mostly compare it only for having changed or not.
    QString pointer()
    {
        return scalarText(QStringLiteral("SELECT COALESCE(ponteiro_integracao, '-') FROM norva_mat.integracao_recurso WHERE id_integracao_recurso = 310"));
    }
    QString m_pointerBefore;
    QString logSituations()
    {
        return scalarText(QStringLiteral("SELECT COALESCE(STRING_AGG(identificador, ',' ORDER BY id_integracao_log), '') FROM norva_mat.integracao_log"));
    }
    // Only the route list requests count, as the path is compared whole and item requests have a
    // longer one. The query is kept percent-encoded, just as it was sent.
    QStringList queries()
    {
        QStringList found;
        for (const auto& request : server.received())
            if (request.path == "/api/rota")
                found.append(QString::fromStdString(request.target.substr(request.target.find('?') + 1)));
        return found;
    }
};

// The two routes differ on purpose in form: id as text or number, "Placa" or "placa", the plate
// directly under veiculo or one level deeper. The reader must find the plate at any of these
// places and must not take the vehicle's 77 for the route's id.
TEST_F(RavexRouteReturnTest, TwoRoutesBecomeTwoManifestsWithTheirOwnOrders)
{
    // The first route names its vehicle before its own id, and the vehicle has an id of its own.
    routes(json::array({
        {{"veiculo", {{"id", 77}, {"Placa", "DEF-5678"}}}, {"id", "5001"}, {"distanciaAjustadaemMetros", 12345}},
        {{"id", 5002}, {"veiculo", {{"dados", {{"placa", "ABC-1234"}}}}}, {"distanciaAjustadaemMetros", 8000}},
    }));
    // An item without a loading order takes that of the item before it, starting from 0: null, 4,
    // null becomes 0, 4, 4. The second number comes as text and must be read like the others.
    items("5001", json::array({item(10003, nullptr), item("10009", 4), item(10015, nullptr)}));
    items("5002", json::array({item(10021, 1)}));

    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    // The distance arrives in metres and is kept in kilometres with three decimals: 12345 becomes
    // 12.345. "DEF-5678" finds vehicle 2, which is registered as "DEF 5678", so the separator in a
    // plate does not matter.
    EXPECT_EQ(manifests(), QStringLiteral("5001:2:12.345:[10003@0,10009@4,10015@4] 5002:1:8.000:[10021@1]"));
    EXPECT_EQ(scalarText(QStringLiteral(
                  "SELECT STRING_AGG(h.nome_arquivo || '/' || h.situacao || '/' || r.tipo_transporte || '/' || r.liberado || '/'\n"
                  "                  || r.codigo_modalidade_frete || '/' || r.frete || '/' || r.local_expedicao || '/' || r.usuario_visto, ',')\n"
                  "  FROM norva_ven.romaneio r JOIN norva_ven.retorno_roteirizador h ON h.id_retorno_roteirizador = r.id_retorno_roteirizador\n"
                  " WHERE r.id_integracao_ravex = '5002'")),
              QStringLiteral("Retorno Integração RAVEX/F/PR/1/") + scalarText(QStringLiteral(
                  "SELECT COALESCE(NULLIF(TRIM(frete_padrao), ''), '0') FROM norva_ven.parametros WHERE codigo_empresa = 4"))
                  + QStringLiteral("/E/L/") + scalarText(QStringLiteral("SELECT session_user")));
    // The orders point at their manifests.
    EXPECT_EQ(scalarNumber(QStringLiteral(
                  "SELECT COUNT(*) FROM norva_ven.pedido p JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio\n"
                  " WHERE p.sequencial_pedido IN (10003, 10009, 10015, 10021) AND r.id_retorno_roteirizador IS NOT NULL\n"
                  "   AND p.usuario_inclusao_romaneio IS NOT NULL AND p.data_inclusao_romaneio IS NOT NULL")),
              4);
    EXPECT_EQ(log.lines, (QStringList{
                             QStringLiteral("preto: Localizando Rotas"),
                             QStringLiteral("verde: Rotas Localizadas"),
                             QStringLiteral("preto: Iniciando Roteirização"),
                             QStringLiteral("preto: Localizando Ítens Rotas..."),
                             QStringLiteral("verde: Roteirização id: 5001 concluída..."),
                             QStringLiteral("preto: Iniciando Roteirização"),
                             QStringLiteral("preto: Localizando Ítens Rotas..."),
                             QStringLiteral("verde: Roteirização id: 5002 concluída..."),
                         }));
    // One row for each order, three of the first route and one of the second, and a single closing
    // row for the run.
    EXPECT_EQ(logSituations(), QStringLiteral("Atualização de Ítens Rotas Concluído INCLUSÃO,Atualização de Ítens Rotas Concluído INCLUSÃO,"
                                              "Atualização de Ítens Rotas Concluído INCLUSÃO,Atualização de Ítens Rotas Concluído INCLUSÃO,"
                                              "Rotas finalizada e Concluído INCLUSÃO"));
    EXPECT_NE(pointer(), m_pointerBefore);

    // The same routes asked again are not imported twice.
    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    // The server still gives both routes, and the pointer has moved by now, so it is the route id
    // already on a manifest that prevents a second import.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_ven.romaneio WHERE id_retorno_roteirizador IS NOT NULL")), 2);
}

// An empty list is a valid answer and not a failure: the run completes and the pointer moves on,
// or every later run would ask for the same empty period again.
TEST_F(RavexRouteReturnTest, NoRoutesOnlyLogsAndMovesThePointer)
{
    routes(json::array());
    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("preto: Localizando Rotas"),
                                      QStringLiteral("destaque: Nenhuma Roteirização Disponível...")}));
    EXPECT_EQ(logSituations(), QStringLiteral("Rotas finalizada e Concluído INCLUSÃO"));
    EXPECT_NE(pointer(), m_pointerBefore);
    EXPECT_EQ(manifests(), QString());
    // The header row of a return belongs to a route, so a run without routes must not leave an
    // empty one.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_ven.retorno_roteirizador WHERE nome_arquivo = 'Retorno Integração RAVEX'")), 0);
}

TEST_F(RavexRouteReturnTest, APauseOfThreeDaysAsksDayByDayUpToNow)
{
    // The pointer is set 71 hours back. Windows of one day from there end 47 and 23 hours ago and
    // one hour ahead, so three queries are needed and the last one reaches past the present.
    exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET ponteiro_integracao = "
                        "TO_CHAR(LOCALTIMESTAMP - INTERVAL '3 days' + INTERVAL '1 hour', 'DD/MM/YYYY HH24:MI:SS') "
                        "WHERE id_integracao_recurso = 310"));
    // Taken from the stored text and not from the clock, since the pointer has no milliseconds and
    // the expected windows must start at exactly the same moment as the run's.
    const QDateTime start = QDateTime::fromString(pointer(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    routes(json::array({{{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}}}));
    items("5001", json::array({item(10003, 1)}));

    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    QStringList expected;
    for (int day = 0; day < 3; ++day)
        expected.append(QStringLiteral("pDataInicial=%1&pDataFinal=%2")
                            .arg(QString(QUrl::toPercentEncoding(ravex::momentoRavex(start.addDays(day)))),
                                 QString(QUrl::toPercentEncoding(ravex::momentoRavex(start.addDays(day + 1))))));
    // The windows join without a gap: the end of one is the start of the next. The comparison also
    // fixes their order, oldest first.
    EXPECT_EQ(queries(), expected);
    // The route every window names is one manifest.
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10003@1]"));
}

// An inactive vehicle counts as not registered. Each route is kept or dropped by itself: 5001
// stays although 5002 fails, and 5003 is not imported because the run stops at the failure.
TEST_F(RavexRouteReturnTest, AnUnknownPlateRecordsItsInconsistencyAndStopsKeepingEarlierRoutes)
{
    routes(json::array({
        {{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}},
        {{"id", 5002}, {"veiculo", {{"placa", "GHI-9012"}}}}, // inactive
        {{"id", 5003}, {"veiculo", {{"placa", "DEF-5678"}}}},
    }));
    items("5001", json::array({item(10003, 1)}));
    items("5003", json::array({item(10009, 1)}));

    EXPECT_FALSE(processaRetorno().completed);
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10003@1]"));
    // The inconsistency row outlives the failed route. It carries order 0, since the fault lies
    // with the vehicle, and a manifest number above 0 although that manifest was not kept.
    EXPECT_EQ(scalarText(QStringLiteral(
                  "SELECT STRING_AGG(descricao_inconsistencia || '/' || sequencial_pedido || '/' || placa || '/' || codigo_empresa\n"
                  "                  || '/' || (sequencial_romaneio > 0), ',') FROM norva_ven.retorno_roteirizador_inconsis\n"
                  " WHERE descricao_inconsistencia = 'Veículo não cadastrado.'")),
              QStringLiteral("Veículo não cadastrado./0/GHI-9012/4/true"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("vermelho: Atenção! Veículo não cadastrado, verifique no console de integração")));
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("vermelho: Atenção! Falha na Atualização de Rotas - {")));
    EXPECT_EQ(pointer(), m_pointerBefore);
}

TEST_F(RavexRouteReturnTest, RefusedOrdersKeepTheAcceptedOnesOnTheirManifestAndTheRunGoesOnLater)
{
    // Puts order 10015 on another manifest beforehand, which makes it the third kind of refusal in
    // the item list below.
    exec(QStringLiteral("UPDATE norva_ven.pedido SET sequencial_romaneio = 101 WHERE sequencial_pedido = 10015"));
    routes(json::array({
        {{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}},
        {{"id", 5002}, {"veiculo", {{"placa", "DEF 5678"}}}},
    }));
    // The first order is refused: the accepted ones after it must not lose their manifest.
    items("5001", json::array({item(90025, 1), item(10003, 2), item(10057, 3), item(10015, 4), item(10009, 5)}));
    items("5002", json::array({item(10021, 1)}));

    // A route accepted in part is saved but ends the run, so 5002 is not on a manifest yet.
    // Compare the case below, where a route refused as a whole lets the run go on.
    EXPECT_FALSE(processaRetorno().completed);
    // The accepted orders keep the loading order Ravex gave them, 2 and 5; the gaps left by
    // refused orders are not closed up.
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10003@2,10009@5]"));
    EXPECT_EQ(log.lines.filter(QStringLiteral("vermelho:")),
              (QStringList{QStringLiteral("vermelho: Pedido não é da empresa corrente"), QStringLiteral("vermelho: Pedido cancelado"),
                           QStringLiteral("vermelho: Pedido já está vinculado a um romaneio")}));
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_mat.integracao_log WHERE identificador LIKE 'Atualização de Ítens Rotas Pendente%'")), 3);
    EXPECT_EQ(pointer(), m_pointerBefore) << "a run that stopped asks for the same routes again";

    // The next run skips the route already on a manifest and goes on with the rest.
    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    // Route 5001 is skipped as a whole, so its three refused orders are neither tried nor reported
    // again. That is why this run can complete and move the pointer.
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10003@2,10009@5] 5002:2:0.000:[10021@1]"));
    EXPECT_NE(pointer(), m_pointerBefore);
}

// With no accepted order there is nothing to keep, so the route leaves neither manifest nor header
// row. The run reports failure through completed and still moves the pointer, so a route like this
// is not what the next run starts with.
TEST_F(RavexRouteReturnTest, ARouteWhoseOrdersAreAllRefusedLeavesNothingAndDoesNotBlockTheNext)
{
    routes(json::array({
        {{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}},
        {{"id", 5002}, {"veiculo", {{"placa", "DEF-5678"}}}},
    }));
    items("5001", json::array({item(90025, 1), item(10087, 2)}));
    items("5002", json::array({item(10021, 1)}));

    EXPECT_FALSE(processaRetorno().completed) << "refusals are reported";
    EXPECT_EQ(manifests(), QStringLiteral("5002:2:0.000:[10021@1]"));
    // The one header row is that of 5002; the row of the refused route must be gone as well as its
    // manifest.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_ven.retorno_roteirizador WHERE nome_arquivo = 'Retorno Integração RAVEX'")), 1);
    EXPECT_NE(pointer(), m_pointerBefore);
}

// Whatever part of the exchange goes wrong, the result must be the same: no manifest, no linked
// order, an unmoved pointer and one log row left to be resolved.
TEST_F(RavexRouteReturnTest, BadRepliesRollBackTheirRouteAndLeaveThePointer)
{
    // The arrange functions get the test as a parameter because the table is built from lambdas
    // that capture nothing. This is also the reason why server, routes and items are public in the
    // fixture.
    struct Case {
        const char* name;
        std::function<void(RavexRouteReturnTest&)> arrange;
        const char* failure;
    };
    // The order of the cases matters, as the server keeps its answers from one to the next. "item
    // list missing" has to come before "item without order", which sets an answer for the items of
    // 5001 that would remain.
    const std::vector<Case> cases = {
        {"data is no list", [](RavexRouteReturnTest& t) { t.server.answerPath("/api/rota", 200, R"({"success":true,"data":{"rotas":[]}})"); },
         "vermelho: Atenção! Falha na Atualização de Rotas - "},
        {"success false", [](RavexRouteReturnTest& t) { t.server.answerPath("/api/rota", 200, R"({"success":false,"data":[]})"); },
         "vermelho: Atenção! Falha na Atualização de Rotas - "},
        {"server error", [](RavexRouteReturnTest& t) { t.server.answerPath("/api/rota", 500, R"({"message":"erro"})"); },
         "vermelho: Atenção! Falha na Atualização de Rotas - "},
        {"route without vehicle", [](RavexRouteReturnTest& t) { t.routes(json::array({{{"id", 5001}}})); },
         "vermelho: Atenção! Falha na Atualização de Rotas - "},
        {"item list missing",
         [](RavexRouteReturnTest& t) { t.routes(json::array({{{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}}})); },
         "vermelho: Atenção! Falha na Atualização de Ítens Rotas - "},
        {"item without order",
         [](RavexRouteReturnTest& t) {
             t.routes(json::array({{{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}}}));
             // A good order comes before the broken item, so that the check on order 10003 below
             // shows that the good one is not kept by itself.
             t.items("5001", json::array({item(10003, 1), {{"id", 3}}}));
         },
         "vermelho: Atenção! Falha na Atualização de Ítens Rotas - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the count of one unresolved row at the end of the loop would include the
        // rows of earlier cases.
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        c.arrange(*this);
        EXPECT_FALSE(processaRetorno().completed);
        EXPECT_TRUE(log.all().contains(QString::fromUtf8(c.failure))) << log.all().toStdString();
        EXPECT_EQ(manifests(), QString());
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_ven.pedido WHERE sequencial_pedido = 10003 AND sequencial_romaneio IS NOT NULL")), 0);
        EXPECT_EQ(pointer(), m_pointerBefore);
        // The failure is on record for the console.
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_mat.integracao_log WHERE resolve_integracao = 1")), 1);
    }
}

// The manifest number is drawn before the route can fail, and the failure is logged under it. A
// sequence is not rolled back with its transaction, so the number can still be read afterwards and
// is not given out again.
TEST_F(RavexRouteReturnTest, AFailedRouteIsLoggedUnderTheManifestNumberItDrew)
{
    struct Case {
        const char* name;
        std::function<void(RavexRouteReturnTest&)> arrange;
    };
    const std::vector<Case> cases = {
        {"unknown plate", [](RavexRouteReturnTest& t) { t.routes(json::array({{{"id", 5002}, {"veiculo", {{"placa", "GHI-9012"}}}}})); }},
        {"items not answered", [](RavexRouteReturnTest& t) { t.routes(json::array({{{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}}})); }},
    };
    // Seven digits: a key written in a short floating form would lose them.
    exec(QStringLiteral("SELECT setval('norva_ven.sq_romaneio', 4999999)"));
    // After setval with 4999999 the first case draws 5000000 and the second 5000001. Written with
    // six significant digits both would be 5e+06, and the key would no longer tell them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM norva_mat.integracao_log"));
        c.arrange(*this);
        EXPECT_FALSE(processaRetorno().completed);
        const QString drawn = scalarText(QStringLiteral("SELECT CAST(last_value AS varchar) FROM norva_ven.sq_romaneio"));
        EXPECT_EQ(scalarText(QStringLiteral("SELECT STRING_AGG(chave, ',') FROM norva_mat.integracao_log WHERE resolve_integracao = 1")),
                  drawn);
    }
    // The inconsistency comes from the first case, hence the first number drawn, the same one that
    // stands as the key in its log row.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CAST(sequencial_romaneio AS varchar) FROM norva_ven.retorno_roteirizador_inconsis\n"
                                        " WHERE placa = 'GHI-9012'")),
              QStringLiteral("5000000"));
}

TEST_F(RavexRouteReturnTest, NoTransactionIsOpenWhileTheServiceIsAwaited)
{
    routes(json::array({
        {{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}},
        {{"id", 5002}, {"veiculo", {{"placa", "DEF-5678"}}}},
    }));
    items("5001", json::array({item(10003, 1)}));
    items("5002", json::array({item(10009, 1)}));
    // Asked on the test's own connection, which is the session the module works in. Its state has
    // to be looked up from another connection, because a session that queries itself always finds
    // itself active.
    const QString pid = scalarText(QStringLiteral("SELECT CAST(pg_backend_pid() AS varchar)"));
    testsupport::OtherConnection other(m_database->conninfo());
    // Looked at from another session while the module waits for each reply.
    QStringList seen;
    // The callback holds references to seen and other, so it is taken off again below once the run
    // is over.
    server.whileAnswering([&](const testsupport::MonitoringServer::Received& request) {
        seen.append(QString::fromStdString(request.path) + QLatin1Char(' ')
                    + other.exec(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = ") + pid));
    });

    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    server.whileAnswering({});
    // An open transaction would show as "idle in transaction". Holding one here would keep row
    // locks for as long as the service takes to reply. The list also proves that the run makes
    // these three requests and no more.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/api/rota idle"), QStringLiteral("/api/rota/5001/itens idle"),
                                 QStringLiteral("/api/rota/5002/itens idle")}));
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10003@1] 5002:2:0.000:[10009@1]"));
}

TEST_F(RavexRouteReturnTest, ASecondSessionRunningTheReturnOfTheCompanyIsRefused)
{
    routes(json::array({{{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}}}));
    items("5001", json::array({item(10003, 1)}));
    testsupport::OtherConnection other(m_database->conninfo());
    // The lock has two keys, the kind of run and the company, so it stops only the same kind of
    // run for the same company.
    const QString keys = QStringLiteral("(%1, 4)").arg(int(ravex::RavexRun::RetornoRotas));
    other.exec(QStringLiteral("SELECT pg_advisory_lock") + keys);

    EXPECT_FALSE(processaRetorno().completed);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("vermelho: Outra sessão já está executando o retorno de rotas Ravex desta empresa.")});
    // The lock is tried before the service is asked, so a refused run costs no request and changes
    // nothing.
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(manifests(), QString());
    EXPECT_EQ(pointer(), m_pointerBefore);

    // Another company's return, or another kind of run of this one, is no hindrance.
    other.exec(QStringLiteral("SELECT pg_advisory_unlock") + keys);
    // Each of these differs from the run's lock in one key only, first in the company and then in
    // the kind of run.
    other.exec(QStringLiteral("SELECT pg_advisory_lock(%1, 7), pg_advisory_lock(%2, 4)")
                   .arg(int(ravex::RavexRun::RetornoRotas))
                   .arg(int(ravex::RavexRun::EnvioPedidos)));
    ASSERT_TRUE(processaRetorno().completed) << log.all().toStdString();
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10003@1]"));
    // The run let go of its lock, also after a failure.
    EXPECT_EQ(other.exec(QStringLiteral("SELECT pg_try_advisory_lock") + keys), QStringLiteral("t"));
    // The successful try above took the lock for this connection, so it must be given back or the
    // next run would be refused. The try is made from the other connection because a session can
    // take its own advisory lock repeatedly, which would prove nothing.
    other.exec(QStringLiteral("SELECT pg_advisory_unlock") + keys);
    server.answerPath("/api/rota", 500, R"({"message":"erro"})");
    EXPECT_FALSE(processaRetorno().completed);
    EXPECT_EQ(other.exec(QStringLiteral("SELECT pg_try_advisory_lock") + keys), QStringLiteral("t"));
}

// The link of order 10003 is not visible while the other session is open. The return has to wait
// for the row and then look at it afresh; with a value read earlier it would overwrite the other
// manifest.
TEST_F(RavexRouteReturnTest, AnOrderLinkedBySessionThisOneWaitedForIsRefused)
{
    routes(json::array({{{"id", 5001}, {"veiculo", {{"placa", "ABC-1234"}}}}}));
    items("5001", json::array({item(10003, 1), item(10009, 2)}));
    // Another session has put order 10003 on a load manifest of its own and not yet committed.
    testsupport::OtherConnection other(m_database->conninfo());
    other.exec(QStringLiteral("BEGIN"));
    // Copies an existing manifest under a new number, so that all its columns are filled without
    // naming them here.
    other.exec(QStringLiteral("CREATE TEMP TABLE outro AS SELECT * FROM norva_ven.romaneio WHERE sequencial_romaneio = 141"));
    other.exec(QStringLiteral("UPDATE outro SET sequencial_romaneio = 990001"));
    other.exec(QStringLiteral("INSERT INTO norva_ven.romaneio SELECT * FROM outro"));
    other.exec(QStringLiteral("UPDATE norva_ven.pedido SET sequencial_romaneio = 990001 WHERE sequencial_pedido = 10003"));

    // Read before the run starts, since this connection is busy and blocked once the return waits.
    const int pid = int(scalarNumber(QStringLiteral("SELECT pg_backend_pid()")));
    std::atomic<bool> finished{false};
    // The return blocks this thread until the other session commits, so the commit has to come
    // from a second one. Nothing else may use the other connection until the join.
    std::thread committer([&] { other.commitWhenWaitedFor(pid, finished); });
    const TripResult result = processaRetorno();
    // Set before the join, to tell the thread that the run is over even if it never had to wait.
    finished = true;
    committer.join();

    EXPECT_TRUE(other.waitedFor()) << "the return waited for the other session's order";
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(log.lines.filter(QStringLiteral("vermelho:")), QStringList{QStringLiteral("vermelho: Pedido já está vinculado a um romaneio")});
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT sequencial_romaneio FROM norva_ven.pedido WHERE sequencial_pedido = 10003")), 990001);
    EXPECT_EQ(manifests(), QStringLiteral("5001:1:0.000:[10009@2]"));
}

TEST(RavexRouteReplies, QueryWindowsAndMoments)
{
    const QDateTime now(QDate(2026, 12, 15), QTime(14, 30, 5, 7));
    EXPECT_EQ(ravex::momentoRavex(now), QStringLiteral("2026-12-15T14:30:05.007Z"));
    // A window is a full day even when only a minute has passed, so the last one normally ends
    // after the present.
    const auto single = ravex::janelasDeConsulta(now.addSecs(-60), now);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.first().second, now.addSecs(-60).addDays(1));
    // Without a pointer the windows start at midnight of the day before: 14 to 15 and 15 to 16
    // December for a run on the 15th.
    const auto first = ravex::janelasDeConsulta(QDateTime(), now);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.first().first, QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(first.last().second, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    // One second over two days needs a third window, as the second one ends a second before now.
    EXPECT_EQ(ravex::janelasDeConsulta(now.addDays(-2).addSecs(-1), now).size(), 3);
}

// Whatever the service answers, reading it either gives routes and items or raises the module's error.
TEST(RavexRouteReplies, ReadersSurviveArbitraryReplies)
{
    const std::vector<std::string> seeds = {
        R"({"success":true,"data":[{"id":1,"veiculo":{"placa":"ABC-1234"},"distanciaAjustadaemMetros":1500}]})",
        R"({"success":true,"data":[{"id":"x","pedido":{"numero":10003,"ordemCarregamento":null}}]})",
        R"({"success":true,"data":[{"veiculo":{"a":[{"Placa":7}]},"id":2.5,"distanciaAjustadaemMetros":"12"}]})",
    };
    // The fixed seed makes every run edit the texts alike, so a failure can be repeated. Plain
    // remainders are used because the standard distributions may give different numbers from one
    // library to another.
    std::mt19937 random(20261215);
    const std::string alphabet = "{}[]\":,0123456789.-eE nulltruefalse\\idveiculoPlacapedidonumeroordemCarregamento";
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[round % seeds.size()];
        const int edits = 1 + int(random() % 6);
        // Erasing can empty the text, and a remainder by its size of 0 would be undefined, so the
        // edits end there.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text.erase(at, 1 + random() % 4); break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        const json reply = json::parse(text, nullptr, false);
        if (reply.is_discarded() || !reply.is_object())
            continue;
        // Only the module's own error is accepted; a JSON library exception getting through fails
        // the test. Both readers get every reply, whichever kind its seed was, and each has its
        // own try so that an error in the first does not skip the second.
        try {
            for (const auto& route : ravex::rotasDaResposta(reply))
                EXPECT_FALSE(route.id.isEmpty());
        } catch (const norva::Error&) {
        }
        try {
            for (const auto& item : ravex::itensDaResposta(reply))
                EXPECT_GT(item.numero, 0);
        } catch (const norva::Error&) {
        }
    }
}

} // namespace
