/*
 * Runs PathFindMonitoringService on a local port, calls it over HTTP and compares the answers with
 * the route state read straight from the service object. The fixture starts the service, token()
 * logs in, and call() sends one request with or without a bearer token. A route must be confirmed,
 * released and queried as done before it can be reverted, so the tables that walk a route depend
 * on the order of their rows. Other tests switch faults and release answers on the running
 * service, send mutated bodies, or start the program itself and check its exit status.
 */
#include "PathFindMonitoringService.h"
#include "ServiceHttp.h"
#include "support/Mutations.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

using services::Fault;
using services::PathFindMonitoringService;
using State = PathFindMonitoringService::RouteState;
using Json = nlohmann::ordered_json;

// The login a newly started service accepts; the 401 rows of the token test change or drop one of
// its three fields at a time.
const char* const kDemoLogin = R"({"operationCode":"VALEVERDE","userCode":"valeverde.pathfind","uuid":"pathfind-demo"})";

std::string releasePath(const std::string& route) { return "/api/routes/" + route + "/release"; }
std::string queryPath(const std::string& route) { return "/api/routes/" + route + "/release-status"; }
std::string revertPath(const std::string& route) { return "/api/routes/" + route + "/release-revert"; }
// The id goes in without JSON escaping, so it must not hold quotes or backslashes.
// confirmation("R9") gives [{"idRoute":"R9","pois":["P1","P2"]}].
std::string confirmation(const std::string& route) { return R"([{"idRoute":")" + route + R"(","pois":["P1","P2"]}])"; }

struct Answer {
    // Stays 0 when no HTTP answer arrived, which matches none of the expected statuses.
    int status = 0;
    Json body; // discarded when the body is not JSON
};

class PathFindMonitoringServiceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so routes and switches set in one test
    // do not reach the next. The port is known once start() returns, so it has to run before
    // call().
    void SetUp() override { m_port = m_service.start(); }

    // As the module calls: a JSON body on every call, also "{}" on the GET.
    Answer call(const std::string& method, const std::string& path, const std::string& body,
                const std::optional<std::string>& token)
    {
        httplib::Client client("127.0.0.1", m_port);
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.body = body;
        request.set_header("Content-Type", "application/json");
        // Without a token the header is left out altogether, which is a different case from
        // sending a wrong one.
        if (token)
            request.set_header("Authorization", "Bearer " + *token);
        const auto result = client.send(request);
        // The default Answer holds a null body, not a discarded one, so a lost connection cannot
        // pass for an answer that failed to parse.
        if (!result)
            return {};
        return {result->status, Json::parse(result->body, nullptr, false)};
    }

    std::string token()
    {
        // Goes without a bearer, since this is the call that issues one.
        const Answer answer = call("POST", PathFindMonitoringService::TokenPath, kDemoLogin, std::nullopt);
        EXPECT_EQ(answer.status, 200);
        return answer.body.value("token", "");
    }

    PathFindMonitoringService m_service;
    int m_port = 0;
};

// A JSON object with a wrong, missing or non-text login field gets 401; a body that is no JSON
// object at all gets 400.
TEST_F(PathFindMonitoringServiceTest, TokenNeedsOperationUserAndUuidTogether)
{
    struct Case {
        const char* name;
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"demo login", kDemoLogin, 200},
        {"other operation", R"({"operationCode":"OUTRA","userCode":"valeverde.pathfind","uuid":"pathfind-demo"})", 401},
        {"other user", R"({"operationCode":"VALEVERDE","userCode":"outro","uuid":"pathfind-demo"})", 401},
        {"uuid of another", R"({"operationCode":"VALEVERDE","userCode":"valeverde.pathfind","uuid":"pathfind-demo2"})", 401},
        {"uuid missing", R"({"operationCode":"VALEVERDE","userCode":"valeverde.pathfind"})", 401},
        {"uuid a number", R"({"operationCode":"VALEVERDE","userCode":"valeverde.pathfind","uuid":1})", 401},
        {"form fields", "userCode=valeverde.pathfind&uuid=pathfind-demo", 400},
        {"an array", "[]", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = call("POST", PathFindMonitoringService::TokenPath, c.body, std::nullopt);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body.contains("token"), c.status == 200);
    }
    // Two logins with the same credentials must get different tokens.
    EXPECT_NE(token(), token());

    // Operation code and credentials change while the service runs, and the next login is already
    // judged by the new ones.
    m_service.setOperationCode("LOJA");
    m_service.host().access().setCredentials({{"u", "id"}});
    EXPECT_EQ(call("POST", PathFindMonitoringService::TokenPath, kDemoLogin, std::nullopt).status, 401);
    EXPECT_EQ(call("POST", PathFindMonitoringService::TokenPath, R"({"operationCode":"LOJA","userCode":"u","uuid":"id"})",
                   std::nullopt).status,
              200);
}

