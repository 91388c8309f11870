/*
 * Runs the registration of orders and vehicles at Ravex against a fake HTTP server and a real
 * PostgreSQL database. The fixture prepares the replies and starts a new console for a run; the
 * tests then compare the requests received, the coloured log lines and the ids stored in the
 * tables. Requests pile up on the server during a test while the log is cleared before a run, so
 * tests with several runs note the request count first and look at what came after it. The last
 * test drives the same work through the command-line program and checks its exit status.
 */
#include "MonitoringTest.h"
#include "OtherConnection.h"
#include "support/ProgramRun.h"
#include "monitoring/ravex/RavexRunLock.h"
#include "monitoring/TripOperations.h"

#include <QLocale>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace monitoring;
using testsupport::MonitoringTest;
using json = nlohmann::ordered_json;

// Company 4 registers at Ravex (API 3, unit 4001). Order 90030 (customer 105 of type 3, products 1001
// and 1102, items 900301-900302) has nothing at Ravex yet. Vehicle 6: fleet type 1 (12500 kg, 45.5 m3,
// not at Ravex), owner 2 (CNPJ 45987654000110, carrier RVX-TRP-2 already).
class RavexRegistrationTest : public MonitoringTest {
protected:
    // The replies hold the happy path of an order and of a vehicle, with a distinct id per kind of
    // record, so a stored or sent id tells which step it came from. The carrier lookup gets no
    // reply here: tests that expect one set it, and otherwise the 404 at the end answers.
    void SetUp() override
    {
        MonitoringTest::SetUp();
        // This token is the one expected after "Bearer" in the requests. Having it cached keeps a
        // login call out of the exact request lists the tests compare.
        cacheToken(3, QStringLiteral("tk-ravex"), 1);
        server.answerPath("/api/grupo-referencia", 200, R"({"success":true,"data":"GRP-NOVO"})");
        server.answerPath("/api/ponto-referencia", 200, R"({"success":true,"data":"PTO-NOVO"})");
        server.answerPath("/api/produto", 200, R"({"success":true,"data":"PRD-NOVO"})");
        server.answerPath("/api/pedido", 200, R"({"success":true,"data":"PED#7/1"})");
        // The order id contains '#' and '/' so that a run which puts it into the path unescaped
        // cannot reach this reply. Replies are keyed by the decoded path.
        server.answerPath("/api/pedido/PED#7/1/itens", 200, R"({"success":true,"data":"ITM-NOVO"})");
        server.answerPath("/api/tipo-veiculo", 200, R"({"success":true,"data":"TIP-NOVO"})");
        server.answerPath("/api/veiculo", 200, R"({"success":true,"data":"VEI-NOVO"})");
        server.answer(404, R"({"success":false,"message":"não encontrado"})");
    }

    // A new console per call means a second run in the same test knows earlier results from the
    // database, not from the previous console. The log is cleared after open(), so log.lines holds
    // what the action itself wrote.
    TripResult run(TripAction action, qint64 pedido, qint64 vehicle = 0)
    {
        console = std::make_unique<MonitoringConsole>(session(), log);
        console->open({4, 0, {}, pedido, vehicle});
        log.lines.clear();
        return console->run(action);
    }
    TripResult sendOrder(qint64 pedido = 90030) { return run(TripAction::EnviaPedido, pedido); }
    TripResult sendVehicle(qint64 vehicle) { return run(TripAction::EnviaCarga, 0, vehicle); }

    // Lists method and raw target, still percent-encoded, in order of arrival since the start of
    // the test. Use mid() with an earlier count to see one run's requests.
    QStringList targets()
    {
        QStringList all;
        for (const auto& request : server.received())
            all.append(QString::fromStdString(request.method + " " + request.target));
        return all;
    }
    // Searches from the newest request backwards, so with several posts to one path it returns the
    // last body. The path is the decoded one. When nothing matches, the failure is recorded but
    // the caller goes on with a null json.
    json bodyTo(const std::string& path)
    {
        const auto received = server.received();
        for (auto request = received.rbegin(); request != received.rend(); ++request)
            if (request->path == path)
                return json::parse(request->body);
        ADD_FAILURE() << "nothing sent to " << path;
        return json();
    }
    // Takes the table and WHERE clause as one piece of SQL. A row without an id shows as '-',
    // while no rows at all give an empty text, so a missing record is not mistaken for an
    // unregistered one.
    QString ids(const QString& sql) { return scalarText(QStringLiteral("SELECT COALESCE(STRING_AGG(COALESCE(id_integracao_ravex, '-'), ',' ORDER BY 1), '') FROM ") + sql); }
    // Puts the ids in the order they are sent: customer type, customer, the two products, order,
    // the two items. An order with nothing registered reads "-|-|-,-|-|-,-".
    QString orderIds()
    {
        return ids(QStringLiteral("norva_fin.tipo_cliente WHERE sequencial_tipo_cliente = 3")) + QLatin1Char('|')
             + ids(QStringLiteral("norva_fin.cliente WHERE codigo_cliente = 105")) + QLatin1Char('|')
             + ids(QStringLiteral("norva_ven.produto WHERE sequencial_produto IN (1, 5)")) + QLatin1Char('|')
             + ids(QStringLiteral("norva_ven.pedido WHERE sequencial_pedido = 90030")) + QLatin1Char('|')
             + ids(QStringLiteral("norva_ven.item_pedido WHERE sequencial_pedido = 90030"));
    }
    // Runs three columns of the order's register together, so a row marked as sent reads FEAPI. A
    // second row would show as "FEAPI,FEAPI" and no row as an empty text. A row with a null in one
    // of the columns would drop out, as || yields null and STRING_AGG skips it.
    QString register90030()
    {
        return scalarText(QStringLiteral("SELECT COALESCE(STRING_AGG(situacao_pedido || situacao_integracao || nome_arquivo, ','), '')\n"
                                         "  FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90030"));
    }

    // Owns the console of the latest run; the next run() builds its replacement before this one is
    // destroyed.
    std::unique_ptr<MonitoringConsole> console;
};

// The sequence is a chain of dependencies: the point carries the group's id, the order carries the
// point's, and the items carry a product's id and have the order's in their path. Changing the
// order of steps would leave a later body without the id it needs.
TEST_F(RavexRegistrationTest, FreshOrderSendsGroupPointProductsOrderAndItemsOnceEach)
{
    ASSERT_TRUE(sendOrder().completed) << log.all().toStdString();
    // In the target '#' becomes %23 and '/' becomes %2F. Unescaped, '#' would start a fragment and
    // '/' would split the id into two path segments.
    EXPECT_EQ(targets(), (QStringList{
                             QStringLiteral("POST /api/grupo-referencia"),
                             QStringLiteral("POST /api/ponto-referencia"),
                             QStringLiteral("POST /api/produto"),
                             QStringLiteral("POST /api/produto"),
                             QStringLiteral("POST /api/pedido"),
                             QStringLiteral("POST /api/pedido/PED%237%2F1/itens"),
                             QStringLiteral("POST /api/pedido/PED%237%2F1/itens"),
                         }));
    for (const auto& request : server.received())
        EXPECT_EQ(request.authorization, "Bearer tk-ravex");
    // The order has no success line of its own after its POST: the green line for it comes last,
    // once both items are through.
    EXPECT_EQ(log.lines, (QStringList{
                             QStringLiteral("preto: Enviando Tipo de Cliente..."),
                             QStringLiteral("verde: Tipo de Cliente enviado com sucesso..."),
                             QStringLiteral("preto: Enviando Ponto de Referencia..."),
                             QStringLiteral("verde: Ponto de Referência enviado com sucesso..."),
                             QStringLiteral("preto: Enviando Produto: 1001"),
                             QStringLiteral("verde: Produto: 1001 enviado com sucesso!"),
                             QStringLiteral("preto: Enviando Produto: 1102"),
                             QStringLiteral("verde: Produto: 1102 enviado com sucesso!"),
                             QStringLiteral("preto: Enviando Pedido"),
                             QStringLiteral("preto: Enviando Item: 900301"),
                             QStringLiteral("verde: Itens do Pedido: 900301 enviados com sucesso..."),
                             QStringLiteral("preto: Enviando Item: 900302"),
                             QStringLiteral("verde: Itens do Pedido: 900302 enviados com sucesso..."),
                             QStringLiteral("verde: Pedido integrado com sucesso..."),
                         }));
    EXPECT_EQ(orderIds(), QStringLiteral("GRP-NOVO|PTO-NOVO|PRD-NOVO,PRD-NOVO|PED#7/1|ITM-NOVO,ITM-NOVO"));
    EXPECT_EQ(register90030(), QStringLiteral("FEAPI"));

    // Each step sends the ids the previous ones stored.
    EXPECT_EQ(bodyTo("/api/grupo-referencia"), json::parse(R"({"nome":"FOOD SERVICE"})"));
    const json point = bodyTo("/api/ponto-referencia");
    EXPECT_EQ(point["grupoReferenciaId"], "GRP-NOVO");
    EXPECT_EQ(point["endereco"], "RUA XV DE NOVEMBRO, 800");
    EXPECT_EQ(point["cep"], "80020310");
    const json order = bodyTo("/api/pedido");
    EXPECT_EQ(order["pontoReferenciaId"], "PTO-NOVO");
    EXPECT_EQ(order["unidadeId"], "4001");
    EXPECT_EQ(order["numero"], "90030");
    // The expected date is read from the order's row, so the test does not depend on a fixed day.
    // T and .000Z are literals in the format: the milliseconds sent are zero whatever the row
    // holds.
    EXPECT_EQ(QString::fromStdString(order["dataPedido"].get<std::string>()),
              scalarText(QStringLiteral("SELECT TO_CHAR(data_emissao, 'YYYY-MM-DD\"T\"HH24:MI:SS\".000Z\"') FROM norva_ven.pedido "
                                        "WHERE sequencial_pedido = 90030")));
}

// The bodies carry amounts as JSON strings, so a decimal comma from the locale would still be
// valid JSON and pass unnoticed unless the text itself is compared.
TEST_F(RavexRegistrationTest, AmountsAreTextWithADecimalPointAndTheOrderWeighsAllItsItems)
{
    // A workstation that writes decimals with a comma sends the same bodies.
    const QLocale before;
    // The default locale belongs to the whole process. It is put back before the ASSERT, which
    // leaves the function on failure and would otherwise hand the Brazilian locale to the tests
    // that follow.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const TripResult result = sendOrder();
    QLocale::setDefault(before);
    ASSERT_TRUE(result.completed) << log.all().toStdString();
    // 12.5 kg of picanha sold by weight plus 4 units of bacon of 1 kg on average: 16.5, not the first item's 12.5.
    const json order = bodyTo("/api/pedido");
    // The order's totals have two fixed decimals, 16.5 becoming "16.50", unlike the item and
    // product amounts below, which drop trailing zeros.
    EXPECT_EQ(order["pesoBruto"], "16.50");
    EXPECT_EQ(order["pesoLiquido"], "16.50");
    EXPECT_EQ(order["valorPedido"], "1234.56");
    // Index 5 is the first item: group 0, point 1, products 2 and 3, order 4. bodyTo() would give
    // the second item instead. Comparing the raw text also fixes the member order and the quotes
    // around the numbers.
    const std::string item = server.received()[5].body;
    EXPECT_EQ(item, R"({"quantidade":"12.5","valorUnitario":"69.9","produtoId":"PRD-NOVO"})");
    // The last product sent is 1102, the one with an average weight of 1 kg.
    const json product = bodyTo("/api/produto");
    EXPECT_EQ(product["pesoLiquido"], "1");
    EXPECT_EQ(product["pesoBruto"], "1.05");
}

// What is sent depends on which stored ids are missing, so a repeated run is harmless: it makes no
// request, still counts as completed and logs just the final line.
TEST_F(RavexRegistrationTest, RegisteredOrderSendsNothingAndKeepsItsRegisterRow)
{
    ASSERT_TRUE(sendOrder().completed);
    const size_t sent = server.received().size();
    ASSERT_TRUE(sendOrder().completed);
    EXPECT_EQ(server.received().size(), sent);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("verde: Pedido integrado com sucesso...")});
    EXPECT_EQ(register90030(), QStringLiteral("FEAPI"));

    // Only the order missing: the order alone goes, and a pending register row becomes sent.
    exec(QStringLiteral("UPDATE norva_ven.pedido SET id_integracao_ravex = NULL WHERE sequencial_pedido = 90030"));
    // The register row is put back to pending while the items keep their ids. Reading FEAPI once
    // afterwards shows that the existing row was updated and no second one was added.
    exec(QStringLiteral("UPDATE norva_ven.pedido_integracao SET situacao_integracao = 'I' WHERE sequencial_pedido = 90030"));
    ASSERT_TRUE(sendOrder().completed);
    EXPECT_EQ(targets().mid(int(sent)), QStringList{QStringLiteral("POST /api/pedido")});
    EXPECT_EQ(register90030(), QStringLiteral("FEAPI"));
}

