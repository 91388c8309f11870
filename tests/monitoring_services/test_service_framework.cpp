/*
 * Runs a real service host on loopback and checks it from outside with an HTTP client: access
 * checks, fault switches, delays, the journal and the record file. The fixture's routes share one
 * handler that counts its runs in m_served, so a test can tell an answer of the handler from one
 * made by the host alone. Credentials and routes are set before the host starts, and a test that
 * restarts the host takes the port anew from start().
 */
#include "ServiceFramework.h"
#include "ServiceHttp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

namespace {

using services::Access;
using services::Fault;
using services::ServiceHost;
using Json = nlohmann::ordered_json;

const char* const kItemBody = R"({"success":true,"item":"abcdefghijklmnopqrstuvwxyz"})";

// A service of four calls, one per kind of access, answering JSON that carries "success".
class ServiceFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host.access().setCredentials({{"ana", "s3nh@:x"}});
        const auto item = [this](const httplib::Request& request, httplib::Response& response) {
            ++m_served;
            Json body = Json::parse(kItemBody);
            // Group 0 is the whole path, so a second match exists just for the route with a
            // capture group: "/items/7" adds "id" as the string "7".
            if (request.matches.size() > 1)
                body["id"] = request.matches[1].str();
            ServiceHost::answerJson(response, 200, body);
        };
        // The last number is the status used when the SuccessFalse fault answers for the call; 0
        // leaves the call alone under that fault. The handler itself answers 200, so the 201 of
        // "/items" can come from the fault alone.
        m_host.addRoute({"GET", "/open", Access::Open, 200}, item);
        m_host.addRoute({"GET", "/plain", Access::Open, 0}, item);
        m_host.addRoute({"GET", "/basic", Access::Basic, 200}, item);
        m_host.addRoute({"POST", "/items/([0-9]+)", Access::Bearer, 201}, item);
        // Keeps the Slow case of the fault table quick; the test of an interrupted delay sets its
        // own value.
        m_host.setSlowDelay(std::chrono::milliseconds(1));
        m_port = m_host.start();
        m_token = m_host.access().issueToken();
    }

    httplib::Result call(const std::string& method, const std::string& path, const httplib::Headers& headers = {},
                         const std::string& body = {})
    {
        httplib::Client client("127.0.0.1", m_port);
        // Without this the client itself sends "Connection: close", and the journal test could not
        // tell whether the server chose to close.
        client.set_keep_alive(true);
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = headers;
        request.body = body;
        // A request without a body goes out without a content type, as the bearer POSTs of the
        // fault table do.
        if (!body.empty())
            request.set_header("Content-Type", "application/json");
        return client.send(request);
    }

    httplib::Headers bearer(const std::string& token) const { return {{"Authorization", "Bearer " + token}}; }
    static httplib::Headers basic(const std::string& user, const std::string& password)
    {
        return {httplib::make_basic_authentication_header(user, password)};
    }

    ServiceHost m_host{"Teste"};
    // Atomic because the handler adds to it on the server's threads while the test thread reads
    // and resets it.
    std::atomic<int> m_served{0};
    int m_port = 0;
    std::string m_token;
};

TEST_F(ServiceFrameworkTest, ListensOnLoopbackOnlyAndRestarts)
{
    EXPECT_GT(m_port, 0);
    EXPECT_EQ(call("GET", "/open")->status, 200);
    m_host.stop();
    // A refused connection gives an empty result, so the stopped host shows up as false and not as
    // a status.
    EXPECT_FALSE(call("GET", "/open"));
    m_port = m_host.start();
    EXPECT_EQ(call("GET", "/open")->status, 200);
    httplib::Client elsewhere("127.0.0.2", m_port);
    EXPECT_FALSE(elsewhere.Get("/open"));
}

