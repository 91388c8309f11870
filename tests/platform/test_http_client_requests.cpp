/*
 * Checks that form bodies and authorization headers are encoded exactly, that net::HttpClient
 * returns or follows a redirect as told, and that two service clients reuse a connection and name
 * their service on failure. The encoding checks work in memory; the others talk to a server on the
 * loopback address. What that server saw, such as the Authorization header or the number of
 * connections, is checked next to what the caller got back. Failures arrive as norva::Error, whose
 * Portuguese text is part of what is checked.
 */
#include "core/Error.h"
#include "customer_checks/DocumentManagerClient.h"
#include "net/HttpClient.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"
#include "support/ScriptedHttpServer.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(HttpRequestBodies, FormAndAuthorizationAreEncoded)
{
    // Fields keep the order given and are not sorted. A space becomes %20 rather than a plus, a
    // real plus becomes %2B, and é goes out as its two UTF-8 bytes, %C3%A9. A null value still
    // leaves its name and the equals sign.
    EXPECT_EQ(net::formEncoded({{QStringLiteral("password"), QStringLiteral("a&b=c d+\u00e9%")},
                                {QStringLiteral("user name"), QString()},
                                {QStringLiteral("grant_type"), QStringLiteral("password")}}),
              QByteArray("password=a%26b%3Dc%20d%2B%C3%A9%25&user%20name=&grant_type=password"));
    // The text is turned into UTF-8 before Base64, so á counts as two bytes. The colon inside the
    // password stays as it is, because the user name ends at the first colon.
    EXPECT_EQ(net::basicAuthorization(QStringLiteral("usu\u00e1rio"), QStringLiteral("s:e")),
              "Basic " + QByteArray("usu\xc3\xa1rio:s:e").toBase64());
    EXPECT_EQ(net::percentEncoded(QStringLiteral("a/b?c#d e")), QStringLiteral("a%2Fb%3Fc%23d%20e"));

    net::HttpRequest request;
    // Set in lower case first, so that setFormBody has to replace it whatever the case of the
    // name. Four header changes must leave two headers: one content type and the last bearer
    // token.
    request.setHeader("content-type", "text/plain");
    request.setFormBody({{QStringLiteral("a"), QStringLiteral("1")}});
    request.setBearerAuthorization(QStringLiteral("t1"));
    request.setBearerAuthorization(QStringLiteral("t2"));
    EXPECT_EQ(request.headers.size(), 2);
    EXPECT_EQ(request.header("CONTENT-TYPE"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("authorization"), "Bearer t2");
    EXPECT_EQ(request.body, "a=1");
}

// Redirects: refused by default (the 3xx comes back), followed on request within the same origin only.
TEST(HttpClientRedirects, FollowedOnlyWithinTheSameOrigin)
{
    httplib::Server server;
    int port = 0;
    std::string seenAuthorization;
    server.Get("/same", [&](const httplib::Request&, httplib::Response& response) { response.set_redirect("/target"); });
    server.Get("/elsewhere", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("http://localhost:" + std::to_string(port) + "/target");
    });
    server.Get("/target", [&](const httplib::Request& request, httplib::Response& response) {
        seenAuthorization = request.get_header_value("Authorization");
        response.set_content("{\"ok\":true}", "application/json");
    });
    // Binding comes before the thread starts, so the port is known before the base address is
    // built or a request is sent.
    port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // The client goes before the server stops: its kept connection would hold stop() for the
    // server's keep-alive time.
    {
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        net::HttpRequest request;
        request.url = QUrl(base + QStringLiteral("/same"));
        request.setBearerAuthorization(QStringLiteral("tk"));
        EXPECT_EQ(client.send(request).status, 302);

        client.setRedirects(net::HttpClient::Redirects::SameOrigin);
        const net::HttpResponse followed = client.send(request);
        EXPECT_EQ(followed.status, 200);
        EXPECT_EQ(followed.body, "{\"ok\":true}");
        EXPECT_EQ(seenAuthorization, "Bearer tk");

        // Cleared so that the token from the previous redirect cannot be mistaken for one sent
        // now. The empty value checked at the end shows that the credentials did not reach the
        // other origin.
        seenAuthorization.clear();
        request.url = QUrl(base + QStringLiteral("/elsewhere"));
        try {
            client.send(request);
            ADD_FAILURE() << "followed to another origin";
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Redirecionamento do teste recusado: só é seguido dentro do mesmo endereço."));
        }
        EXPECT_TRUE(seenAuthorization.empty());
    }

    // The thread stays in listen_after_bind() until stop() is called, so joining first would wait
    // forever.
    server.stop();
    thread.join();
}

// The document manager and Visilog clients keep their connection from one call to the next, and
// name their service when it cannot be reached.
TEST(HttpClientCallers, DocumentManagerAndVisilogKeepOneConnection)
{
    using testsupport::Answer;
    using testsupport::SeenRequest;
    const QByteArray soap = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                            R"(<soap:Body><getRotasPerResponse xmlns="http://tempuri.org/"><getRotasPerResult>[]</getRotasPerResult>)"
                            R"(</getRotasPerResponse></soap:Body></soap:Envelope>)";
    // One server plays both services and tells them apart by method: a POST gets the SOAP
    // envelope, anything else gets the XML with 111.
    testsupport::ScriptedServer server([&](const SeenRequest& request) {
        return Answer{request.method == "POST" ? testsupport::ok(soap) : testsupport::ok("<retConsCad><cStat>111</cStat></retConsCad>")};
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    DocumentManagerClient manager;
    DocumentManagerRequest query{address, QStringLiteral("g1"), QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("s3gredo"),
                                 QStringLiteral("2"), QStringLiteral("SP")};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(manager.get(query).contains(QStringLiteral("111")));
    EXPECT_EQ(server.connections(), 1);

    // No client object is passed to getRotasPer, so the connection it reuses has to outlive the
    // single call. Its three calls add one connection to the manager's one, and 3 + 3 requests
    // make the 6 counted below.
    const visilog_ws::Access access{address, 1, QStringLiteral("u"), QStringLiteral("s3gredo")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(visilog_ws::getRotasPer(access, QDate(2026, 12, 1), QDate(2026, 12, 14)), QStringLiteral("[]"));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.requests().size(), 6);

    struct NameCase {
        const char* name;
        std::function<void()> call;
        QString start;
    };
    // Port 1 on the loopback address is expected to have no listener, so connecting fails. The
    // first call overwrites the address in query, so these cases must stay after the successful
    // calls above.
    const NameCase cases[] = {
        {"document manager", [&] { query.address = QStringLiteral("http://127.0.0.1:1"); manager.get(query); },
         QStringLiteral("Não foi possível comunicar com o serviço gerenciador de documentos (http://127.0.0.1:1): ")},
        {"Visilog", [&] { visilog_ws::getRotasPer({QStringLiteral("http://127.0.0.1:1"), 1, {}, QStringLiteral("s3gredo")}, {}, {}); },
         QStringLiteral("Não foi possível comunicar com o serviço Visilog (http://127.0.0.1:1): ")},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const norva::Error& error) {
            EXPECT_TRUE(error.message().startsWith(c.start)) << error.message().toStdString();
            // The password was part of the failed call and must not leak into a message that may
            // be shown or logged.
            EXPECT_FALSE(error.message().contains(QStringLiteral("s3gredo")));
        }
    }
}

} // namespace
