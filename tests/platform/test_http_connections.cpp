/*
 * Runs net::HttpClient against a scripted server on the loopback address and checks when a
 * connection is kept, when a request is given up instead of repeated, and how answers, redirects,
 * cookies and bad headers are handled. Typically a lambda turns a SeenRequest into an Answer, the
 * client sends, and the server's record is compared with what send() returned or threw. The counts
 * carry much of the proof: an extra request means a resend, and an extra connection means that the
 * earlier one was not reused. Where a lambda captures a local by reference, the test can change
 * the server's behaviour between two sends.
 */
#include "core/Error.h"
#include "net/HttpClient.h"
#include "support/ScriptedHttpServer.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::Answer;
using testsupport::ok;
using testsupport::post;
using testsupport::ScriptedServer;
using testsupport::SeenRequest;

// Passes only if send() throws norva::Error with a message that begins with start and contains
// part. Leaving part out checks the beginning alone. Any other exception type is not caught here
// and fails the calling test.
void expectFailure(net::HttpClient& client, const net::HttpRequest& request, const QString& start, const QString& part = {})
{
    try {
        client.send(request);
        ADD_FAILURE() << "no error";
    } catch (const norva::Error& error) {
        EXPECT_TRUE(error.message().startsWith(start)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(part)) << error.message().toStdString();
    }
}

// Sends four different requests through one client and compares what reached the server with what
// was given, header by header. One connection at the end shows that neither a change of method nor
// an empty body stops the reuse.
TEST(HttpClientConnections, SequentialRequestsShareOneConnectionAndGoOutAsGiven)
{
    // The answer carries the size of the body received, so it differs with the request: {"a":1}
    // gives n = 7, {} gives n = 2 and an empty body gives n = 0.
    ScriptedServer server([](const SeenRequest& request) { return Answer{ok("{\"n\":" + QByteArray::number(request.body.size()) + "}")}; });
    struct RequestCase {
        QByteArray method;
        QString address;
        QByteArray body;
        QByteArray target;
        QByteArray contentLength; // empty: no such header
    };
    // Escapes already in the address must arrive untouched: decoding %26 would split the value of
    // z in two. The fragment is not sent, and an empty path becomes a slash. Without a body, GET
    // sends no Content-Length while DELETE sends 0; a GET with a body still states its length.
    const RequestCase cases[] = {
        {"POST", QStringLiteral("/a%20b/c?x=%2B1&y=%C3%A9&z=a%26b"), "{\"a\":1}", "/a%20b/c?x=%2B1&y=%C3%A9&z=a%26b", "7"},
        {"GET", QStringLiteral("/monitor?id=5#fragment"), "{}", "/monitor?id=5", "2"},
        {"GET", QString(), "", "/", ""},
        {"DELETE", QStringLiteral("/item/1"), "", "/item/1", "0"},
    };
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        net::HttpRequest request;
        request.method = c.method;
        request.url = server.url(c.address);
        request.body = c.body;
        request.setBearerAuthorization(QStringLiteral("tk"));
        request.setHeader("X-App-Trafegus", "app 1");
        const net::HttpResponse response = client.send(request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.reason, QStringLiteral("OK"));
        EXPECT_EQ(response.contentType, "application/json");
        EXPECT_EQ(response.body, "{\"n\":" + QByteArray::number(c.body.size()) + "}");
        const SeenRequest& seen = server.requests().last();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.target);
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
        // Presence is checked apart from the value, because an absent header and an empty one both
        // compare equal to the empty text expected here.
        EXPECT_EQ(seen.has("Content-Length"), !c.contentLength.isEmpty());
        EXPECT_EQ(seen.header("Content-Length"), c.contentLength);
        EXPECT_EQ(seen.header("Connection"), "keep-alive");
        EXPECT_EQ(seen.header("Authorization"), "Bearer tk");
        EXPECT_EQ(seen.header("X-App-Trafegus"), "app 1");
        EXPECT_EQ(seen.header("User-Agent"), "Mozilla/5.0"); // as Qt Network named itself to the peers
    }
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.connections(), 1);
}