TEST_F(ServiceFrameworkTest, ChecksBasicCredentialsAndIssuedBearerTokens)
{
    // The zero lifetime affects tokens issued from now on: the one from SetUp still gets 200 in
    // "bearer, issued", while the one issued next is already expired.
    m_host.access().setTokenLifetime(std::chrono::seconds(0));
    const std::string expired = m_host.access().issueToken();
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        httplib::Headers headers;
        int status;
        const char* error;
    };
    // The password "s3nh@:x" holds a colon itself, so the decoded pair "ana:s3nh@:x" must be split
    // at the first one; splitting at the last would look for a user "ana:s3nh@".
    const Case cases[] = {
        {"open call", "GET", "/open", {}, 200, ""},
        {"basic, right pair", "GET", "/basic", basic("ana", "s3nh@:x"), 200, ""},
        {"basic, wrong password", "GET", "/basic", basic("ana", "s3nh@"), 401, "usuário ou senha inválidos"},
        {"basic, unknown user", "GET", "/basic", basic("bia", "s3nh@:x"), 401, "usuário ou senha inválidos"},
        {"basic, none", "GET", "/basic", {}, 401, "usuário ou senha inválidos"},
        {"basic, a token instead", "GET", "/basic", bearer(m_token), 401, "usuário ou senha inválidos"},
        {"bearer, issued", "POST", "/items/7", bearer(m_token), 200, ""},
        {"bearer, none", "POST", "/items/7", {}, 401, "token ausente ou inválido"},
        {"bearer, never issued", "POST", "/items/7", bearer(m_token + "0"), 401, "token ausente ou inválido"},
        {"bearer, expired", "POST", "/items/7", bearer(expired), 401, "token expirado"},
        {"bearer, Basic instead", "POST", "/items/7", basic("ana", "s3nh@:x"), 401, "token ausente ou inválido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = call(c.method, c.path, c.headers, "{}");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status == 401) {
            EXPECT_TRUE(result->has_header("WWW-Authenticate"));
            EXPECT_EQ(Json::parse(result->body).value("error", ""), c.error);
        }
    }
    // One run for each case that expects 200; the refused calls were stopped before the handler.
    EXPECT_EQ(m_served, 3);
}

