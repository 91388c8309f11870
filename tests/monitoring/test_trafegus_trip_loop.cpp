/*
 * Drives the monitoring command from start to end: the program runs on the test database, talks to
 * a Trafegus substitute inside the test process, and the test then checks both sides. The
 * substitute's journal shows which calls were made and in which order, the database shows the
 * state kept for the manifest. That state decides what a later run may do: 0 can be sent, 1 is
 * inserted and needs resolve, 2 is effective and 3 is cancelled. Each run empties the journal
 * first, so its calls must be checked before the next run.
 */
#include "TrafegusService.h"
#include "db/Query.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"
#include "monitoring/trafegus/TrafegusTrip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;
using services::TrafegusService;

// The command line `monitor` of company 3 (layout 'T', API 2) against the substitute Trafegus service.
// Manifest 102: vehicle DEF 5678 unknown at Trafegus, driver 2 (CPF 22233344455) known, no helper,
// carrier 45987654000110 known. Manifest 101: vehicle ABC-1234, driver 1 (unknown), helper 2.
class TrafegusTripLoopTest : public testsupport::DatabaseTest {
protected:
    // Port 0 lets the system choose a free one, so the address becomes known only after the start.
    // It is then written into the stored resource definitions, from which the program takes its
    // addresses; the service therefore has to start before the update and before any run.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        const int port = m_service.start(0);
        ASSERT_GT(port, 0);
        exec(QStringLiteral("UPDATE norva_mat.integracao_recurso SET stored_procedure = REPLACE(stored_procedure, "
                            "'http://127.0.0.1:18087', 'http://127.0.0.1:%1')").arg(port));
    }

    void TearDown() override
    {
        m_service.stop();
        DatabaseTest::TearDown();
    }

    // The journal is emptied here, but records inserted at the service and its faults stay. That
    // way a case can play several runs against the same service and still see the calls of each
    // alone.
    testsupport::ProgramRun monitor(int romaneio, const QString& action, const QStringList& more = {})
    {
        m_service.host().journal().clear();
        return testsupport::runRouting(m_database->conninfo(),
                                       QStringList{QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("3"),
                                                   QStringLiteral("--romaneio"), QString::number(romaneio), action}
                                           + more,
                                       true);
    }

    // Gives method and path without the common base path, in the order the calls arrived.
    // Comparing the whole list also proves that no further call was made.
    QStringList chain()
    {
        QStringList calls;
        for (const auto& entry : m_service.host().journal().entries())
            calls.append(QString::fromStdString(entry.method + " " + entry.path.substr(std::string(TrafegusService::BasePath).size())));
        return calls;
    }

    // A state that is NULL counts as 0, a manifest not yet sent.
    int status(int romaneio)
    {
        return int(scalarNumber(QStringLiteral("SELECT COALESCE(status_monitoramento, 0) FROM norva_ven.romaneio WHERE sequencial_romaneio = %1").arg(romaneio)));
    }
    QString tripCode(int romaneio)
    {
        return scalarText(QStringLiteral("SELECT COALESCE(id_viagem_trafegus, '') FROM norva_ven.romaneio WHERE sequencial_romaneio = %1").arg(romaneio));
    }

    // Belongs to the fixture, which is made anew for each test, so registered vehicles, trips and
    // faults do not carry over to the next one.
    TrafegusService m_service;
};