// The server may end an idle kept connection at any time; the next request goes on a new one.
TEST(HttpClientConnections, AKeptConnectionTheServerClosedIsOpenedAgain)
{
    int served = 0;
    // The second member of Answer makes the server close the connection after answering. Braced
    // initializers are evaluated from left to right, so served is already 1 when it is compared,
    // and only the first answer closes.
    ScriptedServer server([&](const SeenRequest&) { return Answer{ok("{\"n\":" + QByteArray::number(++served) + "}"), served == 1}; });
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{\"i\":1}")).body, "{\"n\":1}");
    // The close has to happen before the next send. Otherwise the second request could go out on
    // the dying connection and end as one that may have arrived, which is reported as an error and
    // not repeated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closedConnections() == 1; }, 5000));
    EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{\"i\":2}")).body, "{\"n\":2}");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().connection, 2);
}

// A kept connection dropped after the request went, with no answer: the peer may have acted on it (an
// order registered), so it is never sent again, not even a bodiless read.
TEST(HttpClientConnections, ARequestThatMayHaveArrivedIsNotSentTwice)
{
    struct DropCase {
        QByteArray method;
        QByteArray body;
    };
    const DropCase cases[] = {
        {"POST", "{\"pedido\":10003}"}, {"PUT", "{\"pedido\":10003}"}, {"DELETE", ""}, {"GET", "{}"}, {"GET", ""},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.method.toStdString() + " " + c.body.toStdString());
        // Only /pedido on the first connection is dropped. A wrongly repeated request would come
        // in on connection 2 and be answered with id 1006, so send() would return and
        // expectFailure would report it.
        ScriptedServer server([&](const SeenRequest& request) {
            // The second request is taken and its connection dropped without a word.
            if (request.connection == 1 && request.target == "/pedido")
                return Answer{{}, true};
            return Answer{ok("{\"id\":1006}")};
        });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        // Opens the connection that /pedido then reuses, so that the drop hits a kept connection
        // and not a new one.
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/login")), "{}")).status, 200);
        net::HttpRequest request = post(server.url(QStringLiteral("/pedido")), c.body);
        request.method = c.method;
        // The client was named "do teste", yet connection failures speak of "o serviço Teste" with
        // its address. Other messages in these tests use the name as given.
        expectFailure(client, request, QStringLiteral("A conexão com o serviço Teste (http://127.0.0.1:%1) caiu").arg(server.port()),
                      QStringLiteral("o serviço pode ter recebido a requisição, que não foi enviada de novo."));
        // The login plus a single /pedido. A third entry would mean that the order was sent twice.
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests().last().body, c.body);
        // The next request goes on a new connection, once.
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/outro")), "{}")).status, 200);
        EXPECT_EQ(server.requests().size(), 3);
        EXPECT_NE(server.requests().last().connection, 1);
    }
}

// An answer nobody asked for, in the same write as a complete one or later while the connection is
// idle, is never taken for the next request's answer: that connection is not used again.
TEST(HttpClientConnections, AnUnaskedAnswerIsNeverTheNextRequestsAnswer)
{
    const QByteArray forged = ok("{\"ID_VIAGEM_MONITORAMENTO\":\"FORGED\"}");
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "sent while idle" : "sent with the answer");
        ScriptedServer server([&](const SeenRequest& request) {
            const QByteArray answer = ok("{\"viagem\":\"" + request.body + "\"}");
            // In the first round connection 1 carries the real answer and the forged one in a
            // single write. In the later round it gets only the real one, and the forged one
            // follows through writeUnasked. Connections after the first are answered plainly in
            // both rounds.
            return Answer{later || request.connection > 1 ? answer : answer + forged};
        });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/v")), "141")).body, "{\"viagem\":\"141\"}");
        if (later)
            server.writeUnasked(forged);
        // Two more requests are needed: 142 shows that connection 1 was abandoned, and 143 that
        // its replacement is kept. Three requests over two connections is the result in both
        // rounds.
        for (const QByteArray manifest : {"142", "143"})
            EXPECT_EQ(client.send(post(server.url(QStringLiteral("/v")), manifest)).body, "{\"viagem\":\"" + manifest + "\"}");
        EXPECT_EQ(server.requests().size(), 3);
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(server.requests().last().connection, 2);
    }
}