// Progress is kept step by step: the ids received before the failure stay stored, which is what
// lets the next run pick up at the items instead of registering the order twice.
TEST_F(RavexRegistrationTest, FailingItemStopsTheRunAndTheNextRunSendsOnlyTheItems)
{
    server.answerPath("/api/pedido/PED#7/1/itens", 500, "<html>fora do ar</html>", "text/html");
    EXPECT_FALSE(sendOrder().completed);
    EXPECT_EQ(log.lines.last(), QStringLiteral("vermelho: Atenção! Falha no Envio de Itens do Pedido - <html>fora do ar</html>, "
                                               "verifique no console de integração"));
    EXPECT_EQ(orderIds(), QStringLiteral("GRP-NOVO|PTO-NOVO|PRD-NOVO,PRD-NOVO|PED#7/1|-,-"));
    // The register row is written only when the whole run succeeds, so a partly sent order has
    // none.
    EXPECT_EQ(register90030(), QString());
    // The newest row of the call log must describe the failed call and be flagged with
    // resolve_integracao 1.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT identificador || '|' || situacao || '|' || resolve_integracao FROM norva_mat.integracao_log\n"
                                        " ORDER BY id_integracao_log DESC LIMIT 1")),
              QStringLiteral("Envio de Itens do Pedido Pendente INCLUSÃO|Integração Pendente (Servidor)|1"));

    const size_t sent = server.received().size();
    server.answerPath("/api/pedido/PED#7/1/itens", 200, R"({"success":true,"data":"ITM-NOVO"})");
    ASSERT_TRUE(sendOrder().completed);
    EXPECT_EQ(targets().mid(int(sent)), (QStringList{QStringLiteral("POST /api/pedido/PED%237%2F1/itens"),
                                                     QStringLiteral("POST /api/pedido/PED%237%2F1/itens")}));
    EXPECT_EQ(register90030(), QStringLiteral("FEAPI"));
}