// Sends each call with three bad tokens and then the good one, checking the route on both sides,
// so a refused call that still changed the route would show.
TEST_F(PathFindMonitoringServiceTest, EveryTripCallNeedsAnIssuedBearerToken)
{
    const std::string valid = token();
    struct Call {
        const char* method;
        std::string path;
        std::string body;
        int status;
        // The route's state once the call with the valid token is served. The GET changes it too:
        // the query after a release moves the route to Done.
        State after;
    };
    // In the order that walks one route from confirmation to reversal.
    const Call calls[] = {
        {"POST", PathFindMonitoringService::ConfirmLoadPath, confirmation("R9"), 200, State::Confirmed},
        {"POST", releasePath("R9"), "{}", 202, State::ReleaseRequested},
        {"GET", queryPath("R9"), "{}", 200, State::Done},
        {"POST", revertPath("R9"), "{}", 200, State::Reverted},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.path);
        // Read anew for each row, because the accepted call of the row before has moved the route.
        const auto before = m_service.routeState("R9");
        // No header, an unknown token, and the valid token with one character added, which a
        // comparison by prefix would let through. They must run before the accepted call, or its
        // change of state would hide theirs.
        for (const std::optional<std::string>& refused : {std::optional<std::string>(), std::optional<std::string>("abc"),
                                                          std::optional<std::string>(valid + "x")})
            EXPECT_EQ(call(c.method, c.path, c.body, refused).status, 401);
        EXPECT_EQ(m_service.routeState("R9"), before);
        EXPECT_EQ(call(c.method, c.path, c.body, valid).status, c.status);
        EXPECT_EQ(m_service.routeState("R9"), c.after);
    }
}

