#include "core/Error.h"
#include "net/HttpClient.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

struct SeenRequest {
    int connection = 0;
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool has(const QByteArray& name) const
    {
        return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [headerName, value] : headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

struct Answer {
    QByteArray bytes;
    bool close = false; // the connection is closed once the bytes are written
};

// A loopback server in the test's own thread, served by the client's event loop while it waits: it
// counts connections, keeps every request as read and answers with the bytes the test gives.
class ScriptedServer {
public:
    using Script = std::function<Answer(const SeenRequest&)>;

    // Over TLS when given the server's configuration; connections count once their handshake is done.
    explicit ScriptedServer(Script script, const QSslConfiguration* tls = nullptr) : m_script(std::move(script))
    {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] { accept(); });
    }

    QUrl url(const QString& pathAndQuery) const
    {
        const QString scheme = qobject_cast<QSslServer*>(m_server.get()) ? QStringLiteral("https") : QStringLiteral("http");
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_server->serverPort()).arg(pathAndQuery));
    }
    int port() const { return m_server->serverPort(); }
    int connections() const { return m_connections; }
    const QList<SeenRequest>& requests() const { return m_requests; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            const int number = ++m_connections;
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, number, buffer] {
                *buffer += socket->readAll();
                serve(*socket, number, *buffer);
            });
        }
    }

    void serve(QTcpSocket& socket, int number, QByteArray& buffer)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            SeenRequest request;
            request.connection = number;
            const QList<QByteArray> lines = buffer.first(end).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                request.headers.append({lines[i].first(colon), lines[i].sliced(colon + 1).trimmed()});
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            m_requests.append(request);
            const Answer answer = m_script(request);
            socket.write(answer.bytes);
            if (answer.close) {
                socket.disconnectFromHost();
                return;
            }
        }
    }

    Script m_script;
    int m_connections = 0;
    QList<SeenRequest> m_requests;
    // Last, so that its connections go before what they use.
    std::unique_ptr<QTcpServer> m_server;
};

QByteArray ok(const QByteArray& body, const QByteArray& fields = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + fields
         + "\r\n" + body;
}

net::HttpRequest post(const QUrl& url, const QByteArray& body)
{
    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.setJsonBody(body);
    return request;
}

TEST(HttpClientConnections, SequentialRequestsShareOneConnectionAndGoOutAsGiven)
{
    ScriptedServer server([](const SeenRequest& request) { return Answer{ok("{\"n\":" + QByteArray::number(request.body.size()) + "}")}; });
    struct RequestCase {
        QByteArray method;
        QString address;
        QByteArray body;
        QByteArray target;
        QByteArray contentLength; // empty: no such header
    };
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
    struct CloseCase {
        const char* name;
        bool closeAfterFirstAnswer; // else the second request is dropped unanswered
        int requestsSeen;
    };
    const CloseCase cases[] = {
        {"closed after the first answer", true, 2},
        {"second request dropped unanswered", false, 3},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        int served = 0;
        ScriptedServer server([&](const SeenRequest& request) {
            ++served;
            if (served == 1)
                return Answer{ok("{\"first\":true}"), c.closeAfterFirstAnswer};
            if (served == 2 && !c.closeAfterFirstAnswer && request.connection == 1)
                return Answer{{}, true};
            return Answer{ok("{\"second\":true}")};
        });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{\"i\":1}")).body, "{\"first\":true}");
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{\"i\":2}")).body, "{\"second\":true}");
        EXPECT_EQ(server.connections(), 2);
        ASSERT_EQ(server.requests().size(), c.requestsSeen);
        EXPECT_EQ(server.requests().last().body, "{\"i\":2}");
        EXPECT_EQ(server.requests().last().connection, 2);
    }
}