// Pairs an action with the run whose lock it must take; refusal is the complete log expected when
// another session holds that lock.
struct ConcurrentRunCase {
    const char* name;
    TripAction action;
    ravex::RavexRun run;
    const char* refusal;
};

// The lock is held per kind of run and per company. A refused run must leave no trace besides its
// red line: no request and no row in the call log.
TEST_F(RavexRegistrationTest, ASecondSessionRegisteringForTheCompanyIsRefused)
{
    const ConcurrentRunCase cases[] = {
        {"orders", TripAction::EnviaPedido, ravex::RavexRun::EnvioPedidos,
         "vermelho: Outra sessão já está executando o envio de pedidos à Ravex desta empresa."},
        {"vehicles", TripAction::EnviaCarga, ravex::RavexRun::EnvioVeiculos,
         "vermelho: Outra sessão já está executando o envio de veículos à Ravex desta empresa."},
    };
    // The competing lock needs a connection of its own, because PostgreSQL lets a session take
    // again an advisory lock it already holds.
    testsupport::OtherConnection other(m_database->conninfo());
    server.answerPath("/api/transportadora/documento/45987654000110", 200, R"({"success":true,"id":"RVX-TRP-2"})");
    for (const ConcurrentRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The two-integer form of the advisory lock: the number of the run first, then company 4.
        // It must match the keys the run uses, or the refusal would not happen.
        const QString keys = QStringLiteral("(%1, 4)").arg(int(c.run));
        other.exec(QStringLiteral("SELECT pg_advisory_lock") + keys);
        const size_t before = server.received().size();
        const int rowsBefore = logRows();
        // Order and vehicle are both passed so that one call serves either action.
        EXPECT_FALSE(run(c.action, 90030, 6).completed);
        EXPECT_EQ(log.lines, QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(server.received().size(), before);
        EXPECT_EQ(logRows(), rowsBefore);

        other.exec(QStringLiteral("SELECT pg_advisory_unlock") + keys);
        EXPECT_TRUE(run(c.action, 90030, 6).completed) << log.all().toStdString();
        EXPECT_GT(server.received().size(), before);
        // Getting the lock from the other connection, "t" being the text form of true, proves that
        // the finished run released it although its own session is still open. It is then unlocked
        // again so that the check leaves nothing held.
        EXPECT_EQ(other.exec(QStringLiteral("SELECT pg_try_advisory_lock") + keys), QStringLiteral("t"));
        other.exec(QStringLiteral("SELECT pg_advisory_unlock") + keys);
    }
}

// Another session stores the order's Ravex id while this run, which read the order without it, is on
// its way: the run waits for that session and does not send the order a second time.
TEST_F(RavexRegistrationTest, AnIdStoredBySessionThisOneWaitedForIsNotSentAgain)
{
    // The items must go under the id stored by the other session, so that path needs a reply too.
    server.answerPath("/api/pedido/PED-OUTRA/itens", 200, R"({"success":true,"data":"ITM-NOVO"})");
    testsupport::OtherConnection other(m_database->conninfo());
    // The update stays uncommitted: this run still reads the order without an id, but has to wait
    // as soon as it tries to lock or change the same row.
    other.exec(QStringLiteral("BEGIN"));
    other.exec(QStringLiteral("UPDATE norva_ven.pedido SET id_integracao_ravex = 'PED-OUTRA' WHERE sequencial_pedido = 90030"));

    // Read before the thread starts, so that the run's connection is not used from two threads.
    // The pid identifies which backend the other session should see waiting.
    const int pid = int(scalarNumber(QStringLiteral("SELECT pg_backend_pid()")));
    std::atomic<bool> finished{false};
    std::thread committer([&] { other.commitWhenWaitedFor(pid, finished); });
    const TripResult result = sendOrder();
    // Set before join() so that the thread can learn the run is over even if the run did not wait.
    // The main thread touches the other connection again only after the join.
    finished = true;
    committer.join();

    EXPECT_TRUE(other.waitedFor()) << "the run waited for the other session's order";
    ASSERT_TRUE(result.completed) << log.all().toStdString();
    // POST /api/pedido is absent: after the wait the run found PED-OUTRA in the row and went
    // straight to the items.
    EXPECT_EQ(targets(), (QStringList{
                             QStringLiteral("POST /api/grupo-referencia"),
                             QStringLiteral("POST /api/ponto-referencia"),
                             QStringLiteral("POST /api/produto"),
                             QStringLiteral("POST /api/produto"),
                             QStringLiteral("POST /api/pedido/PED-OUTRA/itens"),
                             QStringLiteral("POST /api/pedido/PED-OUTRA/itens"),
                         }));
    EXPECT_EQ(orderIds(), QStringLiteral("GRP-NOVO|PTO-NOVO|PRD-NOVO,PRD-NOVO|PED-OUTRA|ITM-NOVO,ITM-NOVO"));
}

struct ReplyCase {
    const char* name;
    int status;
    const char* body;
    const char* contentType;
};

// A reply counts as success only with a good HTTP status, a JSON body, success true and a
// non-empty id; each case breaks one of these. The 500 with a perfect body shows that the status
// is checked as well. As nothing gets stored, the cases can follow one another without a cleanup.
TEST_F(RavexRegistrationTest, AnythingButSuccessWithAnIdStopsWithoutStoringIt)
{
    const ReplyCase cases[] = {
        {"success false", 200, R"({"success":false,"data":"GRP-NOVO"})", "application/json"},
        {"server error", 500, R"({"success":true,"data":"GRP-NOVO"})", "application/json"},
        {"not JSON", 200, "<html>ok</html>", "text/html"},
        {"success without id", 200, R"({"success":true,"data":""})", "application/json"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.answerPath("/api/grupo-referencia", c.status, c.body, c.contentType);
        const size_t before = server.received().size();
        const TripResult result = sendOrder();
        EXPECT_FALSE(result.completed);
        // One request more means that the run stopped at the group, the first step, and did not
        // try it again.
        EXPECT_EQ(server.received().size(), before + 1);
        EXPECT_EQ(log.lines.last(), QStringLiteral("vermelho: Atenção! Falha no Envio do Grupo de Referência - ")
                                        + QString::fromUtf8(c.body) + QStringLiteral(", verifique no console de integração"));
        EXPECT_EQ(orderIds(), QStringLiteral("-|-|-,-|-|-,-"));
        EXPECT_EQ(result.failure.situation, QStringLiteral("Envio de Grupo de Referência Pendente"));
    }
}

// An empty setup runs no SQL. In sentCarrier null and empty differ: null means that no vehicle is
// sent, while an empty text means that it is sent with an empty transportadoraId.
struct VehicleCase {
    const char* name;
    qint64 vehicle;
    const char* setup;
    const char* carrierReply; // reply of the lookup; null: no lookup expected
    QStringList calls;
    bool completed;
    bool notLocated;         // "Transportadora não localizada" is logged as a notice
    const char* sentCarrier; // transportadoraId of the vehicle sent
    const char* redLine = nullptr; // the unknown carrier, with its pending row in the call log
};

// The carrier is looked up by the owner's CNPJ. An id found replaces the stored one; if none is
// found, the stored id is used and a notice logged; with neither, the vehicle is held back. An
// owner with a null or blank CNPJ skips the lookup, and the vehicle goes even without a carrier
// id.
TEST_F(RavexRegistrationTest, VehicleGoesWithTheCarrierIdTheLookupFound)
{
    const QString type = QStringLiteral("POST /api/tipo-veiculo");
    const QString lookup2 = QStringLiteral("GET /api/transportadora/documento/45987654000110");
    const QString vehicle = QStringLiteral("POST /api/veiculo");
    const VehicleCase cases[] = {
        {"carrier found under a new id", 6, "", R"({"success":true,"id":"TRP-ACHADA"})", {type, lookup2, vehicle}, true, false, "TRP-ACHADA"},
        {"carrier not found at Ravex, id kept from before", 6, "", R"({"success":false})", {type, lookup2, vehicle}, true, true, "RVX-TRP-2"},
        {"owner without carrier id and not found", 1, "", R"({"success":false,"message":"Transportadora não encontrada"})",
         {type, QStringLiteral("GET /api/transportadora/documento/33444555000102")}, false, false, nullptr,
         "vermelho: Atenção! Transportadora 33444555000102 não localizada na Ravex, o veículo ABC-1234 não foi enviado, "
         "verifique no console de integração"},
        {"owner without CNPJ but with a carrier id: no lookup", 6,
         "UPDATE norva_fro.proprietario SET cnpj_cpf = NULL WHERE codigo_proprietario = 2", nullptr, {type, vehicle}, true, false, "RVX-TRP-2"},
        {"owner without CNPJ nor carrier id: the vehicle still goes", 6,
         "UPDATE norva_fro.proprietario SET cnpj_cpf = ' ', id_integracao_ravex = NULL WHERE codigo_proprietario = 2", nullptr,
         {type, vehicle}, true, false, ""},
        {"vehicle and type at Ravex already: the carrier is still refreshed", 5, "", R"({"success":true,"id":"TRP-ACHADA"})",
         {lookup2}, true, false, nullptr},
    };
    for (const VehicleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The transaction undoes the setup and the ids stored by the case. Without it the second
        // case would find vehicle 6 and its type registered by the first and send neither.
        exec(QStringLiteral("BEGIN"));
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        // Both owners' documents get the same reply, since the vehicle decides which one is asked
        // for. With a null reply the earlier ones stay on the server, and the comparison of calls
        // reveals an unwanted lookup.
        if (c.carrierReply) {
            server.answerPath("/api/transportadora/documento/45987654000110", 200, c.carrierReply);
            server.answerPath("/api/transportadora/documento/33444555000102", 200, c.carrierReply);
        }
        const size_t before = server.received().size();
        // The checks in this loop are EXPECTs so that a failure still reaches the ROLLBACK; an
        // ASSERT would leave the transaction open.
        EXPECT_EQ(sendVehicle(c.vehicle).completed, c.completed) << log.all().toStdString();
        EXPECT_EQ(targets().mid(int(before)), c.calls);
        EXPECT_EQ(log.lines.contains(QStringLiteral("destaque: Transportadora não localizada")), c.notLocated)
            << log.all().toStdString();
        EXPECT_EQ(log.lines.filter(QStringLiteral("vermelho:")), c.redLine ? QStringList{QString::fromUtf8(c.redLine)} : QStringList());
        // A pending lookup row is expected just for the unknown carrier, with the reply kept word
        // for word. In the other cases the query must give an empty text, also when the notice was
        // logged.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT COALESCE(STRING_AGG(identificador || '|' || chave || '|' || resolve_integracao || '|'\n"
                                            "                           || json_retorno, ','), '')\n"
                                            "  FROM norva_mat.integracao_log WHERE identificador LIKE 'Consulta de Transportadora Pendente%'")),
                  c.redLine ? QStringLiteral("Consulta de Transportadora Pendente CONSULTA|1|1|") + QString::fromUtf8(c.carrierReply)
                            : QString());
        if (c.sentCarrier) {
            EXPECT_EQ(bodyTo("/api/veiculo")["transportadoraId"], c.sentCarrier);
            EXPECT_EQ(scalarText(QStringLiteral("SELECT id_integracao_ravex FROM norva_fro.equipamento WHERE codigo_equipamento = %1")
                                     .arg(c.vehicle)),
                      QStringLiteral("VEI-NOVO"));
        }
        exec(QStringLiteral("ROLLBACK"));
    }
}

