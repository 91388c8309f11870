#include "core/Error.h"
#include "net/HttpClient.h"
#include "support/Mutations.h"
#include "support/ScriptedHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using testsupport::Answer;
using testsupport::ok;
using testsupport::post;
using testsupport::ScriptedServer;
using testsupport::SeenRequest;

// One environment variable set (or unset) while it lives.
class Environment {
public:
    Environment(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// No proxy of the machine's own comes between the tests and their loopback services.
struct NoProxies {
    Environment http{"http_proxy", {}}, httpUpper{"HTTP_PROXY", {}}, https{"https_proxy", {}}, httpsUpper{"HTTPS_PROXY", {}},
        all{"all_proxy", {}}, allUpper{"ALL_PROXY", {}}, none{"no_proxy", {}}, noneUpper{"NO_PROXY", {}};
};

QString failureOf(net::HttpClient& client, const net::HttpRequest& request)
{
    try {
        client.send(request);
    } catch (const norva::Error& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString tlsFixture(const char* name)
{
    return QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/tls/") + QLatin1String(name);
}

QSslConfiguration serverTls(const QString& certificate, const QString& key)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(fileContent(certificate)));
    tls.setPrivateKey(QSslKey(fileContent(key), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
    return bytes;
}

// qCompress gives a length, then a zlib stream: its deflate data between a 2-byte head and a 4-byte sum.
QByteArray deflated(const QByteArray& bytes)
{
    return qCompress(bytes, 9).mid(4);
}

QByteArray gzipped(const QByteArray& bytes)
{
    const QByteArray zlib = deflated(bytes);
    return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + zlib.mid(2, zlib.size() - 6) + littleEndian(crc32(bytes))
         + littleEndian(quint32(bytes.size()));
}

// Compression is asked for and decoded; the bound counts what the body becomes.
TEST(HttpClientTransport, CompressedAnswersAreDecodedWithinTheBound)
{
    const NoProxies noProxies;
    const QByteArray json = "{\"rotas\":[" + QByteArray("{\"placa\":\"ABC1234\"},").repeated(200) + "{}]}";
    struct CodingCase {
        const char* name;
        QByteArray coding;
        QByteArray plain;
        qint64 maximumBytes;
        bool refused;
    };
    const CodingCase cases[] = {
        {"gzip", "gzip", json, 1024 * 1024, false},
        {"deflate", "deflate", json, 1024 * 1024, false},
        {"gzip past the bound", "gzip", QByteArray(8 * 1024 * 1024, '\0'), 1024 * 1024, true},
    };
    for (const CodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = c.coding == "gzip" ? gzipped(c.plain) : deflated(c.plain);
        ScriptedServer server([&](const SeenRequest&) { return Answer{ok(body, "Content-Encoding: " + c.coding + "\r\n")}; });
        net::HttpClient client(QStringLiteral("do teste"), 5000);
        client.setMaximumBytes(c.maximumBytes);
        if (c.refused) {
            EXPECT_EQ(failureOf(client, post(server.url(QStringLiteral("/a")), "{}")),
                      QStringLiteral("Resposta do teste maior que 1048576 bytes: recusada."));
        } else {
            EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), "{}")).body, c.plain);
        }
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "gzip, deflate");
    }
}

