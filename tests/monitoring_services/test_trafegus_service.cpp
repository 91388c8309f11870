/*
 * Calls an in-process monitoring service over HTTP and checks its access rules, the search and
 * insert of records, the status moves of a trip and the faults that hit one kind of record. Tests
 * go through call(), whose defaults make a request that is let in, and spoil one part of it at a
 * time. Each test has its own service, so records and faults do not carry over. The last test
 * starts the service's program as a separate process and looks at its exit codes.
 */
#include "ServiceHttp.h"
#include "TrafegusService.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

using services::TrafegusService;
using Json = nlohmann::ordered_json;

// A status of 0 means that no answer came back at all.
struct Answer {
    int status = 0;
    Json body;
};

class TrafegusServiceTest : public ::testing::Test {
protected:
    void SetUp() override { m_port = m_service.start(); }
    void TearDown() override { m_service.stop(); }

    // Builds the request by hand so that each part can be left out. An appCode of nullopt sends no
    // header, which the service answers differently from a wrong code: 401 against 403.
    Answer call(const std::string& method, const std::string& path, const std::string& body = "{}",
                const std::optional<std::string>& appCode = std::string("123"), bool credentials = true)
    {
        httplib::Client client("127.0.0.1", m_port);
        if (credentials)
            client.set_basic_auth("bomcorte.trafegus", "trafegus-demo");
        httplib::Request request;
        request.method = method;
        request.path = std::string(TrafegusService::BasePath) + path;
        request.body = body;
        request.set_header("Content-Type", "application/json");
        if (appCode)
            request.set_header("X-App-Trafegus", *appCode);
        const auto result = client.send(request);
        if (!result)
            return {};
        // Parsing without exceptions gives a discarded value for a body that is not JSON, so the
        // status can still be checked.
        return {result->status, Json::parse(result->body, nullptr, false)};
    }

    TrafegusService m_service;
    int m_port = 0;
};

TEST_F(TrafegusServiceTest, CredentialsAndApplicationCodeAreCheckedOnEveryCall)
{
    // These three calls differ from the accepted one below in a single point each: no credentials,
    // no application code, an unknown application code.
    EXPECT_EQ(call("GET", "/motorista/22233344455", "{}", std::string("123"), false).status, 401);
    EXPECT_EQ(call("GET", "/motorista/22233344455", "{}", std::nullopt).status, 401);
    EXPECT_EQ(call("GET", "/motorista/22233344455", "{}", std::string("999")).status, 403);
    const Answer found = call("GET", "/motorista/22233344455");
    EXPECT_EQ(found.status, 200);
    EXPECT_FALSE(found.body.value("codigo", "").empty());
}

TEST_F(TrafegusServiceTest, SearchInsertAndTripStatusMoves)
{
    // Shows that the plate is not there at the start, so the code found after the insert comes
    // from that insert.
    EXPECT_EQ(call("GET", "/veiculo/ABC-1234").status, 404);
    const Answer inserted = call("POST", "/veiculo", R"({"veiculo":[{"placa":"ABC-1234","tipo_veiculo":"3"}]})");
    ASSERT_EQ(inserted.status, 200);
    const std::string code = inserted.body.value("codigo_veiculo", "");
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(call("GET", "/veiculo/ABC-1234").body.value("codigo", ""), code);
    // Sent twice: refused, so a client that repeats itself is seen.
    EXPECT_EQ(call("POST", "/veiculo", R"({"veiculo":[{"placa":"ABC-1234","tipo_veiculo":"3"}]})").status, 400);
    EXPECT_EQ(call("POST", "/veiculo", R"({"placa":"ABC-1234"})").status, 400);

    // Names the plate inserted above and the driver the first test finds, so the records it refers
    // to exist when it is sent.
    const std::string trip = R"({"viagem":[{"viag_codigo_externo":"7","viag_ttra_codigo":"1","viag_pgpg_codigo":"1001",
        "documento_transportador":"45987654000110","viag_previsao_inicio":"2026-01-01T10:00:00",
        "viag_previsao_fim":"2026-01-02T10:00:00","rota_codigo":"3901","origem":{},"destino":{},"locais":[],
        "veiculos":[{"placa":"ABC-1234"}],"motoristas":[{"cpf_moto":"22233344455"}]}]})";
    const Answer created = call("POST", "/viagem", trip);
    ASSERT_EQ(created.status, 200) << created.body.dump();
    const std::string tripCode = created.body.value("cod_viagem", "");
    EXPECT_EQ(call("POST", "/viagem", trip).status, 400); // the same external code twice
    // The trip goes to status 1 and then 2, each move answered with 201; asking for status 1 again
    // while it is at 1 gives 400. tripStatus() reads the service directly, which shows that the
    // answer matches a stored change.
    EXPECT_EQ(call("PUT", "/viagem/" + tripCode + "/status", R"( {"status_viagem": {"id_novo_status": 1}})").status, 201);
    EXPECT_EQ(m_service.tripStatus(tripCode), 1);
    EXPECT_EQ(call("PUT", "/viagem/" + tripCode + "/status", R"({"status_viagem": {"id_novo_status": 1}})").status, 400);
    EXPECT_EQ(call("PUT", "/viagem/" + tripCode + "/status", R"({"status_viagem": {"id_novo_status": 2}})").status, 201);
    EXPECT_EQ(m_service.tripStatus(tripCode), 2);
    EXPECT_EQ(call("PUT", "/viagem/999/status", R"({"status_viagem": {"id_novo_status": 2}})").status, 404);

    // A trip naming an unknown driver is refused with the reason.
    const std::string unknownDriver = std::string(trip).replace(trip.find("22233344455"), 11, "00000000000");
    const Answer refused = call("POST", "/viagem", unknownDriver);
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.body["error"].is_array());
}

TEST_F(TrafegusServiceTest, OneKindCanBeMadeToFail)
{
    m_service.setKindFault("veiculo", TrafegusService::KindFault::ServerError);
    // The fault wins over the search: this plate is unknown to a new service and would give 404
    // otherwise.
    EXPECT_EQ(call("GET", "/veiculo/ABC-1234").status, 500);
    EXPECT_EQ(call("GET", "/motorista/22233344455").status, 200);
    // The body is the same before and after the fault is cleared. Since a plate sent twice gets
    // 400, the final 200 also shows that the refused insert stored nothing.
    m_service.setKindFault("veiculo", TrafegusService::KindFault::Refuse);
    EXPECT_EQ(call("POST", "/veiculo", R"({"veiculo":[{"placa":"X1","tipo_veiculo":"3"}]})").status, 400);
    m_service.setKindFault("veiculo", TrafegusService::KindFault::None);
    EXPECT_EQ(call("POST", "/veiculo", R"({"veiculo":[{"placa":"X1","tipo_veiculo":"3"}]})").status, 200);
}

TEST(TrafegusServiceProgram, HelpAndWrongOptions)
{
    const auto help = testsupport::runProgram(QStringLiteral("norva-service-trafegus"), {QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("--fail-kind")));
    // A kind with no fault named beside it is a wrong command line, ended with status 2.
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("norva-service-trafegus"), {QStringLiteral("--fail-kind"), QStringLiteral("veiculo")}).status, 2);
}

} // namespace