// Raw bodies are compared so that weight, volume and tare swapped between members, or sent as
// numbers instead of text, make the test fail.
TEST_F(RavexRegistrationTest, VehicleCapacitiesAreTextEachInItsOwnMember)
{
    server.answerPath("/api/transportadora/documento/45987654000110", 200, R"({"success":true,"id":"RVX-TRP-2"})");
    ASSERT_TRUE(sendVehicle(6).completed) << log.all().toStdString();
    // Fleet type 1: 12500 kg and 45.5 m3; the heaviest tare of its vehicles is vehicle 8's (4000 + 8 x 250.5).
    EXPECT_EQ(server.received()[0].body,
              R"({"nome":"TRANSPORTES RÁPIDO NORTE LTDA","peso":"12500","cubagem":"45.5","tara":"6004","descricao":"","ehCavalo":false})");
    // Index 1 is the carrier lookup, so the vehicle is at 2. The vehicle sends its own tare, 5503
    // = 4000 + 6 x 250.5, not the 6004 sent for its type.
    EXPECT_EQ(server.received()[2].body,
              R"({"transportadoraId":"RVX-TRP-2","tipoVeiculoId":"TIP-NOVO","frota":"FROTA-006","placa":"PQR 7890","peso":"12500",)"
              R"("cubagem":"45.5","tara":"5503","eixos":"3","spot":false,"estrangeiro":false})");
    EXPECT_EQ(scalarText(QStringLiteral("SELECT id_integracao_ravex FROM norva_fro.tipo_frota WHERE codigo_tipo = 1")),
              QStringLiteral("TIP-NOVO"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT chave || '|' || identificador FROM norva_mat.integracao_log\n"
                                        " ORDER BY id_integracao_log DESC LIMIT 1")),
              QStringLiteral("6|VEI-NOVO INCLUSÃO"));
}