TEST_F(ServiceFrameworkTest, FaultSwitchesChangeAnswersTheSameWayForEveryService)
{
    struct Case {
        Fault fault;
        const char* path;
        int status;
        bool served;     // the call's own handler ran
        bool json;       // the body is a JSON object
        bool success;    // its "success", when it is one
    };
    // A fault either replaces the handler, as in the rows with served false, or works on its
    // answer, as TruncatedJson does. TokenRefused hits the Basic and Bearer routes although the
    // credentials sent are right, and leaves the open one alone.
    const Case cases[] = {
        {Fault::None, "/items/1", 200, true, true, true},
        {Fault::Slow, "/items/1", 200, true, true, true},
        {Fault::ServerError, "/items/1", 500, false, true, false},
        {Fault::NotJson, "/items/1", 200, false, false, false},
        {Fault::TruncatedJson, "/items/1", 200, true, false, false},
        {Fault::SuccessFalse, "/items/1", 201, false, true, false},
        {Fault::SuccessFalse, "/plain", 200, true, true, true}, // a call without "success" is left alone
        {Fault::TokenRefused, "/items/1", 401, false, true, false},
        {Fault::TokenRefused, "/basic", 401, false, true, false},
        {Fault::TokenRefused, "/open", 200, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(services::faultName(c.fault) + " " + c.path);
        m_host.setFault(c.fault);
        // Reset for each case, since the check below expects exactly one run or none.
        m_served = 0;
        const bool get = std::string(c.path) != "/items/1";
        const auto result = call(get ? "GET" : "POST", c.path, get ? basic("ana", "s3nh@:x") : bearer(m_token));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(m_served == 1, c.served);
        // With exceptions turned off, broken JSON gives a discarded value whose is_object() is
        // false, so HTML and cut bodies can be checked instead of ending the test with a throw.
        const Json body = Json::parse(result->body, nullptr, false);
        EXPECT_EQ(body.is_object(), c.json) << result->body;
        if (body.is_object()) {
            EXPECT_EQ(body.value("success", false), c.success) << result->body;
        }
        if (c.fault == Fault::TruncatedJson) {
            // The whole body has 61 characters, so the cut keeps 30 and ends inside the item,
            // after "abcdef". The "id" comes last because ordered_json keeps the order of
            // insertion.
            const std::string whole = R"({"success":true,"item":"abcdefghijklmnopqrstuvwxyz","id":"1"})";
            EXPECT_EQ(result->body, whole.substr(0, whole.size() / 2));
        }
        if (c.fault == Fault::NotJson) {
            // A search from the end limited to position 0 tests for a prefix, so a charset after
            // the type is accepted.
            EXPECT_EQ(result->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        }
    }
}

TEST_F(ServiceFrameworkTest, SlowAnswerIsCutShortByStop)
{
    m_host.setSlowDelay(std::chrono::minutes(10));
    m_host.setFault(Fault::Slow);
    httplib::Client client("127.0.0.1", m_port);
    // The client gives up long before the delay ends, leaving the server in the middle of it when
    // stop() is called.
    client.set_read_timeout(std::chrono::milliseconds(300));
    const auto result = client.Get("/open");
    ASSERT_FALSE(result);
    // A read error, unlike a connection error, shows that the host accepted the request and was
    // holding back the answer.
    EXPECT_EQ(result.error(), httplib::Error::Read);
    // Would wait the ten minutes if the delay could not be interrupted.
    m_host.stop();
    // The delay comes before the handler, and a stop during it keeps the handler from running at
    // all.
    EXPECT_EQ(m_served, 0);
}

TEST_F(ServiceFrameworkTest, JournalKeepsEveryRequestAsReceived)
{
    call("POST", "/items/42?lote=1&lote=2&nome=Jos%C3%A9", {{"Authorization", "Bearer " + m_token}, {"X-Mixed-Case", "v"}},
         R"({"a":1})");
    const auto unknown = call("GET", "/nowhere");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(Json::parse(unknown->body).value("error", ""), "caminho desconhecido");
    // The body of a GET is left unread, so the connection must not be reused after it.
    EXPECT_NE(call("GET", "/open")->get_header_value("Connection"), "close");
    EXPECT_EQ(call("GET", "/open", {}, "{}")->get_header_value("Connection"), "close");

    const auto entries = m_host.journal().entries();
    // The call to an unknown path is kept as well: one POST, one 404 and two GETs.
    ASSERT_EQ(entries.size(), 4u);
    const services::JournalEntry& first = entries[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/items/42");
    EXPECT_EQ(first.query.count("lote"), 2u);
    // Query values are stored decoded, "%C3%A9" becoming "é", and a repeated name keeps each of
    // its values.
    EXPECT_EQ(first.query.find("nome")->second, "José");
    // Header lookup ignores case: the name was sent as "Authorization" and is asked for in lower
    // case.
    EXPECT_EQ(first.header("authorization"), "Bearer " + m_token);
    EXPECT_EQ(first.header("x-mixed-case"), "v");
    EXPECT_EQ(first.header("content-type"), "application/json");
    EXPECT_EQ(first.body, R"({"a":1})");
    EXPECT_EQ(entries[1].path, "/nowhere");
    m_host.journal().clear();
    // On an empty journal last() gives an empty value, not an old entry.
    EXPECT_FALSE(m_host.journal().last());
}

TEST_F(ServiceFrameworkTest, RecordFileHoldsEachAnsweredRequestWithoutHeadersOrForms)
{
    const std::string path = ::testing::TempDir() + "service-framework-record.jsonl";
    // The host is stopped before the record file is set and started again after it, so the port
    // has to be taken anew.
    m_host.stop();
    m_host.setRecordFile(path);
    m_port = m_host.start();
    httplib::Client client("127.0.0.1", m_port);
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Post("/items/42?lote=1&lote=2", bearer(m_token), R"({"a":"s"})", "application/json"));
    ASSERT_TRUE(client.Post("/items/43", bearer(m_token), "username=ana&password=s3nh%40%3Ax", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(client.Get("/basic", basic("ana", "s3nh@:x")));
    // Ends the service before its file is read, so the lines are compared when no more requests
    // can be answered.
    m_host.stop();

    std::ifstream file(path);
    std::vector<Json> lines;
    std::string text;
    std::string all;
    while (std::getline(file, text)) {
        all += text;
        lines.push_back(Json::parse(text));
    }
    ASSERT_EQ(lines.size(), 3u);
    // ordered_json compares objects member by member in order, so the order of the fields in the
    // line counts too.
    EXPECT_EQ(lines[0], Json({{"method", "POST"}, {"target", "/items/42?lote=1&lote=2"}, {"contentType", "application/json"}, {"body", R"({"a":"s"})"}}));
    EXPECT_EQ(lines[1]["target"], "/items/43");
    // A form body is recorded as null, because it can carry a password, while a request with no
    // body is recorded as an empty string.
    EXPECT_TRUE(lines[1]["body"].is_null());
    EXPECT_EQ(lines[2]["method"], "GET");
    EXPECT_EQ(lines[2]["body"], "");
    EXPECT_EQ(all.find(m_token), std::string::npos);
    // "s3nh" is the part of the password that stays the same in plain and percent-encoded form, so
    // one search covers both.
    EXPECT_EQ(all.find("s3nh"), std::string::npos);
    EXPECT_EQ(all.find("Basic"), std::string::npos);
}

} // namespace