// Certificates are checked against the system's authorities, or those of SSL_CERT_FILE, and against
// the host's name, before anything is sent; the connection is kept as over plain http.
TEST(HttpClientTransport, HttpsTrustsTheAuthoritiesOfSslCertFileAndChecksTheName)
{
    const NoProxies noProxies;
    const QSslConfiguration tls = serverTls(tlsFixture("server.pem"), tlsFixture("server.key"));
    ScriptedServer server([](const SeenRequest& request) { return Answer{ok("{\"echo\":" + request.body + "}")}; }, &tls);
    net::HttpClient client(QStringLiteral("do teste"), 5000);
    client.setTransport(net::HttpClient::Transport::HttpsOrLoopback);
    {
        const Environment systemOnly("SSL_CERT_FILE", {});
        const QString message = failureOf(client, post(server.url(QStringLiteral("/a")), "{\"segredo\":1}"));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível comunicar com o serviço Teste (https://127.0.0.1:%1): SSL certificate problem")
                                           .arg(server.port())))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("segredo")));
        EXPECT_TRUE(server.requests().isEmpty());
    }
    {
        const Environment company("SSL_CERT_FILE", tlsFixture("ca.pem").toLocal8Bit());
        for (const QByteArray body : {"1", "2"})
            EXPECT_EQ(client.send(post(server.url(QStringLiteral("/a")), body)).body, "{\"echo\":" + body + "}");
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests().last().header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
        EXPECT_EQ(server.connections(), 1);
    }

    // A certificate the trusted file holds, made out to another name.
    const QTemporaryDir folder;
    const QString certificate = folder.filePath(QStringLiteral("outro.pem"));
    const QString key = folder.filePath(QStringLiteral("outro.key"));
    const int made = QProcess::execute(QStringLiteral("openssl"),
                                       {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                                        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=outro.exemplo"),
                                        QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:outro.exemplo"),
                                        QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    ASSERT_EQ(made, 0) << "openssl req";
    const QSslConfiguration otherTls = serverTls(certificate, key);
    ScriptedServer other([](const SeenRequest&) { return Answer{ok("{}")}; }, &otherTls);
    const Environment trusted("SSL_CERT_FILE", certificate.toLocal8Bit());
    const QString message = failureOf(client, post(other.url(QStringLiteral("/a")), "{}"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível comunicar com o serviço Teste (https://127.0.0.1:%1): ").arg(other.port())))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1'"))) << message.toStdString();
    EXPECT_TRUE(other.requests().isEmpty());
}

// Messages name the service and where it was sought, with libcurl's reason, and carry no secret: not
// the request's authorization, not the credentials of a proxy.
TEST(HttpClientTransport, FailuresNameTheServiceAndKeepSecrets)
{
    const NoProxies noProxies;
    net::HttpClient client(QStringLiteral("do sistema de monitoramento"), 5000);
    net::HttpRequest request = post(QUrl(QStringLiteral("http://127.0.0.1:1/api/v1/pedidos")), "{\"senha\":\"s3gredo\"}");
    request.service = QStringLiteral("Ravex");
    request.setBearerAuthorization(QStringLiteral("tk-s3gredo"));
    const QString refused = failureOf(client, request);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Não foi possível comunicar com o serviço Ravex (http://127.0.0.1:1): ")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) << refused.toStdString();

    const Environment proxy("http_proxy", "http://norva:s3gredo@127.0.0.1:1");
    const QString throughProxy = failureOf(client, request);
    EXPECT_TRUE(throughProxy.startsWith(QStringLiteral("Não foi possível comunicar com o serviço Ravex (http://127.0.0.1:1): ")))
        << throughProxy.toStdString();
    for (const QString& message : {refused, throughProxy})
        EXPECT_FALSE(message.contains(QStringLiteral("s3gredo"))) << message.toStdString();
}

// Debian's tinyproxy on a loopback port of its own, run in the foreground with a configuration made
// for the test.
class Tinyproxy {
public:
    explicit Tinyproxy(const QByteArray& extraConfiguration)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
        if (program.isEmpty())
            return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        const QByteArray configuration = "Port " + QByteArray::number(m_port) + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                                       + "LogLevel Info\nLogFile \"" + m_folder.filePath(QStringLiteral("tinyproxy.log")).toUtf8()
                                       + "\"\nPidFile \"" + m_folder.filePath(QStringLiteral("tinyproxy.pid")).toUtf8() + "\"\n"
                                       + extraConfiguration;
        QFile file(m_folder.filePath(QStringLiteral("tinyproxy.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size())
            return;
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), file.fileName()});
        if (!m_process.waitForStarted(5000))
            return;
        // Ready once it accepts a connection.
        m_ready = QTest::qWaitFor([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            return socket.waitForConnected(200);
        }, 10000);
    }
    ~Tinyproxy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool installed() const { return m_port != 0; }
    bool ready() const { return m_ready; }
    QByteArray url(const QByteArray& credentials = {}) const
    {
        return "http://" + (credentials.isEmpty() ? QByteArray() : credentials + '@') + "127.0.0.1:" + QByteArray::number(m_port);
    }
    QByteArray log() const { return fileContent(m_folder.filePath(QStringLiteral("tinyproxy.log"))); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

// A plain request goes to the proxy, an https one through its CONNECT tunnel; no_proxy bypasses it.
TEST(HttpClientTransport, ProxiesFromTheEnvironmentCarryTheRequests)
{
    const NoProxies noProxies;
    const Tinyproxy proxy("");
    if (!proxy.installed())
        GTEST_SKIP() << "tinyproxy is not installed";
    ASSERT_TRUE(proxy.ready());
    ScriptedServer plain([](const SeenRequest&) { return Answer{ok("{\"via\":\"plain\"}")}; });
    const QSslConfiguration tls = serverTls(tlsFixture("server.pem"), tlsFixture("server.key"));
    ScriptedServer secure([](const SeenRequest&) { return Answer{ok("{\"via\":\"tls\"}")}; }, &tls);
    const Environment company("SSL_CERT_FILE", tlsFixture("ca.pem").toLocal8Bit());
    net::HttpClient client(QStringLiteral("do teste"), 10000);

    struct ProxyCase {
        const char* name;
        const char* variable;
        ScriptedServer& server;
        QByteArray noProxy;
        bool throughProxy;
    };
    const ProxyCase cases[] = {
        {"http_proxy", "http_proxy", plain, {}, true},
        {"HTTP_PROXY", "HTTP_PROXY", plain, {}, true},
        {"https_proxy, CONNECT", "https_proxy", secure, {}, true},
        {"no_proxy", "http_proxy", plain, "localhost,127.0.0.1", false},
        {"NO_PROXY for https", "HTTPS_PROXY", secure, "127.0.0.1", false},
    };
    for (const ProxyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Environment variable(c.variable, proxy.url());
        const Environment noProxy("NO_PROXY", c.noProxy.isEmpty() ? QByteArray() : c.noProxy);
        const qsizetype seen = c.server.requests().size();
        const QByteArray logged = proxy.log();
        EXPECT_TRUE(client.send(post(c.server.url(QStringLiteral("/a")), "{}")).body.startsWith("{\"via\""));
        ASSERT_EQ(c.server.requests().size(), seen + 1);
        const QByteArray target = (&c.server == &secure ? "CONNECT 127.0.0.1:" : "POST http://127.0.0.1:") + QByteArray::number(c.server.port());
        // The proxy's log names what it was asked to carry.
        EXPECT_EQ(proxy.log().mid(logged.size()).contains(target), c.throughProxy) << proxy.log().toStdString();
        if (&c.server == &plain) {
            EXPECT_EQ(c.server.requests().last().header("Via").contains("tinyproxy"), c.throughProxy);
        }
    }
}

// A proxy that asks for credentials: without them, or with wrong ones, the call fails and says so;
// with the credentials in the proxy's address it goes through. The password is never in a message.
TEST(HttpClientTransport, AProxyThatAsksForCredentials)
{
    const NoProxies noProxies;
    const Tinyproxy proxy("BasicAuth norva s3gredo\n");
    if (!proxy.installed())
        GTEST_SKIP() << "tinyproxy is not installed";
    ASSERT_TRUE(proxy.ready());
    ScriptedServer plain([](const SeenRequest&) { return Answer{ok("{}")}; });
    const QSslConfiguration tls = serverTls(tlsFixture("server.pem"), tlsFixture("server.key"));
    ScriptedServer secure([](const SeenRequest&) { return Answer{ok("{}")}; }, &tls);
    const Environment company("SSL_CERT_FILE", tlsFixture("ca.pem").toLocal8Bit());
    net::HttpClient client(QStringLiteral("do teste"), 10000);

    struct CredentialCase {
        const char* name;
        QByteArray credentials;
        bool passes;
        bool named; // tinyproxy answers wrong credentials with a 401 of its own, which only the origin may mean
    };
    const CredentialCase cases[] = {
        {"none", {}, false, true},
        {"wrong", "norva:errada-x9", false, false},
        {"right", "norva:s3gredo", true, true},
    };
    for (ScriptedServer* server : {&plain, &secure}) {
        const bool https = server == &secure;
        for (const CredentialCase& c : cases) {
            SCOPED_TRACE(std::string(https ? "https " : "http ") + c.name);
            const Environment variable(https ? "https_proxy" : "http_proxy", proxy.url(c.credentials));
            const qsizetype seen = server->requests().size();
            if (c.passes) {
                EXPECT_EQ(client.send(post(server->url(QStringLiteral("/a")), "{}")).status, 200);
                EXPECT_EQ(server->requests().size(), seen + 1);
                continue;
            }
            const QString message = failureOf(client, post(server->url(QStringLiteral("/a")), "{}"));
            const QString expected = https ? QStringLiteral("Não foi possível comunicar com o serviço Teste (%1): CONNECT tunnel failed, response 40")
                                           : QStringLiteral("O proxy recusou a requisição ao serviço Teste (%1): pede credenciais (HTTP 407).");
            if (c.named || https) {
                EXPECT_TRUE(message.startsWith(expected.arg(server->url(QString()).toString()))) << message.toStdString();
            }
            EXPECT_NE(message, QStringLiteral("<no error>"));
            EXPECT_FALSE(message.contains(QStringLiteral("errada-x9")) || message.contains(QStringLiteral("s3gredo")));
            EXPECT_EQ(server->requests().size(), seen);
        }
    }
}

// Mutated answers: each is a response or a norva::Error without the request's secrets, within the
// bound, and the next request still gets its own answer whole.
TEST(HttpClientTransport, MutatedAnswersFailCleanlyAndMisplaceNothing)
{
    const NoProxies noProxies;
    const QByteArray json = "{\"success\":true,\"data\":1006}";
    const QByteArray valid[] = {
        ok(json, "Set-Cookie: sessao=abc; Path=/\r\n"),
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json; charset=utf-8\r\n\r\n5;x=y\r\n{\"a\":\r\n"
        "3\r\n1}\n\r\n0\r\nX-T: 1\r\n\r\n",
        "HTTP/1.1 100 Continue\r\n\r\n" + ok(gzipped(json), "Content-Encoding: gzip\r\n"),
        "HTTP/1.1 302 Found\r\nLocation: /destino?x=1\r\nContent-Length: 0\r\n\r\n",
    };
    QByteArray answer;
    ScriptedServer server([&](const SeenRequest& request) {
        if (request.target == "/a")
            return Answer{answer, true};
        return Answer{ok("{\"proximo\":\"" + request.target + "\"}"), false};
    });
    testsupport::Mutator mutator(20261218);
    for (int round = 0; round < 400; ++round) {
        answer = mutator.mutate(valid[round % std::size(valid)]);
        net::HttpClient client(QStringLiteral("do teste"), 3000);
        client.setRedirects(net::HttpClient::Redirects::SameOrigin);
        client.setMaximumBytes(4096);
        net::HttpRequest request = post(server.url(QStringLiteral("/a")), "{\"senha\":\"s3gredo\"}");
        request.setBearerAuthorization(QStringLiteral("tk-s3gredo"));
        try {
            const net::HttpResponse response = client.send(request);
            EXPECT_GE(response.status, 100) << round;
            EXPECT_LE(response.body.size(), 4096) << round;
        } catch (const norva::Error& error) {
            EXPECT_FALSE(error.message().isEmpty()) << round;
            EXPECT_FALSE(error.message().contains(QStringLiteral("s3gredo"))) << round;
        }
        EXPECT_EQ(client.send(post(server.url(QStringLiteral("/depois")), "{}")).body, "{\"proximo\":\"/depois\"}") << round;
    }
}

} // namespace
