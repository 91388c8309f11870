/*
 * Tests the client of the route service in three layers: building the request, reading the reply,
 * and the complete call over HTTP. The credentials become a JSON text that is carried inside the
 * SOAP envelope; on the way back, the result element is taken from the envelope and a leading "T;"
 * is dropped. Failures are expected as norva::Error with a message for the user. The first two
 * layers are called as plain functions, while the last uses a server on the loopback whose thread
 * records the request under a mutex.
 */
#include "core/Error.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"
#include "support/Mutations.h"

#include <QXmlStreamReader>
#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Holds a quote, a backslash and markup characters, so it survives only if both the JSON and the
// XML layer escape it properly.
const QString kPassword = QStringLiteral("s3nh\"a\\<&>");

visilog_ws::Access access(const QString& address)
{
    // The user name adds a letter outside ASCII, which brings the encoding into the test too.
    return {address, 2002, QStringLiteral("usu\u00e1rio&<\"x\">"), kPassword};
}

// The text of a child of getRotasPer in an envelope, read back as any SOAP server would.
QString field(const QByteArray& envelope, const QString& name)
{
    QXmlStreamReader xml(envelope);
    // Malformed XML also ends this loop, since atEnd() turns true after an error; it then counts
    // as a missing element.
    while (!xml.atEnd()) {
        xml.readNext();
        // Compares the namespace as well as the name, so an element left outside the service's
        // namespace is not accepted.
        if (xml.isStartElement() && xml.name() == name && xml.namespaceUri() == visilog_ws::Namespace)
            return xml.readElementText();
    }
    ADD_FAILURE() << "no " << name.toStdString() << " in " << envelope.toStdString();
    return {};
}

TEST(VisilogRequest, AuthenticationIsCompactJsonWithItsMembersInOrder)
{
    // The exact bytes are compared: members in alphabetical order, no spaces, UTF-8 text. The
    // angle brackets and the ampersand stay plain here because escaping them is the envelope's
    // task.
    EXPECT_EQ(visilog_ws::seacAut(access({})),
              QByteArray(R"([{"AUT_CONTA":2002,"AUT_LOCAL":"001","AUT_SENHA":"s3nh\"a\\<&>","AUT_USUARIO":"usuário&<\"x\">"}])"));
    // Null strings must become empty JSON strings, with no member dropped or written as null.
    EXPECT_EQ(visilog_ws::seacAut({QString(), 7, QString(), QString()}),
              QByteArray(R"([{"AUT_CONTA":7,"AUT_LOCAL":"001","AUT_SENHA":"","AUT_USUARIO":""}])"));
}

TEST(VisilogRequest, EnvelopeCarriesEveryValueIntact)
{
    // The address may stay empty, as it does not go into the JSON.
    const QByteArray seacAut = visilog_ws::seacAut(access({}));
    const QByteArray envelope = visilog_ws::envelope(seacAut, QStringLiteral("01/12/2026"), QStringLiteral("14/12/2026"));
    EXPECT_EQ(field(envelope, QStringLiteral("SeacAut")).toUtf8(), seacAut);
    EXPECT_EQ(field(envelope, QStringLiteral("dateI")), QStringLiteral("01/12/2026"));
    EXPECT_EQ(field(envelope, QStringLiteral("dateF")), QStringLiteral("14/12/2026"));
    // These elements must be present though empty: field() reports a failure when one is missing,
    // so an empty return alone would not pass.
    for (const char* empty : {"Lote", "status", "codRota"})
        EXPECT_EQ(field(envelope, QString::fromLatin1(empty)), QString()) << empty;
    EXPECT_TRUE(envelope.contains("<soap:Envelope")) << envelope.toStdString();
}