// An unconfirmed route answers 404. A step that does not fit the current state answers 409 and
// names that state, and a repeated release is accepted again with 202.
TEST_F(PathFindMonitoringServiceTest, RouteWalksFromConfirmationToReversalAndBack)
{
    const std::string valid = token();
    struct Step {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
        int status;
        const char* answered; // the answer's "status", empty when it has none
    };
    // The rows share route R1 and build on each other, so moving one changes what the later ones
    // should answer. R2 is queried while R1 is pending to show that state is kept per route. The
    // last two rows show that a new confirmation restarts a reverted route.
    const Step steps[] = {
        {"query before confirmation", "GET", queryPath("R1"), "{}", 404, ""},
        {"release before confirmation", "POST", releasePath("R1"), "{}", 404, ""},
        {"revert before confirmation", "POST", revertPath("R1"), "{}", 404, ""},
        {"confirm", "POST", PathFindMonitoringService::ConfirmLoadPath, confirmation("R1"), 200, "CONFIRMED"},
        {"revert of a confirmed route", "POST", revertPath("R1"), "{}", 409, "CONFIRMED"},
        {"query of a confirmed route", "GET", queryPath("R1"), "{}", 200, "CONFIRMED"},
        {"release", "POST", releasePath("R1"), "{}", 202, "PENDING"},
        {"release again", "POST", releasePath("R1"), "{}", 202, "PENDING"},
        {"other route untouched", "GET", queryPath("R2"), "{}", 404, ""},
        {"query", "GET", queryPath("R1"), "{}", 200, "DONE"},
        {"query again", "GET", queryPath("R1"), "{}", 200, "DONE"},
        {"release of a done route", "POST", releasePath("R1"), "{}", 409, "DONE"},
        {"revert", "POST", revertPath("R1"), "{}", 200, "REVERTED"},
        {"revert again", "POST", revertPath("R1"), "{}", 409, "REVERTED"},
        {"release of a reverted route", "POST", releasePath("R1"), "{}", 409, "REVERTED"},
        {"confirm again", "POST", PathFindMonitoringService::ConfirmLoadPath, confirmation("R1"), 200, "CONFIRMED"},
        {"release after reconfirming", "POST", releasePath("R1"), "{}", 202, "PENDING"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Answer answer = call(step.method, step.path, step.body, valid);
        EXPECT_EQ(answer.status, step.status);
        // Stops the test here because value() throws on JSON that is not an object.
        ASSERT_TRUE(answer.body.is_object());
        EXPECT_EQ(answer.body.value("status", ""), step.answered);
    }
}

// The switch sets the text of the query answer and whether the route finishes. LowerCaseDone
// changes the spelling alone: the state still becomes Done.
TEST_F(PathFindMonitoringServiceTest, ReleaseQueryAnswersAsSwitched)
{
    using Release = PathFindMonitoringService::ReleaseAnswer;
    struct Case {
        Release answer;
        // Queries answered PENDING before the first DONE: with 2, four queries give PENDING,
        // PENDING, DONE, DONE.
        int pendingQueries;
        std::vector<std::string> queries;
        State after;
    };
    const Case cases[] = {
        {Release::Done, 0, {"DONE"}, State::Done},
        {Release::Done, 2, {"PENDING", "PENDING", "DONE", "DONE"}, State::Done},
        {Release::Pending, 0, {"PENDING", "PENDING"}, State::ReleaseRequested},
        {Release::LowerCaseDone, 0, {"done", "done"}, State::Done},
    };
    const std::string valid = token();
    int route = 0;
    for (const Case& c : cases) {
        // A new route per case, L1 to L4, so no case starts from the state the one before left
        // behind.
        const std::string id = "L" + std::to_string(++route);
        SCOPED_TRACE(id);
        m_service.setReleaseAnswer(c.answer);
        m_service.setPendingQueries(c.pendingQueries);
        call("POST", PathFindMonitoringService::ConfirmLoadPath, confirmation(id), valid);
        // Also covers the unchecked confirmation above, since releasing an unconfirmed route
        // answers 404.
        ASSERT_EQ(call("POST", releasePath(id), "{}", valid).status, 202);
        std::vector<std::string> answered;
        for (std::size_t i = 0; i < c.queries.size(); ++i)
            answered.push_back(call("GET", queryPath(id), "{}", valid).body.value("status", ""));
        EXPECT_EQ(answered, c.queries);
        EXPECT_EQ(m_service.routeState(id), c.after);
    }
}

// Ids and POIs must be JSON text, and both the id and the POI list must be non-empty; anything
// else refuses the body with 400.
TEST_F(PathFindMonitoringServiceTest, ConfirmationTakesAnArrayOfRoutesWithTextValuesOnly)
{
    struct Case {
        const char* name;
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"one route", R"([{"idRoute":"77","pois":["1001","1002"]}])", 200},
        {"object, not array", R"({"idRoute":"77","pois":["1001"]})", 400},
        {"empty array", "[]", 400},
        {"route id a number", R"([{"idRoute":77,"pois":["1001"]}])", 400},
        {"route id empty", R"([{"idRoute":"","pois":["1001"]}])", 400},
        {"a POI a number", R"([{"idRoute":"77","pois":["1001",1002]}])", 400},
        {"no POIs", R"([{"idRoute":"77","pois":[]}])", 400},
        {"POIs missing", R"([{"idRoute":"77"}])", 400},
        {"not JSON", R"([{"idRoute":"77")", 400},
    };
    const std::string valid = token();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("POST", PathFindMonitoringService::ConfirmLoadPath, c.body, valid).status, c.status);
    }
    // The refused bodies came after the accepted one and several name route 77 with other POIs, so
    // this also shows that they overwrote nothing.
    EXPECT_EQ(m_service.routePois("77"), (std::vector<std::string>{"1001", "1002"}));
}