// Only a kept connection that answered nothing is tried again: a new one that fails, or an answer
// that had begun, is the request's failure, the request is not sent twice and the connection is not
// kept for the next.
TEST(HttpClientConnections, FailuresAreNotSentAgainNorTheirConnectionKept)
{
    struct FailureCase {
        const char* name;
        bool firstAnswered;
        Answer failing;
        QString message;
    };
    const FailureCase cases[] = {
        {"new connection closed unanswered", false, {{}, true}, QStringLiteral("The remote host closed the connection")},
        {"cut off after the status", true, {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true},
         QStringLiteral("Resposta do teste interrompida: a conexão fechou antes do fim da resposta.")},
        {"not an HTTP answer", true, {"<html>oops</html>\r\n", false},
         QStringLiteral("Resposta do teste inválida: linha de status inválida.")},
        {"bad chunk", false, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", false},
         QStringLiteral("Resposta do teste inválida: tamanho de bloco inválido.")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool failing = !c.firstAnswered;
        ScriptedServer server([&](const SeenRequest&) { return failing ? c.failing : Answer{ok("{}")}; });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        if (c.firstAnswered) {
            client.send(post(server.url(QStringLiteral("/a")), "{}"));
            failing = true;
        }
        try {
            client.send(post(server.url(QStringLiteral("/a")), "{}"));
            ADD_FAILURE() << "no error";
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(server.requests().size(), c.firstAnswered ? 2 : 1);
        failing = false;
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{}")).body, "{}");
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(server.requests().last().connection, 2);
    }
}

TEST(HttpClientConnections, AnswersFramedEveryWayArriveWhole)
{
    struct FramingCase {
        const char* name;
        Answer answer;
        int status;
        QByteArray body;
        int connectionsForTwo;
    };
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
    const RedirectCase cases[] = {
        {"301", "POST", "GET", false}, {"302", "POST", "GET", false}, {"303", "POST", "GET", false},
        {"302", "PUT", "GET", false},  {"307", "POST", "POST", true}, {"308", "PUT", "PUT", true},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.status.toStdString() + " " + c.method.toStdString());
        ScriptedServer server([&](const SeenRequest& request) {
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
        EXPECT_EQ(seen.has("Content-Type"), c.keepsBody);
        EXPECT_EQ(seen.header("Authorization"), "Bearer tk");
        EXPECT_EQ(server.connections(), 1);
    }
}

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
    try {
        client.send(request);
        ADD_FAILURE() << "followed for ever";
    } catch (const norva::Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Redirecionamento do teste recusado: só é seguido dentro do mesmo endereço."));
    }
    EXPECT_EQ(server.requests().size(), 1 + 1 + net::HttpClient::MaximumRedirects);
}

// Cookies a service sets come back to it on the next requests, redirects included, as they did when
// Qt Network kept them.
TEST(HttpClientConnections, CookiesTheServiceSetsAreSentBack)
{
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
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_FALSE(server.requests()[0].has("Cookie"));
    EXPECT_EQ(server.requests()[1].header("Cookie"), "sessao=abc");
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
    for (const auto& [name, value] : QList<std::pair<QByteArray, QByteArray>>{
             {"Authorization", "Bearer a\r\nX-Admin: 1"}, {"X-A", "a\nb"}, {"Bad Name", "segredo"}, {"X-B:", "segredo"}}) {
        SCOPED_TRACE(name.toStdString());
        net::HttpRequest request = post(server.url(QStringLiteral("/a")), "{}");
        request.setHeader(name, value);
        try {
            client.send(request);
            ADD_FAILURE() << "sent";
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Requisição do teste recusada: um cabeçalho traz caracteres inválidos."));
            EXPECT_FALSE(error.message().contains(QString::fromLatin1(value)));
        }
    }
    EXPECT_EQ(server.connections(), 0);
}

QByteArray tlsFixture(const char* name)
{
    QFile file(QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/tls/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Trusts the test authority for the sockets made while it lives, as if the system did.
class TrustedTestAuthority {
public:
    TrustedTestAuthority() : m_original(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_original;
        trusting.addCaCertificates(QSslCertificate::fromData(tlsFixture("ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedTestAuthority() { QSslConfiguration::setDefaultConfiguration(m_original); }

private:
    QSslConfiguration m_original;
};

// Over TLS the certificate is checked with Qt's defaults against the host's name before anything is
// sent, and the connection is kept as over plain http. The fixtures are a test authority and a
// certificate it signed for 127.0.0.1 and localhost (openssl req -x509 / openssl x509 -req, EC P-256).
TEST(HttpClientConnections, HttpsIsVerifiedAndKeptAlive)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(tlsFixture("server.pem")));
    tls.setPrivateKey(QSslKey(tlsFixture("server.key"), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    ScriptedServer server([](const SeenRequest& request) { return Answer{ok("{\"echo\":" + request.body + "}")}; }, &tls);
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    client.setTransport(net::HttpClient::Transport::HttpsOrLoopback);

    try {
        client.send(post(server.url(QStringLiteral("/a")), "{\"segredo\":1}"));
        ADD_FAILURE() << "an unknown authority was trusted";
    } catch (const norva::Error& error) {
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_FALSE(error.message().contains(QStringLiteral("segredo")));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    const TrustedTestAuthority trusted;
    for (const QByteArray body : {"1", "2"})
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), body)).body, "{\"echo\":" + body + "}");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(server.connections(), 1);
}

} // namespace