TEST_F(TrafegusTripLoopTest, UnknownVehicleKnownDriverNoHelperGoesThroughInsertEffectiveAndCancel)
{
    testsupport::ProgramRun run = monitor(102, QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // An unknown vehicle costs a search and an insert, a known driver or carrier only the search,
    // and a missing helper no call at all. The trip is inserted first and made effective by a
    // separate status call, which needs the code given by the insert.
    EXPECT_EQ(chain(), (QStringList{
                           QStringLiteral("GET /veiculo/DEF5678"),
                           QStringLiteral("POST /veiculo"),
                           QStringLiteral("GET /motorista/22233344455"),
                           QStringLiteral("GET /transportador/45987654000110"),
                           QStringLiteral("POST /viagem"),
                           QStringLiteral("PUT /viagem/%1/status").arg(tripCode(102)),
                       }));
    // Every request must carry both headers, not just the first. The search from position 0 yields
    // 0 only if the value begins with "Basic ".
    for (const auto& entry : m_service.host().journal().entries()) {
        EXPECT_EQ(entry.header("x-app-trafegus"), "123");
        EXPECT_EQ(entry.header("authorization").rfind("Basic ", 0), 0u);
    }
    // The two sides number their states differently: the effective trip is 2 on the manifest and 1
    // at the service, and after the cancellation below it is 3 here and 2 there.
    EXPECT_EQ(status(102), 2);
    EXPECT_EQ(m_service.tripStatus(tripCode(102).toStdString()), 1);
    // The blank of "DEF 5678" is left out in the search and in the insert alike; a hyphen, as in
    // ABC-1234, stays.
    EXPECT_EQ(m_service.inserted("veiculo").at(0), (json{{"placa", "DEF5678"}, {"tipo_veiculo", "7"}}));
    // The ids Trafegus gave are stored with the vehicle and the driver, for the one just inserted
    // as well as for the one merely found.
    EXPECT_FALSE(scalarText(QStringLiteral("SELECT id_integracao_trafegus FROM norva_fro.equipamento WHERE codigo_equipamento = 2")).isEmpty());
    EXPECT_FALSE(scalarText(QStringLiteral("SELECT id_motorista_trafegus FROM norva_rh.funcionario WHERE codigo_funcionario = 2")).isEmpty());
    EXPECT_TRUE(run.lines.contains(QStringLiteral("destaque: Veículo não encontrado, iniciando inclusão do veículo"))) << run.output.toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("verde: Motorista encontrado, iniciando atualização do motorista")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("verde: Viagem Efetivada com sucesso!")));
    EXPECT_FALSE(run.output.contains(QStringLiteral("trafegus-demo")));

    // The document: one trip, the manifest's external code, the route settings' defaults.
    const json trip = m_service.trips().at(0)["body"];
    // Codes travel as text, even where they are numbers in the database, so the comparison is with
    // strings.
    EXPECT_EQ(trip["viag_codigo_externo"], "102");
    EXPECT_EQ(trip["viag_ttra_codigo"], "2"); // Paraná to Rio Grande do Sul
    EXPECT_EQ(trip["viag_pgpg_codigo"], "1001");
    EXPECT_EQ(trip["rota_codigo"], "3901");
    EXPECT_EQ(trip["rota_descricao"], "Teste Rota");
    EXPECT_EQ(trip["veiculos"], json::array({{{"placa", "DEF5678"}}}));
    EXPECT_EQ(trip["motoristas"], json::array({{{"cpf_moto", "22233344455"}}}));
    EXPECT_EQ(trip["origem"]["vloc_descricao"], "BOM CORTE");
    ASSERT_EQ(trip["locais"].size(), 1u);
    EXPECT_EQ(trip["locais"][0]["cida_descricao_ibge"], "4314902");
    EXPECT_EQ(trip["locais"][0]["logradouro"], "AV. IPIRANGA,6681");

    // Envia again is refused by the state; Cancela moves it to 3 and Trafegus sees the cancellation.
    run = monitor(102, QStringLiteral("envia"));
    // The state on the manifest refuses the second sending before any request goes out, which the
    // empty chain confirms.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("vermelho: Atenção Viagem Enviada!"))) << run.output.toStdString();
    EXPECT_TRUE(chain().isEmpty());

    run = monitor(102, QStringLiteral("cancela"), {QStringLiteral("--yes")});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(chain(), QStringList{QStringLiteral("PUT /viagem/%1/status").arg(tripCode(102))});
    EXPECT_EQ(json::parse(m_service.host().journal().last()->body), (json{{"status_viagem", {{"id_novo_status", 2}}}}));
    EXPECT_EQ(status(102), 3);
    EXPECT_EQ(m_service.tripStatus(tripCode(102).toStdString()), 2);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("verde: Viagem Cancelada com sucesso!")));
}

