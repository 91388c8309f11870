/*
 * Runs the command line program against a substitute Ravex service for a manifest with two
 * invoiced orders. Each run is judged from three sides: the program's exit status and coloured
 * lines, the calls in the service's journal, and the ids stored in the database. The stored ids
 * carry state from one run to the next: a run sends what has no id yet and skips the rest. The
 * tests therefore run the program several times in a row, after a full send, a cancellation or a
 * fault that has been lifted.
 */
#include "RavexService.h"
#include "db/Query.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace {

using json = nlohmann::ordered_json;
using services::RavexService;

// The command line `monitor` of company 4 (layout 'X', API 3) against the substitute Ravex service.
// Manifest 141: orders 90040 (loading order 1; invoice 4040 with the CT-e 7101, items 807401-807402)
// and 90041 (loading order 2; invoice 4041 without CT-e, item 807411), both of customer 102 (RVX-PTO-102).
class RavexInvoicedTripLoopTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Port 0 lets the system pick a free port, and the number actually taken is returned.
        const int port = m_service.start(0);
        ASSERT_GT(port, 0);
        // The service addresses are stored in the resource table, so they are rewritten to the
        // chosen port before the program, which reads the same database, is started.
        exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET stored_procedure = REPLACE(stored_procedure, "
                            "'http://127.0.0.1:18088', 'http://127.0.0.1:%1')").arg(port));
    }

    void TearDown() override
    {
        // The service is stopped before the base class takes the test database down.
        m_service.stop();
        DatabaseTest::TearDown();
    }

    testsupport::ProgramRun monitor(const QString& action, int romaneio = 141, const QStringList& more = {})
    {
        // The journal starts empty for each run, so chain() and the journal's size describe the
        // latest run alone.
        m_service.host().journal().clear();
        return testsupport::runRouting(m_database->conninfo(),
                                       QStringList{QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("4"),
                                                   QStringLiteral("--romaneio"), QString::number(romaneio), action}
                                           + more,
                                       true);
    }

    // The calls after the token, ids replaced by N.
    QStringList chain()
    {
        QStringList calls;
        // Matches a path segment made only of digits. A code such as RVX-PTO-102 is kept, so the
        // chains still show which customer was looked up.
        static const std::regex number("/\\d+(/|$)");
        for (const auto& entry : m_service.host().journal().entries()) {
            if (entry.path == RavexService::TokenPath)
                continue;
            std::string path = entry.path;
            path = std::regex_replace(path, number, "/N$1");
            // Done twice because a match also takes the slash after the number: in "/a/1/2" the
            // first pass gives "/a/N/2", as the 2 has lost its leading slash, and the second gives
            // "/a/N/N".
            path = std::regex_replace(path, number, "/N$1");
            calls.append(QString::fromStdString(entry.method + " " + path));
        }
        return calls;
    }

    // All stored ids in one text: trip, deliveries by order, invoices, items, parted by "|", with
    // "-" for a missing one. Nothing sent reads "-|-,-|-,-|-,-,-", and a text without "-" means
    // everything has its id. The COALESCE is needed because STRING_AGG leaves nulls out and "||"
    // with a null gives null.
    QString ids()
    {
        return scalarText(QStringLiteral(
            "SELECT COALESCE((SELECT id_viagem_monitoramento FROM norva_ven.romaneio WHERE sequencial_romaneio = 141), '-') || '|' ||\n"
            "       (SELECT STRING_AGG(COALESCE(id_entrega_monitoramento, '-'), ',' ORDER BY sequencial_pedido) FROM norva_ven.pedido WHERE sequencial_romaneio = 141) || '|' ||\n"
            "       (SELECT STRING_AGG(COALESCE(id_integracao_monitoramento, '-'), ',' ORDER BY id_nota_fiscal) FROM norva_nfe.nota_fiscal WHERE id_nota_fiscal IN (80740, 80741)) || '|' ||\n"
            "       (SELECT STRING_AGG(COALESCE(id_integracao_monitoramento, '-'), ',' ORDER BY id_item_nota) FROM norva_nfe.item_nota WHERE id_nota_fiscal IN (80740, 80741))"));
    }

    RavexService m_service;
};

