#include "core/Error.h"
#include "net/HttpClient.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(HttpRequestBodies, FormAndAuthorizationAreEncoded)
{
    EXPECT_EQ(net::formEncoded({{QStringLiteral("password"), QStringLiteral("a&b=c d+\u00e9%")},
                                {QStringLiteral("user name"), QString()},
                                {QStringLiteral("grant_type"), QStringLiteral("password")}}),
              QByteArray("password=a%26b%3Dc%20d%2B%C3%A9%25&user%20name=&grant_type=password"));
    EXPECT_EQ(net::basicAuthorization(QStringLiteral("usu\u00e1rio"), QStringLiteral("s:e")),
              "Basic " + QByteArray("usu\xc3\xa1rio:s:e").toBase64());
    EXPECT_EQ(net::percentEncoded(QStringLiteral("a/b?c#d e")), QStringLiteral("a%2Fb%3Fc%23d%20e"));

    net::HttpRequest request;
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

    server.stop();
    thread.join();
}

} // namespace