TEST_F(TrafegusTripLoopTest, HelperAndUnknownDriverAreInsertedWithTheirNamesIntact)
{
    // The quotation marks would end the JSON string early if the body were put together without
    // escaping, and the service would then not receive the name as it stands.
    exec(QStringLiteral("UPDATE norva_rh.funcionario SET nome = 'PAULO \"PAULÃO\" DA SILVA' WHERE codigo_funcionario = 1"));
    const testsupport::ProgramRun run = monitor(101, QStringLiteral("envia"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    const QString code = tripCode(101);
    // Helper 2 has the same CPF as the driver known in the other case, but is searched for and
    // inserted as a helper: being known in one role does not count for the other.
    EXPECT_EQ(chain(), (QStringList{
                           QStringLiteral("GET /veiculo/ABC-1234"),
                           QStringLiteral("POST /veiculo"),
                           QStringLiteral("GET /motorista/11122233344"),
                           QStringLiteral("POST /motorista"),
                           QStringLiteral("GET /ajudante/22233344455"),
                           QStringLiteral("POST /ajudante"),
                           QStringLiteral("GET /transportador/45987654000110"),
                           QStringLiteral("POST /viagem"),
                           QStringLiteral("PUT /viagem/%1/status").arg(code),
                       }));
    EXPECT_EQ(m_service.inserted("motorista").at(0), (json{{"cpf_motorista", "11122233344"}, {"nome", "PAULO \"PAULÃO\" DA SILVA"}}));
    EXPECT_EQ(m_service.inserted("ajudante").at(0), (json{{"cpf_ajudante", "22233344455"}, {"nome", "MARCOS ANTÔNIO PEREIRA"}}));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("destaque: Ajudante não encontrado, iniciando inclusão do ajudante")));

    // The CT-e of 90010 travels with the São Paulo customer; the Curitiba one has none.
    const json trip = m_service.trips().at(0)["body"];
    ASSERT_EQ(trip["locais"].size(), 2u);
    EXPECT_EQ(trip["locais"][0]["vloc_descricao"], "JOSÉ & FILHOS");
    ASSERT_EQ(trip["locais"][0]["conhecimentos"].size(), 1u);
    EXPECT_EQ(trip["locais"][0]["conhecimentos"][0]["vlco_numero"], "7001");
    // The invoice names its order, and its value is sent as text with a decimal point.
    EXPECT_EQ(trip["locais"][0]["conhecimentos"][0]["notas_fiscais"],
              json::array({{{"vnfi_numero", "3010"}, {"vnfi_pedido", "90010"}, {"vnfi_valor", "862.25"}}}));
    EXPECT_TRUE(trip["locais"][1]["conhecimentos"].empty());
    // The destination repeats the CT-e, although it already stands at the stop it belongs to.
    EXPECT_EQ(trip["destino"]["conhecimentos"][0]["vlco_numero"], "7001");
    EXPECT_EQ(trip["coordenadas"], "hxt~Cn|xmHf@kBvAsEbBmF");
}

TEST_F(TrafegusTripLoopTest, AFailedStepStopsTheChainAndTheNextRunGoesOnWithoutSendingTwice)
{
    // The trip insert fails at Trafegus: the vehicle stays registered, the manifest stays at 0.
    m_service.setKindFault("viagem", TrafegusService::KindFault::ServerError);
    testsupport::ProgramRun run = monitor(102, QStringLiteral("envia"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("vermelho: falha interna simulada"))) << run.output.toStdString();
    EXPECT_EQ(status(102), 0);
    EXPECT_EQ(chain().last(), QStringLiteral("POST /viagem"));
    // The failed insert is kept as an unresolved log row together with the document that was sent,
    // so the cause can be looked up later.
    EXPECT_EQ(scalarNumber(QStringLiteral(
                  "SELECT COUNT(*) FROM norva_mat.integracao_log l\n"
                  "  JOIN norva_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso\n"
                  " WHERE r.nome_recurso = 'InserirViagem' AND l.resolve_integracao = 1 AND l.json_envio LIKE '%viag_codigo_externo%'")),
              1);

    // The status change is refused: the trip stays inserted (1); Envia is then refused, Resolve finishes.
    m_service.setKindFault("viagem", TrafegusService::KindFault::None);
    m_service.setKindFault("status", TrafegusService::KindFault::Refuse);
    run = monitor(102, QStringLiteral("envia"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(chain().first(), QStringLiteral("GET /veiculo/DEF5678"));
    // The first run registered the vehicle before it failed, so this one finds it by searching and
    // goes on. Repeating envia after a failure at state 0 therefore does not register anything
    // twice.
    EXPECT_FALSE(chain().contains(QStringLiteral("POST /veiculo")));
    // The trip exists at Trafegus but is not effective. Keeping 1 here prevents the next envia
    // from inserting a second trip.
    EXPECT_EQ(status(102), 1);

    run = monitor(102, QStringLiteral("envia"));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("vermelho: Atenção Viagem Agendada, utilize a opção resolve!")));
    EXPECT_TRUE(chain().isEmpty());

    m_service.setKindFault("status", TrafegusService::KindFault::None);
    run = monitor(102, QStringLiteral("resolve"));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // Resolve takes up the chain at the point where it broke off: it uses the stored trip code and
    // sends only the status change.
    EXPECT_EQ(chain(), QStringList{QStringLiteral("PUT /viagem/%1/status").arg(tripCode(102))});
    EXPECT_EQ(status(102), 2);
    EXPECT_EQ(m_service.inserted("veiculo").size(), 1u);
    // Two trip inserts were attempted and one succeeded, so a single trip and a single vehicle
    // remain after all the runs.
    EXPECT_EQ(m_service.trips().size(), 1u);

    // A reply that is no JSON object aborts the search: nothing after it is sent.
    exec(QStringLiteral("UPDATE norva_ven.romaneio SET status_monitoramento = 0, id_viagem_trafegus = NULL WHERE sequencial_romaneio = 101"));
    m_service.setKindFault("veiculo", TrafegusService::KindFault::NotJson);
    run = monitor(101, QStringLiteral("envia"));
    EXPECT_EQ(run.status, 1);
    // An unreadable reply is not the same as "not found": taking it for that would insert a
    // vehicle which may already be registered.
    EXPECT_EQ(chain(), QStringList{QStringLiteral("GET /veiculo/ABC-1234")});
    EXPECT_TRUE(run.lines.filter(QStringLiteral("vermelho: Atenção! Falha na Busca de Veículo - ")).size() == 1) << run.output.toStdString();
}