// The calls of a first complete send, in order: trip, then lookup and creation of each delivery,
// then each invoice followed by its items. The two delivery lookups are alike because both orders
// go to the same customer. The fault tests cut this list by position, so a call added here moves
// their limits.
const QStringList kFullChain = {
    QStringLiteral("GET /api/viagem-faturada/identificador/N"),
    QStringLiteral("POST /api/viagem-faturada"),
    QStringLiteral("GET /api/viagem-faturada/N/entrega/RVX-PTO-102"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega"),
    QStringLiteral("GET /api/viagem-faturada/N/entrega/RVX-PTO-102"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal/N/item"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal/N/item"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal"),
    QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal/N/item"),
};

// One manifest through its whole life: sent, sent again, cancelled, sent once more. The steps
// build on each other's stored ids and cannot be reordered.
TEST_F(RavexInvoicedTripLoopTest, TripDeliveriesInvoicesAndItemsThenCancelClearsEveryId)
{
    testsupport::ProgramRun run = monitor(QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(chain(), kFullChain) << run.output.toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("verde: Notas Fiscais Concluídas")));
    EXPECT_FALSE(run.output.contains(QStringLiteral("ravex-demo")));
    EXPECT_FALSE(ids().contains(QLatin1Char('-'))) << ids().toStdString();

    // The trip.
    const auto trips = m_service.records("viagem-faturada");
    ASSERT_EQ(trips.size(), 1u);
    const json trip = trips[0]["body"];
    EXPECT_EQ(trip["identificador"], "141");
    EXPECT_EQ(trip["tipo"], "DIS");
    EXPECT_EQ(trip["valor"], "844.1");
    EXPECT_EQ(trip["embarcadorId"], "9004");
    EXPECT_EQ(trip["unidadeId"], "4001");
    EXPECT_EQ(trip["veiculoId"], "RVX-VEI-5");
    EXPECT_EQ(trip["transportadoraId"], "RVX-TRP-2");
    EXPECT_EQ(trip["possuiOrdemEspecial"], false);
    // The start time changes from run to run, so only its form is checked: date, time, three
    // decimals and a Z.
    EXPECT_TRUE(std::regex_match(trip["estimativaInicio"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    // One delivery per order, the later loading order first; each invoice under its own order's delivery.
    const auto deliveries = m_service.records("entrega");
    ASSERT_EQ(deliveries.size(), 2u);
    const QString delivery90040 = scalarText(QStringLiteral("SELECT id_entrega_monitoramento FROM norva_ven.pedido WHERE sequencial_pedido = 90040"));
    const QString delivery90041 = scalarText(QStringLiteral("SELECT id_entrega_monitoramento FROM norva_ven.pedido WHERE sequencial_pedido = 90041"));
    // dump() writes the numeric id as plain digits, the same text the database column holds.
    EXPECT_EQ(deliveries[0]["id"].dump(), delivery90041.toStdString());
    EXPECT_EQ(deliveries[0]["body"]["sequencia"], "1");
    EXPECT_EQ(deliveries[0]["body"]["cidade"], "CAMPINAS/SP");
    EXPECT_EQ(deliveries[0]["body"]["cubagem"], 0);
    EXPECT_TRUE(deliveries[0]["body"]["agendamentoDataHora"].is_null());
    const auto invoices = m_service.records("nota-fiscal");
    ASSERT_EQ(invoices.size(), 2u);
    EXPECT_EQ(invoices[0]["body"]["numero"], "4040");
    // The invoices go out in the opposite order to the deliveries, so the parent is compared with
    // the delivery of the invoice's own order and not by position.
    EXPECT_EQ(invoices[0]["parent"].dump(), delivery90040.toStdString());
    EXPECT_EQ(invoices[0]["body"]["numeroCte"], "7101");
    EXPECT_EQ(invoices[0]["body"]["valorCte"], "96.75");
    // This field carries the id Ravex gave the delivery, not the order number 90040.
    EXPECT_EQ(invoices[0]["body"]["numeroPedido"], delivery90040.toStdString());
    EXPECT_EQ(invoices[1]["body"]["numero"], "4041");
    EXPECT_EQ(invoices[1]["parent"].dump(), delivery90041.toStdString());
    // Without a CT-e the three fields are left out altogether, unlike the appointment above, which
    // is sent as null.
    EXPECT_FALSE(invoices[1]["body"].contains("numeroCte"));
    EXPECT_FALSE(invoices[1]["body"].contains("dataEmissaoCte"));
    EXPECT_FALSE(invoices[1]["body"].contains("valorCte"));
    const auto items = m_service.records("item-nota-fiscal");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["body"]["referenciaItem"], "1001");
    EXPECT_EQ(items[0]["body"]["pesoBruto"], "7.5"); // sold by the kilogram
    EXPECT_EQ(items[2]["body"]["produtoId"], "RVX-PRD-3");
    EXPECT_EQ(items[2]["body"]["pesoBruto"], "3.3"); // 3 units of 1,1 kg

    // A second Envia sends nothing new.
    run = monitor(QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    for (const QString& call : chain())
        EXPECT_TRUE(call.startsWith(QStringLiteral("GET "))) << call.toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("destaque: Viagem já está integrada com Ravex")));

    // Cancela: the reason id as a number, every id cleared.
    const QString tripId = scalarText(QStringLiteral("SELECT id_viagem_monitoramento FROM norva_ven.romaneio WHERE sequencial_romaneio = 141"));
    run = monitor(QStringLiteral("cancela"), 141, {QStringLiteral("--yes")});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(chain(), QStringList{QStringLiteral("PUT /api/viagem-faturada/N/cancelar")});
    EXPECT_EQ(m_service.host().journal().last()->body, R"({"motivoId":20020})");
    EXPECT_TRUE(m_service.tripCancelled(tripId.toLongLong()));
    // Every id has to go, not just the trip's, because an id left behind would make the next send
    // skip that record.
    EXPECT_EQ(ids(), QStringLiteral("-|-,-|-,-|-,-,-"));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("verde: Viagem Faturada cancelada com sucesso")));

    // After the cancellation the manifest travels again as a new trip.
    run = monitor(QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(chain(), kFullChain);
    // Two records, because the cancelled trip stays in the service beside the new one.
    EXPECT_EQ(m_service.records("viagem-faturada").size(), 2u);
}

TEST_F(RavexInvoicedTripLoopTest, ARefusedItemStopsTheInvoicesAndTheNextRunSendsOnlyWhatIsMissing)
{
    // The fault is limited to items, so the trip, the deliveries and the first invoice still
    // succeed and store their ids.
    m_service.setKindFault("item-nota-fiscal", services::Fault::SuccessFalse);
    testsupport::ProgramRun run = monitor(QStringLiteral("envia"));
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    EXPECT_FALSE(run.lines.contains(QStringLiteral("verde: Notas Fiscais Concluídas")));
    EXPECT_EQ(run.lines.filter(QStringLiteral("vermelho: ")).size(), 1) << run.output.toStdString();
    // Trip, two deliveries, the first invoice and its first item (refused); nothing after it.
    EXPECT_EQ(chain(), kFullChain.mid(0, 8));
    QString stored = ids();
    // The last group of the text is the three items, none of which has an id.
    EXPECT_TRUE(stored.endsWith(QStringLiteral("|-,-,-"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral(",-|"))) << stored.toStdString(); // the second invoice not sent

    m_service.setKindFault("item-nota-fiscal", services::Fault::None);
    run = monitor(QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // The run picks up in the middle: the trip and both deliveries are only looked up, invoice
    // 4040 is not sent again but its two items are, and then invoice 4041 goes with its single
    // item.
    EXPECT_EQ(chain(), (QStringList{
                           QStringLiteral("GET /api/viagem-faturada/identificador/N"),
                           QStringLiteral("GET /api/viagem-faturada/N/entrega/RVX-PTO-102"),
                           QStringLiteral("GET /api/viagem-faturada/N/entrega/RVX-PTO-102"),
                           QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal/N/item"),
                           QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal/N/item"),
                           QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal"),
                           QStringLiteral("POST /api/viagem-faturada/N/entrega/N/nota-fiscal/N/item"),
                       }));
    EXPECT_FALSE(ids().contains(QLatin1Char('-'))) << ids().toStdString();
    // Totals over both runs: one trip, two deliveries, two invoices and three items show that
    // nothing was created twice and that the refused item left no record.
    EXPECT_EQ(m_service.records("viagem-faturada").size(), 1u);
    EXPECT_EQ(m_service.records("entrega").size(), 2u);
    EXPECT_EQ(m_service.records("nota-fiscal").size(), 2u);
    EXPECT_EQ(m_service.records("item-nota-fiscal").size(), 3u);
}

TEST_F(RavexInvoicedTripLoopTest, AFailedDeliveryLooksUpAndSkipsTheOthersAndStopsBeforeTheInvoices)
{
    // Both deliveries would fail, but only the first is attempted.
    m_service.setKindFault("entrega", services::Fault::ServerError);
    testsupport::ProgramRun run = monitor(QStringLiteral("envia"));
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    // The second order's delivery is looked up but not sent.
    EXPECT_EQ(chain(), kFullChain.mid(0, 5)) << run.output.toStdString();
    // The log has to tell the same story as the journal: two lookups, one delivery sent, one red
    // line.
    EXPECT_EQ(run.lines.filter(QStringLiteral("preto: Localizando Entrega: ")).size(), 2) << run.output.toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral("preto: Entrega do pedido: ")).size(), 1) << run.output.toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral("vermelho: ")).size(), 1) << run.output.toStdString();
    EXPECT_EQ(run.lines.last(), QStringLiteral("preto: Enviando Entrega"));
    EXPECT_FALSE(run.output.contains(QStringLiteral("Enviando Notas Fiscais")));
    // The trip's id is stored although the run failed, which is what lets the next run go on with
    // the same trip. An empty text equals QString(), so a missing id would fail here.
    EXPECT_NE(scalarText(QStringLiteral("SELECT COALESCE(id_viagem_monitoramento, '') FROM norva_ven.romaneio WHERE sequencial_romaneio = 141")),
              QString());

    m_service.setKindFault("entrega", services::Fault::None);
    run = monitor(QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(m_service.records("viagem-faturada").size(), 1u);
    EXPECT_EQ(chain().first(), QStringLiteral("GET /api/viagem-faturada/identificador/N"));
    // The delivery lookup comes straight after the trip lookup, with no creation of a trip between
    // them.
    EXPECT_EQ(chain().at(1), QStringLiteral("GET /api/viagem-faturada/N/entrega/RVX-PTO-102"));
}

TEST_F(RavexInvoicedTripLoopTest, AManifestThatDoesNotQualifyIsRefusedBeforeAnyCall)
{
    const testsupport::ProgramRun run = monitor(QStringLiteral("envia"), 142);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines.filter(QStringLiteral("vermelho: Atenção, romaneio 142 não pode ser enviado como viagem faturada")).size(), 1)
        << run.output.toStdString();
    // The journal counts token requests too, which chain() leaves out, so the refusal has to come
    // before the program even asks for a token.
    EXPECT_EQ(m_service.host().journal().size(), 0u);
}

} // namespace