// A failure is the request's alone: it is not sent again and its connection is not kept for the next.
TEST(HttpClientConnections, FailuresAreNotSentAgainNorTheirConnectionKept)
{
    struct FailureCase {
        const char* name;
        // Tells whether the failing answer meets a kept connection, after one good exchange, or
        // the very first request on a new one.
        bool firstAnswered;
        Answer failing;
        QString start;
        QString part;
    };
    // The cut-off answer promises 10 bytes and delivers 3, hence the 7 remaining. The HTML text
    // has no status line, and xyz is not a hexadecimal chunk size. In these last two the server
    // does not close the connection, so the client has to fail on the content itself.
    const FailureCase cases[] = {
        {"new connection closed unanswered", false, {{}, true}, QStringLiteral("A conexão com o serviço Teste (http://127.0.0.1:"),
         QStringLiteral("caiu sem resposta (Empty reply from server); o serviço pode ter recebido a requisição")},
        {"cut off after the status", true, {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true},
         QStringLiteral("Resposta do teste interrompida: "), QStringLiteral("7 bytes remaining")},
        {"not an HTTP answer", true, {"<html>oops</html>\r\n", false}, QStringLiteral("Resposta do teste inválida: "),
         QStringLiteral("HTTP/0.9")},
        {"bad chunk", false, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", false},
         QStringLiteral("Resposta do teste inválida: "), QStringLiteral("chunk")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Read by the server at each request through the reference, so flipping it between sends
        // switches between the good answer and the failing one.
        bool failing = !c.firstAnswered;
        ScriptedServer server([&](const SeenRequest&) { return failing ? c.failing : Answer{ok("{}")}; });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        if (c.firstAnswered) {
            client.send(post(server.url(QStringLiteral("/a")), "{}"));
            failing = true;
        }
        expectFailure(client, post(server.url(QStringLiteral("/a")), "{}"), c.start, c.part);
        EXPECT_EQ(server.requests().size(), c.firstAnswered ? 2 : 1);
        failing = false;
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{}")).body, "{}");
        // Holds for both kinds of case: the failure happened on connection 1, whether new or kept,
        // and the request after it must open connection 2.
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(server.requests().last().connection, 2);
    }
}

// Asks for the same answer twice on one client. The second round shows that the first answer was
// read to its exact end, since leftover bytes would spoil the next one or cost the connection.
TEST(HttpClientConnections, AnswersFramedEveryWayArriveWhole)
{
    struct FramingCase {
        const char* name;
        Answer answer;
        int status;
        QByteArray body;
        // 1 where the answer marks its own end and the connection can go on, 2 where the close is
        // the end or the server announces one.
        int connectionsForTwo;
    };
    // The chunked body is 3 bytes, {"a, then 4 bytes, ":1}, which join to {"a":1}; the chunk
    // extension and the X-T trailer must not show up in it. An interim 100 is skipped in favour of
    // the final status. The Connection: close case leaves the socket open on the server's side, so
    // it is the header that makes the client drop it. A 500 is returned as a response, not thrown.
    const FramingCase cases[] = {
        {"length", {ok("{\"a\":1}")}, 200, "{\"a\":1}", 1},
        {"chunks", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\n{\"a\r\n4\r\n\":1}\r\n0\r\nX-T: 1\r\n\r\n"}, 200, "{\"a\":1}", 1},
        {"after 100-continue", {"HTTP/1.1 100 Continue\r\n\r\n" + ok("{}")}, 200, "{}", 1},
        {"no content", {"HTTP/1.1 204 No Content\r\n\r\n"}, 204, "", 1},
        {"until the close", {"HTTP/1.1 200 OK\r\n\r\n{\"a\":1}", true}, 200, "{\"a\":1}", 2},
        {"connection: close", {ok("{}", "Connection: close\r\n"), false}, 200, "{}", 2},
        {"error status kept", {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\nfail"}, 500, "fail", 1},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](const SeenRequest&) { return c.answer; });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        for (int i = 0; i < 2; ++i) {
            const net::HttpResponse response = client.send(post(server.url(QStringLiteral("/a")), "{}"));
            EXPECT_EQ(response.status, c.status);
            EXPECT_EQ(response.body, c.body);
        }
        EXPECT_EQ(server.connections(), c.connectionsForTwo);
    }
}

// Same-origin redirects change the request as Qt Network does: 307 and 308 repeat it, the others
// become a GET without body; the credentials go along, within the origin.
TEST(HttpClientConnections, RedirectedRequestsFollowQtNetwork)
{
    struct RedirectCase {
        QByteArray status;
        QByteArray method;
        QByteArray expectedMethod;
        bool keepsBody;
    };
    // PUT turns into GET on a 302 just as POST does; only 307 and 308 keep method and body.
    const RedirectCase cases[] = {
        {"301", "POST", "GET", false}, {"302", "POST", "GET", false}, {"303", "POST", "GET", false},
        {"302", "PUT", "GET", false},  {"307", "POST", "POST", true}, {"308", "PUT", "PUT", true},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.status.toStdString() + " " + c.method.toStdString());
        ScriptedServer server([&](const SeenRequest& request) {
            // The Location is relative, so the client has to resolve it against the address it
            // asked for, query included.
            if (request.target == "/from")
                return Answer{"HTTP/1.1 " + c.status + " Moved\r\nLocation: /to?x=1\r\nContent-Length: 0\r\n\r\n"};
            return Answer{ok("{\"at\":\"to\"}")};
        });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        client.setRedirects(net::HttpClient::Redirects::SameOrigin);
        net::HttpRequest request = post(server.url(QStringLiteral("/from")), "{\"a\":1}");
        request.method = c.method;
        request.setBearerAuthorization(QStringLiteral("tk"));
        EXPECT_EQ(client.send(request).body, "{\"at\":\"to\"}");
        ASSERT_EQ(server.requests().size(), 2);
        const SeenRequest& seen = server.requests().last();
        EXPECT_EQ(seen.target, "/to?x=1");
        EXPECT_EQ(seen.method, c.expectedMethod);
        EXPECT_EQ(seen.body, c.keepsBody ? QByteArray("{\"a\":1}") : QByteArray());
        // The content type describes the body, so it has to go when the body is dropped, while the
        // authorization stays.
        EXPECT_EQ(seen.has("Content-Type"), c.keepsBody);
        EXPECT_EQ(seen.header("Authorization"), "Bearer tk");
        EXPECT_EQ(server.connections(), 1);
    }
}

// Covers the two ways a followed redirect can lead nowhere: one without a Location is handed back
// as an ordinary 302, and one that points to itself is cut off by a limit and thrown as an error.
TEST(HttpClientConnections, EndlessOrPlacelessRedirects)
{
    ScriptedServer server([](const SeenRequest& request) {
        if (request.target == "/nowhere")
            return Answer{"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"};
        return Answer{"HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n"};
    });
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    client.setRedirects(net::HttpClient::Redirects::SameOrigin);
    net::HttpRequest request;
    // A redirect that names no place comes back as it is.
    request.url = server.url(QStringLiteral("/nowhere"));
    EXPECT_EQ(client.send(request).status, 302);
    request.url = server.url(QStringLiteral("/loop"));
    expectFailure(client, request, QStringLiteral("Redirecionamento do teste recusado: laço de redirecionamentos (mais de 50 seguidos)."));
    // One request for /nowhere, the first one for /loop, and then one for each redirect followed
    // up to the limit. With the 50 named in the message that makes 52, so the redirect beyond the
    // limit is not sent.
    EXPECT_EQ(server.requests().size(), 1 + 1 + net::HttpClient::MaximumRedirects);
}

// Cookies a service sets come back to it on the next requests, redirects included, as they did when
// Qt Network kept them.
TEST(HttpClientConnections, CookiesTheServiceSetsAreSentBack)
{
    // The session cookie arrives on the redirect itself, so it must be stored before /home is
    // requested. The second cookie names no path; set by /home, it defaults to the root and so
    // also applies to /other. HttpOnly does not keep it out of HTTP requests.
    ScriptedServer server([](const SeenRequest& request) {
        if (request.target == "/login")
            return Answer{"HTTP/1.1 302 Found\r\nSet-Cookie: sessao=abc; Path=/\r\nLocation: /home\r\nContent-Length: 0\r\n\r\n"};
        return Answer{ok("{}", request.target == "/home" ? "Set-Cookie: tema=claro; HttpOnly\r\n" : "")};
    });
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    client.setRedirects(net::HttpClient::Redirects::SameOrigin);
    net::HttpRequest request;
    request.url = server.url(QStringLiteral("/login"));
    EXPECT_EQ(client.send(request).status, 200);
    request.url = server.url(QStringLiteral("/other"));
    EXPECT_EQ(client.send(request).status, 200);
    // The order is /login, /home, /other: two sends, the first of which followed a redirect. The
    // indexes below rely on it.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_FALSE(server.requests()[0].has("Cookie"));
    EXPECT_EQ(server.requests()[1].header("Cookie"), "sessao=abc");
    // The order of the two cookies is not fixed by this test. Splitting at the semicolon leaves a
    // space before the second one, so both spellings are accepted.
    const QList<QByteArray> sent = server.requests()[2].header("Cookie").split(';');
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.contains("sessao=abc") || sent.contains(" sessao=abc"));
    EXPECT_TRUE(sent.contains("tema=claro") || sent.contains(" tema=claro"));
}