// After a refused insert the rest of the crew is left out, yet the carrier is still searched for.
// The trip is not sent, because it would name a driver Trafegus does not have.
TEST_F(TrafegusTripLoopTest, ARefusedInsertSkipsTheCrewAfterItButStillSearchesTheCarrier)
{
    // Driver 1 of manifest 101 is unknown at Trafegus, which refuses to insert a driver without a name.
    exec(QStringLiteral("UPDATE norva_rh.funcionario SET nome = ' ' WHERE codigo_funcionario = 1"));
    const testsupport::ProgramRun run = monitor(101, QStringLiteral("envia"));
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    const QStringList calls = chain();
    const qsizetype refused = calls.indexOf(QStringLiteral("POST /motorista"));
    // These two assertions guard the access below: indexOf gives -1 when the call is missing, and
    // at() needs an entry after the refused one.
    ASSERT_GE(refused, 0) << calls.join(u',').toStdString();
    ASSERT_GT(calls.size(), refused + 1) << calls.join(u',').toStdString();
    EXPECT_TRUE(calls.at(refused + 1).startsWith(QStringLiteral("GET /transportador/"))) << calls.join(u',').toStdString();
    EXPECT_TRUE(calls.filter(QStringLiteral("/ajudante")).isEmpty()) << calls.join(u',').toStdString();
    EXPECT_FALSE(calls.contains(QStringLiteral("POST /viagem"))) << calls.join(u',').toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral("vermelho: Falha! ")), QStringList{QStringLiteral("vermelho: Falha! campo obrigatório ausente: nome")});
    EXPECT_EQ(status(101), 0);
}

TEST(TrafegusTripDocument, AddressesKeepTheNumberWholeAndNamesLoseTheirCedilla)
{
    using monitoring::trafegus::enderecoComNumero;
    // The blanks around the street go and the number stays as written, including its point.
    EXPECT_EQ(enderecoComNumero(QStringLiteral(" AV. BRASIL "), QStringLiteral("1.200")), QStringLiteral("AV. BRASIL,1.200"));
    const QString longStreet = QString(60, QLatin1Char('R'));
    const QString shortened = enderecoComNumero(longStreet, QStringLiteral("12345"));
    // The limit of 50 is met by cutting the street: 44 letters remain, followed by the six
    // characters of ",12345". Cutting the joined text at its end would lose the number.
    EXPECT_EQ(shortened.size(), 50);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(",12345")));
    EXPECT_EQ(monitoring::trafegus::nomeFantasiaTrafegus(QStringLiteral("ÇAÇULA PÃO E LIMÕES")), QStringLiteral("CACULA PAO E LIMOES"));
}

} // namespace