TEST_F(PathFindMonitoringServiceTest, FaultsLeaveRoutesAsTheyWere)
{
    // Taken before any fault is set, because under SuccessFalse the login answers without a token.
    const std::string valid = token();
    ASSERT_EQ(call("POST", PathFindMonitoringService::ConfirmLoadPath, confirmation("F1"), valid).status, 200);
    struct Case {
        Fault fault;
        int status;
        bool json;
    };
    const Case cases[] = {
        {Fault::ServerError, 500, true},
        {Fault::NotJson, 200, false},
        {Fault::SuccessFalse, 202, true}, // the usual status, so only the body tells
        {Fault::TokenRefused, 401, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(services::faultName(c.fault));
        m_service.host().setFault(c.fault);
        const Answer answer = call("POST", releasePath("F1"), "{}", valid);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body.is_object(), c.json);
        // With SuccessFalse the status is the normal 202, so the body must not claim that the
        // release is pending.
        EXPECT_FALSE(answer.body.is_object() && answer.body.value("status", "") == "PENDING");
        // Each fault has to leave the route Confirmed, which also gives the next one the same
        // starting point.
        EXPECT_EQ(m_service.routeState("F1"), State::Confirmed);
    }
    // A truncated answer still comes from a served request.
    m_service.host().setFault(Fault::TruncatedJson);
    // This case comes after the table because the release is carried out although its answer is
    // cut short, so the route is no longer Confirmed.
    EXPECT_TRUE(call("POST", releasePath("F1"), "{}", valid).body.is_discarded());
    EXPECT_EQ(m_service.routeState("F1"), State::ReleaseRequested);
    // The token request is refused by the same switch: no token in the answer.
    m_service.host().setFault(Fault::SuccessFalse);
    EXPECT_FALSE(call("POST", PathFindMonitoringService::TokenPath, kDemoLogin, std::nullopt).body.contains("token"));
}

// Whatever the body, the service must answer with a JSON object and a status below 500. A mutated
// body may still be valid, so no exact status is expected.
TEST_F(PathFindMonitoringServiceTest, MutatedRequestsAreAnsweredWithJson)
{
    const std::string valid = token();
    httplib::Client client("127.0.0.1", m_port);
    // The loop sends 1500 times 3 requests; keeping the connection open spares a new one for each,
    // and no-delay keeps small packets from being held back.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers authorised = {{"Authorization", "Bearer " + valid}};
    testsupport::Mutator mutator(20261215);
    struct Input {
        std::string path;
        QByteArray body;
    };
    const Input inputs[] = {
        {PathFindMonitoringService::ConfirmLoadPath, R"([{"idRoute":"R\u00e7","pois":["1","2"]},{"idRoute":"S","pois":["3"]}])"},
        {PathFindMonitoringService::TokenPath, kDemoLogin},
        {releasePath("R%C3%A7"), "{}"},
    };
    for (int round = 0; round < 1500; ++round) {
        for (const Input& input : inputs) {
            const QByteArray body = mutator.mutate(input.body);
            const auto result = client.Post(input.path.c_str(), authorised, body.toStdString(), "application/json");
            // ASSERT stops at the first failure, and the printed body shows which input caused it.
            ASSERT_TRUE(result) << body.toStdString();
            ASSERT_LT(result->status, 500) << body.toStdString();
            ASSERT_TRUE(Json::parse(result->body, nullptr, false).is_object()) << body.toStdString();
        }
    }
    // An id in the path that is not UTF-8 still gets a JSON answer.
    const auto odd = client.Get(queryPath("%FF%FE").c_str(), authorised);
    // The bytes FF and FE never occur in UTF-8, and nlohmann's dump() throws on invalid UTF-8 by
    // default, so an answer that repeats the id needs special handling. The route was never
    // confirmed, hence 404.
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->status, 404);
    EXPECT_TRUE(Json::parse(odd->body, nullptr, false).is_object());
}

// Help exits with 0, and an option value the program does not know exits with 2.
TEST(PathFindMonitoringProgram, HelpAndWrongUsage)
{
    const auto help = testsupport::runProgram(QStringLiteral("norva-service-pathfind-monitor"), {QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("--release-answer")));
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("norva-service-pathfind-monitor"), {QStringLiteral("--fault"), QStringLiteral("x")}).status, 2);
    // The option does not take the upper-case spelling that the query answer uses.
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("norva-service-pathfind-monitor"),
                                      {QStringLiteral("--release-answer"), QStringLiteral("DONE")}).status,
              2);
}

} // namespace