// A lookup answered with a 500 is a failed call and ends the run, unlike a 200 with success false,
// which means that the carrier is unknown and lets a vehicle with a stored carrier id go on.
TEST_F(RavexRegistrationTest, CarrierLookupThatFailsStopsBeforeTheVehicle)
{
    server.answerPath("/api/transportadora/documento/45987654000110", 500, "<html>erro</html>", "text/html");
    EXPECT_FALSE(sendVehicle(5).completed);
    EXPECT_EQ(log.lines.last(), QStringLiteral("vermelho: Atenção! Falha na Consulta da Transportadora - <html>erro</html>, "
                                               "verifique no console de integração"));
    EXPECT_EQ(targets().size(), 1);
}

// The exit status tells the outcomes apart: 0 when everything was sent, 1 when something could not
// be sent or found, 2 when the arguments are wrong.
TEST_F(RavexRegistrationTest, CommandLineSendsEachOrderOrVehicleAndEndsByTheResults)
{
    const QString db = m_database->conninfo();
    // The program runs on the test's database for company 4, and its messages are read from its
    // output instead of the fixture's log.
    const auto monitor = [&](const QStringList& arguments) {
        return testsupport::runRouting(db, QStringList{QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("4")} + arguments);
    };
    testsupport::ProgramRun orders = monitor({QStringLiteral("--orders"), QStringLiteral("90031,90030")});
    EXPECT_EQ(orders.status, 0) << orders.output.toStdString();
    EXPECT_EQ(orders.lines.filter(QStringLiteral("verde: Pedido integrado com sucesso...")).size(), 2);
    // The token must not show up in what the program prints.
    EXPECT_FALSE(orders.output.contains(QStringLiteral("tk-ravex")));
    // 90031's customer and product were at Ravex already: one reference point and two products in all.
    EXPECT_EQ(orders.lines.filter(QStringLiteral("preto: Enviando Ponto de Referencia")).size(), 1);
    EXPECT_EQ(orders.lines.filter(QStringLiteral("preto: Enviando Produto")).size(), 2);

    // Vehicle 1's owner is not at Ravex: the vehicle is not sent, said in red and by the run's status.
    server.answerPath("/api/transportadora/documento/45987654000110", 200, R"({"success":true,"id":"RVX-TRP-2"})");
    // Vehicles may be given by plate or by code: pqr7890 finds the plate "PQR 7890" despite the
    // case and the space. The lookup for vehicle 1 has no reply of its own, so the 404 from
    // SetUp() answers, and that counts as a carrier not found. One vehicle held back is enough for
    // status 1, though the other was sent.
    testsupport::ProgramRun vehicles = monitor({QStringLiteral("--vehicles"), QStringLiteral("pqr7890,1")});
    EXPECT_EQ(vehicles.status, 1) << vehicles.output.toStdString();
    EXPECT_TRUE(vehicles.lines.contains(QStringLiteral("verde: Veículo enviado com sucesso...")));
    EXPECT_TRUE(vehicles.lines.last().startsWith(QStringLiteral("vermelho: Atenção! Transportadora 33444555000102 não localizada")))
        << vehicles.output.toStdString();

    // A plate that matches no vehicle is a failed run, not a wrong command line.
    EXPECT_EQ(monitor({QStringLiteral("--vehicles"), QStringLiteral("ZZZ-0000")}).status, 1);
    // Wrong usage covers an order number that is not numeric, --orders together with --all, and
    // --all followed by the word envia.
    for (const QStringList& wrong : {QStringList{QStringLiteral("--orders"), QStringLiteral("90030,x")},
                                     QStringList{QStringLiteral("--orders"), QStringLiteral("90030"), QStringLiteral("--all")},
                                     QStringList{QStringLiteral("--all"), QStringLiteral("envia")}})
        EXPECT_EQ(monitor(wrong).status, 2) << wrong.join(u' ').toStdString();
}

} // namespace
