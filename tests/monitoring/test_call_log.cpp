/*
 * Checks what is written to the integration log and how its time pointer is read back. The first
 * tests need no database: they take the functions that turn an HTTP status into a situation and
 * that parse the pointer. The next ones write through GravaLogIntegracao and read the table again,
 * to see the row, the moved pointer and the refusal of unregistered resources. The last two limit
 * how much of a large reply is kept, first through a whole ProcessaRetorno run and then on a
 * single element.
 */
#include "MonitoringTest.h"
#include "core/Error.h"
#include "db/Query.h"
#include "support/TestDatabase.h"
#include "monitoring/CallLog.h"
#include "monitoring/IntegrationRegistry.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace monitoring;

struct StatusCase {
    int status;
    const char* situacao;
    // 1 while the integration still has to be resolved, 0 once it is concluded.
    int resolve;
};

TEST(CallLogSituation, StatusBands)
{
    // Takes the statuses at both edges of each band. The bands are narrower than HTTP's classes:
    // 414 is still the client's error but 415 is already unknown, and 511 is the server's while
    // 512 is not. 999 is an extra value counted with the client's errors.
    const StatusCase cases[] = {
        {200, "Integração Concluida", 0},          {299, "Integração Concluida", 0},
        {300, "Integração Pendente (Cliente)", 1}, {414, "Integração Pendente (Cliente)", 1},
        {415, "ERRO DESCONHECIDO", 1},             {499, "ERRO DESCONHECIDO", 1},
        {500, "Integração Pendente (Servidor)", 1}, {511, "Integração Pendente (Servidor)", 1},
        {512, "ERRO DESCONHECIDO", 1},             {0, "ERRO DESCONHECIDO", 1},
        {999, "Integração Pendente (Cliente)", 1}, {199, "ERRO DESCONHECIDO", 1},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(situacaoDoStatus(c.status), QString::fromUtf8(c.situacao)) << c.status;
        EXPECT_EQ(resolveIntegracao(c.status), c.resolve) << c.status;
    }
    // The last argument turns a good status into an unknown one that stays to be resolved, as for
    // a 200 whose content is of no use. A status that is an error already keeps its own situation.
    EXPECT_EQ(situacaoDoStatus(200, true), QStringLiteral("ERRO DESCONHECIDO"));
    EXPECT_EQ(resolveIntegracao(200, true), 1);
    EXPECT_EQ(situacaoDoStatus(500, true), QStringLiteral("Integração Pendente (Servidor)"));
    // Without a text the kind stands alone, with no space before it.
    EXPECT_EQ(identificador(QString(), OperationKind::Consulta), QStringLiteral("CONSULTA"));
    EXPECT_EQ(identificador(QStringLiteral("Envio de Viagem Concluído"), OperationKind::Inclusao),
              QStringLiteral("Envio de Viagem Concluído INCLUSÃO"));
    EXPECT_EQ(keyText(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(keyText(0), QStringLiteral("0"));
}

// Spaces around the pointer are ignored. Anything else that differs from DD/MM/YYYY HH:MM:SS, a
// date in ISO order, a missing time, 31 February or hour 25, gives an invalid value and not an
// approximate one.
TEST(IntegrationPointer, ReadsOnlyItsOwnForm)
{
    EXPECT_EQ(readPointer(QStringLiteral(" 15/12/2026 09:05:00 ")), QDateTime(QDate(2026, 12, 15), QTime(9, 5), Qt::UTC));
    for (const char* bad : {"", "2026-12-15 09:05:00", "31/02/2026 10:00:00", "15/12/2026", "15/12/2026 25:00:00", "x y"})
        EXPECT_FALSE(readPointer(QString::fromLatin1(bad)).isValid()) << bad;
}

// The server's own form is read without Qt's format parser; it must agree with it on every such text.
TEST(IntegrationPointer, ReadsTheServersFormAsTheFormatParserDoes)
{
    std::mt19937 random(20261218);
    // Pads with zeros, so 5 becomes "05". The upper limits used below go a little beyond the valid
    // ones, such as day 35, month 14 and second 61, so that accepted and rejected texts both turn
    // up.
    const auto digits = [&](int count, int top) { return QString::number(std::uniform_int_distribution<int>(0, top)(random)).rightJustified(count, u'0'); };
    for (int i = 0; i < 3000; ++i) {
        const QString day = digits(2, 35) + u'/' + digits(2, 14) + u'/' + digits(4, 2999);
        const QString time = digits(2, 25) + u':' + digits(2, 61) + u':' + digits(2, 61);
        const QDate date = QDate::fromString(day, QStringLiteral("dd/MM/yyyy"));
        const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
        // If either half is invalid the expected result is the null QDateTime, so the two readers
        // must also agree on what they reject.
        const QDateTime expected = date.isValid() && clock.isValid() ? QDateTime(date, clock, Qt::UTC) : QDateTime();
        EXPECT_EQ(readPointer(day + u' ' + time), expected) << (day + u' ' + time).toStdString();
    }
}

class CallLogTest : public testsupport::DatabaseTest {};

TEST_F(CallLogTest, RowCarriesServerTimeSituationAndMovesThePointer)
{
    // A pointer years in the past makes the move visible: after the write it must lie within a
    // minute of the present.
    exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET ponteiro_integracao = '01/01/2020 00:00:00' WHERE id_integracao_recurso = 105"));
    const CallLogEntry entry{QStringLiteral("CONSULTALIBERACAOVIAGEM"), OperationKind::Consulta, QStringLiteral("Consulta"),
                             QStringLiteral("{\"status\":\"DONE\"}"), QStringLiteral("http://x"), QStringLiteral("101"), 415, 1, false};
    ASSERT_TRUE(GravaLogIntegracao(session(), entry));

    // Both differences are taken inside the query against the server's own clock, so the clock and
    // time zone of the machine running the test do not matter.
    db::Query row(session(), QStringLiteral(
        "SELECT id_integracao_log, id_integracao_recurso, identificador, chave, situacao, json_envio, json_retorno,\n"
        "       mensagem_retorno, resolve_integracao,\n"
        "       ABS(EXTRACT(EPOCH FROM TO_TIMESTAMP(timestamp_log, 'DD/MM/YYYY HH24:MI:SS')::timestamp - LOCALTIMESTAMP)) desvio,\n"
        "       (SELECT ABS(EXTRACT(EPOCH FROM TO_TIMESTAMP(ponteiro_integracao, 'DD/MM/YYYY HH24:MI:SS')::timestamp - LOCALTIMESTAMP))\n"
        "          FROM norva_mat.integracao_recurso WHERE id_integracao_recurso = 105) desvio_ponteiro\n"
        "  FROM norva_mat.integracao_log"));
    row.open();
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_GE(row.value(0, QStringLiteral("id_integracao_log")).toInt(), 1600000);
    EXPECT_EQ(row.value(0, QStringLiteral("id_integracao_recurso")).toInt(), 105);
    EXPECT_EQ(row.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("Consulta CONSULTA"));
    EXPECT_EQ(row.value(0, QStringLiteral("chave")).toString(), QStringLiteral("101"));
    // Follows from status 415, which lies just outside the client's band, and so does the 1 in
    // resolve_integracao.
    EXPECT_EQ(row.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("ERRO DESCONHECIDO"));
    EXPECT_EQ(row.value(0, QStringLiteral("json_envio")).toString(), QStringLiteral("http://x"));
    EXPECT_EQ(row.value(0, QStringLiteral("mensagem_retorno")).toString(), row.value(0, QStringLiteral("json_retorno")).toString());
    EXPECT_EQ(row.value(0, QStringLiteral("resolve_integracao")).toInt(), 1);
    EXPECT_LT(row.value(0, QStringLiteral("desvio")).toDouble(), 60);
    EXPECT_LT(row.value(0, QStringLiteral("desvio_ponteiro")).toDouble(), 60);
}

TEST_F(CallLogTest, UnregisteredResourceWritesNothing)
{
    // A name that no API has, a known name under an API that does not exist, and a name that
    // belongs to another API: the resource is looked up by both together. The write reports false
    // and leaves no row.
    for (const auto& [resource, api] : {std::pair{"naoExiste", 1}, std::pair{"Authenticate", 99}, std::pair{"liberarViagem", 2}})
        EXPECT_FALSE(GravaLogIntegracao(session(), {QString::fromLatin1(resource), OperationKind::Inclusao, {}, {}, {}, {}, 200, api, false}))
            << resource;
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_mat.integracao_log")), 0);
}

TEST_F(CallLogTest, UnknownSequenceNamesItself)
{
    // The first name has its spaces trimmed in the message. The second exists but is a table, and
    // the third is treated as a name as a whole, so it too is reported as a missing sequence.
    for (const char* name : {" norva_mat.sq_nao_existe ", "norva_mat.integracao_log", "dual; drop table x"}) {
        try {
            Sequence(session(), QString::fromUtf8(name));
            ADD_FAILURE() << name;
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Sequence %1 não existe!").arg(QString::fromUtf8(name).trimmed())) << name;
        }
    }
    EXPECT_GE(Sequence(session(), QStringLiteral("NORVA_MAT.SQ_INTEGRACAO_LOG")), 1600000);
}

class RouteItemsLogTest : public testsupport::MonitoringTest {};

// A route of company 4 whose items reply names one free order and then hundreds that are not the
// company's: each order's row keeps its own item and the reply's size, so the log grows with the reply.
TEST_F(RouteItemsLogTest, EachOrdersRowKeepsItsOwnItemAndTheReplysSize)
{
    using json = nlohmann::ordered_json;
    // A token one minute old spares the run a token request.
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET ponteiro_integracao = "
                        "TO_CHAR(LOCALTIMESTAMP - INTERVAL '1 hour', 'DD/MM/YYYY HH24:MI:SS') WHERE id_integracao_recurso = 310"));
    server.answer(404, R"({"success":false})");
    server.answerPath("/api/rota", 200, json{{"success", true}, {"data", {{{"id", 501}, {"veiculo", {{"placa", "ABC-1234"}}}}}}}.dump());
    json items = json::array({{{"pedido", {{"numero", 10003}, {"ordemCarregamento", 1}}}}});
    constexpr int refusedOrders = 400;
    // The order number repeats, but the loading order runs from 2 to 401, so no two items are
    // alike and a row holding its neighbour's item would be noticed. The 400 letters make the
    // reply large.
    for (int i = 0; i < refusedOrders; ++i)
        items.push_back({{"pedido", {{"numero", 90025}, {"ordemCarregamento", i + 2}}}, {"observacao", std::string(400, 'o')}});
    const std::string reply = json{{"success", true}, {"data", items}}.dump();
    server.answerPath("/api/rota/501/itens", 200, reply);

    MonitoringConsole console(session(), log);
    console.open({4, 0, {}, 0, 0, 0});
    // The refused orders keep the action from completing, although the first order goes through.
    EXPECT_FALSE(console.run(TripAction::ProcessaRetorno).completed);

    const QString size = QStringLiteral(" (resposta de %1 bytes)").arg(reply.size());
    db::Query rows(session(), QStringLiteral(
        "SELECT l.identificador, l.json_retorno, l.mensagem_retorno FROM norva_mat.integracao_log l\n"
        " WHERE l.id_integracao_recurso = 311 ORDER BY l.id_integracao_log"));
    rows.open();
    ASSERT_EQ(rows.rowCount(), refusedOrders + 1);
    EXPECT_EQ(rows.value(0, 0).toString(), QStringLiteral("Atualização de Ítens Rotas Concluído INCLUSÃO"));
    // The ordered JSON type keeps the keys as they were inserted, so the item's text can be
    // compared character by character. The size added after it is that of the whole reply.
    EXPECT_EQ(rows.value(0, 1).toString(), QString::fromStdString(items[0].dump()) + size);
    for (int i = 1; i <= refusedOrders; ++i) {
        EXPECT_EQ(rows.value(i, 0).toString(), QStringLiteral("Atualização de Ítens Rotas Pendente INCLUSÃO"));
        EXPECT_EQ(rows.value(i, 1).toString(), QString::fromStdString(items[size_t(i)].dump()) + size) << i;
        EXPECT_EQ(rows.value(i, 2).toString(), rows.value(i, 1).toString());
    }
    // An item is stored twice in its row, in json_retorno and mensagem_retorno, so the sum is
    // about twice the reply. With the whole reply in both columns of 401 rows it would be about
    // 802 times.
    EXPECT_LT(scalarNumber(QStringLiteral("SELECT SUM(LENGTH(json_retorno) + LENGTH(mensagem_retorno)) FROM norva_mat.integracao_log")),
              4.0 * double(reply.size()));
}

TEST(ElementReplyText, AHugeElementIsKeptByItsStart)
{
    const nlohmann::ordered_json element = {{"pedido", {{"numero", 7}}}, {"x", std::string(1 << 20, 'x')}};
    // The second argument is the size to report, 2097152, and need not match the element, which is
    // about half as large.
    const QString text = elementReplyText(element, 1 << 21);
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"pedido":{"numero":7},"x":"xxx)")));
    EXPECT_TRUE(text.endsWith(QString(QChar(0x2026)) + QStringLiteral(" (resposta de 2097152 bytes)")));
    // The text is cut at kElementReplyCharacters; the ellipsis and the size note after it take 29
    // characters here, within the 40 allowed.
    EXPECT_LE(text.size(), kElementReplyCharacters + 40);
}

} // namespace