TEST(VisilogReply, PrefixRuleAndResultReading)
{
    // "T;" and nothing more is cut from the front. A bare "T" and an empty text both give an empty
    // text, so a reply shorter than the prefix is allowed.
    EXPECT_EQ(visilog_ws::semPrefixo(QStringLiteral("T;[{\"ROT_PLACA\":\"X\"}]")), QStringLiteral("[{\"ROT_PLACA\":\"X\"}]"));
    EXPECT_EQ(visilog_ws::semPrefixo(QStringLiteral("[]")), QStringLiteral("[]"));
    EXPECT_EQ(visilog_ws::semPrefixo(QStringLiteral("T")), QString());
    EXPECT_EQ(visilog_ws::semPrefixo(QString()), QString());

    const QByteArray ok = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><getRotasPerResponse xmlns="http://tempuri.org/"><getRotasPerResult>[{"ROT_PLACA":"A&amp;B &lt;1&gt;"}]</getRotasPerResult></getRotasPerResponse></soap:Body></soap:Envelope>)";
    // The entities are decoded while reading, so &amp; arrives as a plain ampersand in the JSON.
    EXPECT_EQ(visilog_ws::resultado(200, ok), QStringLiteral("[{\"ROT_PLACA\":\"A&B <1>\"}]"));
    // Uses another namespace prefix and a self-closing result: reading may not depend on the
    // prefix, and an empty result is a valid answer, not a failure.
    const QByteArray empty = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><getRotasPerResponse xmlns="http://tempuri.org/"><getRotasPerResult/></getRotasPerResponse></s:Body></s:Envelope>)";
    EXPECT_EQ(visilog_ws::resultado(200, empty), QString());
}

struct FailedReply {
    const char* name;
    int status;
    const char* body;
    const char* message;
};

TEST(VisilogReply, FailuresRaiseTheirReason)
{
    // The first two cases share status 500 but not the message: when the body holds a fault, its
    // text goes before the bare status. The last case is well formed but answers another
    // operation, so its result must not be taken.
    const FailedReply cases[] = {
        {"fault", 500,
         R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Falha interna</faultstring></soap:Fault></soap:Body></soap:Envelope>)",
         "O serviço de rotas Visilog recusou a consulta: Falha interna"},
        {"http error", 500, "erro", "O serviço de rotas Visilog respondeu HTTP 500."},
        {"not xml", 200, "[]", "A resposta do serviço de rotas Visilog não traz o resultado de getRotasPer."},
        {"other operation", 200,
         R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><getRotasResponse xmlns="http://tempuri.org/"><getRotasResult>[]</getRotasResult></getRotasResponse></soap:Body></soap:Envelope>)",
         "A resposta do serviço de rotas Visilog não traz o resultado de getRotasPer."},
    };
    for (const FailedReply& c : cases) {
        try {
            visilog_ws::resultado(c.status, QByteArray(c.body));
            ADD_FAILURE() << c.name;
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.name;
        }
    }
}

// Whatever the service sends back, the reader returns a text or raises an error; it never crashes.
TEST(VisilogReply, FuzzedRepliesAreReadOrRefused)
{
    const QByteArray valid = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><getRotasPerResponse xmlns="http://tempuri.org/"><getRotasPerResult>T;[{"ROT_CODROTA":1,"ROT_PLACA":"ABC-1234","ROT_LISTPED":[{"PED_DOC":90021,"PED_ROTA_SEQ":1,"PED_ROTA":1}]}]</getRotasPerResult></getRotasPerResponse></soap:Body></soap:Envelope>)";
    const QByteArray fault = R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Falha &amp; erro</faultstring></soap:Fault></soap:Body></soap:Envelope>)";
    testsupport::Mutator mutator(20261215);
    int read = 0;
    for (int i = 0; i < 4000; ++i) {
        // The first four rounds already pair both bodies with both statuses: fault with 500, valid
        // with 200, fault with 200, valid with 500.
        const QByteArray reply = mutator.mutate(i % 2 ? valid : fault);
        // Just norva::Error is caught; an exception of another type would escape and fail the
        // test.
        try {
            visilog_ws::semPrefixo(visilog_ws::resultado(i % 3 ? 200 : 500, reply));
            ++read;
        } catch (const norva::Error& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    // Keeps the loop meaningful: if every reply were refused, the reading path would never have
    // been tried.
    EXPECT_GT(read, 0);
}

// A route service on the loopback that records what it is sent.
class RouteServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Post(visilog_ws::Caminho.toStdString(), [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The handler runs on a thread of the server, so the recorded request is written
                // under the lock. The block ends before the delay, so a slow reply does not hold
                // the lock.
                std::lock_guard lock(m_mutex);
                m_body = request.body;
                m_action = request.get_header_value("SOAPAction");
                m_contentType = request.get_header_value("Content-Type");
            }
            std::this_thread::sleep_for(m_delay.load());
            response.status = m_status;
            response.set_content(m_reply, "text/xml; charset=utf-8");
        });
        // Binding before the thread starts makes the port known to the test thread, and address()
        // depends on it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Bound already: requests wait in the listen queue until the loop runs.
    }

    void TearDown() override
    {
        // Must come before join(), because the thread stays in listen_after_bind() until the
        // server is stopped.
        m_server.stop();
        m_thread.join();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    // Written by the handler and read by the test, both while holding m_mutex.
    std::string m_body, m_action, m_contentType;
    std::string m_reply;
    int m_status = 200;
    // Atomic because the test sets it while a handler from an earlier case may still be running.
    std::atomic<std::chrono::milliseconds> m_delay{std::chrono::milliseconds(0)};
};