// A token or a setting with a line break in it would end the header early and let the rest pass for
// headers of its own.
TEST(HttpClientConnections, HeadersThatWouldSplitTheRequestAreRefusedUnsent)
{
    ScriptedServer server([](const SeenRequest&) { return Answer{ok("{}")}; });
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    // Covers a full line break, a bare line feed, a space in the name and a colon in the name. The
    // last two values are harmless in themselves; the name alone must cause the refusal.
    for (const auto& [name, value] : QList<std::pair<QByteArray, QByteArray>>{
             {"Authorization", "Bearer a\r\nX-Admin: 1"}, {"X-A", "a\nb"}, {"Bad Name", "segredo"}, {"X-B:", "segredo"}}) {
        SCOPED_TRACE(name.toStdString());
        net::HttpRequest request = post(server.url(QStringLiteral("/a")), "{}");
        // Setting the header is outside the try block, so the refusal is expected from send() and
        // not from here.
        request.setHeader(name, value);
        try {
            client.send(request);
            ADD_FAILURE() << "sent";
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Requisição do teste recusada: um cabeçalho traz caracteres inválidos."));
            // The value may be a token, so the message must not repeat it.
            EXPECT_FALSE(error.message().contains(QString::fromLatin1(value)));
        }
    }
    // The server is shared by the four cases, so zero means that the check comes before connecting
    // in all of them.
    EXPECT_EQ(server.connections(), 0);
}

// The wait delivers timers and sockets but nothing may start a second request on the client meanwhile.
TEST(HttpClientConnections, NothingReentersTheWait)
{
    QString nested;
    ScriptedServer server([](const SeenRequest&) { return Answer{ok("{}")}; });
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    // A zero timer fires once events are processed, which first happens inside the wait of the
    // send() below. The nested call therefore meets a client that is still busy. Its exception is
    // caught within the lambda, because it must not travel up through Qt's event loop.
    QTimer::singleShot(0, [&] {
        try {
            client.send(post(server.url(QStringLiteral("/b")), "{}"));
            nested = QStringLiteral("<sent>");
        } catch (const norva::Error& error) {
            nested = error.message();
        }
    });
    EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{}")).body, "{}");
    // Also proves that the timer fired during the wait: had it not, nested would still be empty.
    // The outer request is unaffected and is the only one to reach the server.
    EXPECT_EQ(nested, QStringLiteral("Requisição do teste recusada: outra ainda aguarda resposta."));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/a");
}

} // namespace