TEST_F(RouteServer, PostsTheEnvelopeWithItsActionAndDropsTheTPrefix)
{
    m_reply = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><getRotasPerResponse xmlns="http://tempuri.org/"><getRotasPerResult>T;[{"ROT_CODROTA":1}]</getRotasPerResult></getRotasPerResponse></soap:Body></soap:Envelope>)";
    // Covers the date conversion too: the two QDate values must arrive as 01/12/2026 and
    // 14/12/2026 in the body compared below.
    const QString routes = visilog_ws::getRotasPer(access(address()), QDate(2026, 12, 1), QDate(2026, 12, 14));
    EXPECT_EQ(routes, QStringLiteral("[{\"ROT_CODROTA\":1}]"));
    std::lock_guard lock(m_mutex);
    // The quotation marks are part of the header's value.
    EXPECT_EQ(m_action, "\"http://tempuri.org/getRotasPer\"");
    EXPECT_EQ(m_contentType, "text/xml; charset=utf-8");
    // The envelope is rebuilt with an empty address and must match the body byte for byte, so the
    // address has no influence on what is sent.
    EXPECT_EQ(QByteArray::fromStdString(m_body),
              visilog_ws::envelope(visilog_ws::seacAut(access({})), QStringLiteral("01/12/2026"), QStringLiteral("14/12/2026")));
}

TEST_F(RouteServer, FailuresNeverShowThePassword)
{
    struct Case {
        const char* name;
        QString address;
        int status;
        std::chrono::milliseconds delay;
        const char* start;
    };
    // The first case waits 1500 ms against a limit of 300 ms. Plain HTTP is accepted for the
    // loopback but refused for another host. The last case has an empty start, which matches any
    // message, because there just the absence of the password matters.
    const Case cases[] = {
        {"silent service", address(), 200, std::chrono::milliseconds(1500), "Tempo de leitura esgotado (300 ms)"},
        {"server error", address(), 500, std::chrono::milliseconds(0), "O serviço de rotas Visilog respondeu HTTP 500."},
        {"plain http elsewhere", QStringLiteral("http://192.0.2.1"), 200, std::chrono::milliseconds(0), "Endereço do serviço de rotas Visilog recusado"},
        {"nobody listening", QStringLiteral("http://127.0.0.1:1"), 200, std::chrono::milliseconds(0), ""},
    };
    for (const Case& c : cases) {
        m_status = c.status;
        m_delay = c.delay;
        m_reply = "erro";
        try {
            visilog_ws::getRotasPer(access(c.address), QDate(2026, 12, 1), QDate(2026, 12, 14), 300);
            ADD_FAILURE() << c.name;
        } catch (const norva::Error& error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.start))) << c.name << ": " << error.message().toStdString();
            EXPECT_FALSE(error.message().contains(kPassword)) << c.name;
            // Searches for the beginning of the password as well, since an escaped copy would
            // differ from kPassword and pass the check above.
            EXPECT_FALSE(error.message().contains(QStringLiteral("s3nh"))) << c.name;
        }
    }
    m_delay = std::chrono::milliseconds(0);
}

} // namespace
