/*
 * Runs the SOAP service on a local port and talks to it over HTTP as a client would. A Call
 * describes a request, envelope turns it into XML, post sends it, and readAnswer reduces the reply
 * to a result text or a fault. The shared fixture writes one order workbook and starts a service
 * with one vehicle; tests then alter the request or the service's settings and compare the answer.
 * Others look at the request journal, the log, the service description, stopping during a delay,
 * and vehicles loaded from a database.
 */
#include "VisilogWorkbookSupport.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

#include "VisilogService.h"

// The system's cpp-httplib is built with TLS and compression; its classes must be declared the same way here.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace {

using visilog_service::VisilogService;

const QString kSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kTempuri = QStringLiteral("http://tempuri.org/");
// Credentials the service accepts without being configured, since the fixture sets none. They
// travel as JSON text inside one XML element: an array holding a single object.
const std::string kAuth = R"([{"AUT_CONTA":2002,"AUT_LOCAL":"001","AUT_SENHA":"visilog-demo","AUT_USUARIO":"visilog.norva"}])";

// The defaults make a request that is accepted, so a test changes only the field it is about.
struct Call {
    std::string seacAut = kAuth;
    QString dateI = QStringLiteral("01/12/2026");
    QString dateF = QStringLiteral("14/12/2026");
    std::string action = "\"http://tempuri.org/getRotasPer\"";
    QString prefix = QStringLiteral("soap");
};

QByteArray envelope(const Call& call)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Declared before the Envelope element is started, so the declaration lands on that element
    // and the chosen prefix is used for Envelope and Body.
    xml.writeNamespace(kSoap, call.prefix);
    xml.writeStartElement(kSoap, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoap, QStringLiteral("Body"));
    xml.writeStartElement(QStringLiteral("getRotasPer"));
    // Comes straight after the start tag, while attributes can still be added to it. The
    // parameters below are written without a namespace of their own and inherit this one.
    xml.writeDefaultNamespace(kTempuri);
    xml.writeTextElement(QStringLiteral("SeacAut"), QString::fromStdString(call.seacAut));
    // These parameters are sent as empty elements instead of being left out.
    for (const char* empty : {"Lote", "status", "codRota"})
        xml.writeTextElement(QString::fromLatin1(empty), QString());
    xml.writeTextElement(QStringLiteral("dateI"), call.dateI);
    xml.writeTextElement(QStringLiteral("dateF"), call.dateF);
    // Closes getRotasPer, Body and Envelope, which are still open here.
    xml.writeEndDocument();
    return bytes;
}

// What came back: the result text, or the fault's code and text.
struct Answer {
    int status = 0;
    std::string contentType;
    QString result;
    QString faultCode;
    QString faultString;
    std::string body;
};

// Without any reply, status stays 0 and the texts stay empty. A body that is not XML ends the loop
// with a parser error and leaves the texts empty too, so a plain-text error shows as a status
// without a fault code.
Answer readAnswer(const httplib::Result& reply)
{
    Answer answer;
    if (!reply)
        return answer;
    answer.status = reply->status;
    answer.contentType = reply->get_header_value("Content-Type");
    answer.body = reply->body;
    QXmlStreamReader xml(QByteArray::fromStdString(reply->body));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The result counts only in the service's own namespace, while the fault elements are
        // matched by local name alone. readElementText gives the text with XML escapes resolved,
        // so JSON can be compared as it was before wrapping.
        if (xml.name() == QLatin1String("getRotasPerResult") && xml.namespaceUri() == kTempuri)
            answer.result = xml.readElementText();
        else if (xml.name() == QLatin1String("faultcode"))
            answer.faultCode = xml.readElementText();
        else if (xml.name() == QLatin1String("faultstring"))
            answer.faultString = xml.readElementText();
    }
    return answer;
}

class VisilogServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first two orders fall on 2 December, inside the default period of 1 to 14 December.
        // The third is on the 20th and must stay out unless a test asks for that day.
        visilog_test::writeOrderWorkbook(m_folder.filePath("PED01122026_080000.xls"),
                                         {{"90021", "1001", "Campinas", 600, QDate(2026, 12, 2)},
                                          {"90022", "1002", "Campinas", 500, QDate(2026, 12, 2)},
                                          {"90023", "1003", "Santos", 100, QDate(2026, 12, 20)}});
        m_service.setExportFolder(m_folder.path());
        m_service.setVehicles({{7, "ABC-1234", 2000}});
        // start returns the port it listens on, which post then uses.
        m_port = m_service.start();
    }

    // Takes raw bytes, so tests can also send bodies that envelope would never write. The
    // SOAPAction header is separate from the body and can disagree with it.
    httplib::Result post(const QByteArray& body, const std::string& action = "\"http://tempuri.org/getRotasPer\"")
    {
        httplib::Client client("127.0.0.1", m_port);
        return client.Post(visilog_service::kServicePath, {{"SOAPAction", action}}, body.toStdString(),
                           "text/xml; charset=utf-8");
    }
    Answer call(const Call& c = {}) { return readAnswer(post(envelope(c), c.action)); }

    QTemporaryDir m_folder;
    VisilogService m_service;
    int m_port = 0;
};

// Expected text for the default call: 600 + 500 fit the vehicle's 2000, so both orders share route
// 1, with stops 1 and 2.
const QString kPlanned = QStringLiteral(
    R"([{"ROT_CODROTA":1,"ROT_PLACA":"ABC-1234","ROT_DATA":"02/12/2026","ROT_LISTPED":[)"
    R"({"PED_DOC":90021,"PED_ROTA_SEQ":1,"PED_ROTA":1,"PED_CLIENTE":"1001"},)"
    R"({"PED_DOC":90022,"PED_ROTA_SEQ":2,"PED_ROTA":1,"PED_CLIENTE":"1002"}]}])");

TEST_F(VisilogServiceTest, AnswersThePeriodsRoutesPlannedFromTheWorkbooks)
{
    const Answer answer = call();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    // Looks at the raw text, because the parsed answer does not show how the namespace was
    // declared.
    EXPECT_NE(answer.body.find("<getRotasPerResponse xmlns=\"http://tempuri.org/\">"), std::string::npos) << answer.body;
    EXPECT_EQ(answer.result, kPlanned);

    Call unquoted;
    unquoted.action = "http://tempuri.org/getRotasPer";
    unquoted.prefix = QStringLiteral("s");
    EXPECT_EQ(call(unquoted).result, kPlanned) << "any envelope prefix, action with or without quotes";

    Call later;
    // A period of one day, with the same date as start and end, still includes that day.
    later.dateI = later.dateF = QStringLiteral("20/12/2026");
    EXPECT_TRUE(call(later).result.contains(QStringLiteral("\"PED_DOC\":90023")));
    Call none;
    none.dateI = none.dateF = QStringLiteral("01/01/2027");
    // A period without orders is a normal answer with an empty list, not a fault.
    EXPECT_EQ(call(none).result, QStringLiteral("[]"));
}

TEST_F(VisilogServiceTest, RefusesBadCredentialsAndRequests)
{
    // The account has no quotes in this template, so passing \"2002\" with its own quotes turns it
    // into a JSON string. That case checks that the right digits in the wrong type are refused.
    const std::string auth = R"([{"AUT_CONTA":%1,"AUT_LOCAL":"%2","AUT_SENHA":"%3","AUT_USUARIO":"%4"}])";
    const auto seac = [&](const char* conta, const char* local, const char* senha, const char* usuario) {
        return QString::fromStdString(auth).arg(conta, local, senha, usuario).toStdString();
    };
    struct RefuseCase {
        const char* name;
        // Applied to a fresh Call in each round, so one case's change does not carry over to the
        // next.
        std::function<void(Call&)> change;
        const char* faultString; // nullptr: any text
    };
    // Every credential case gets the same text, so the answer does not tell which part was wrong.
    // "object alone" strips the outer brackets from valid credentials. The two date cases differ:
    // one has the wrong format, the other the right format with a day that does not exist.
    const RefuseCase cases[] = {
        {"wrong password", [&](Call& c) { c.seacAut = seac("2002", "001", "x", "visilog.norva"); }, "Autenticação inválida."},
        {"wrong user", [&](Call& c) { c.seacAut = seac("2002", "001", "visilog-demo", "outro"); }, "Autenticação inválida."},
        {"wrong account", [&](Call& c) { c.seacAut = seac("2003", "001", "visilog-demo", "visilog.norva"); }, "Autenticação inválida."},
        {"account as text", [&](Call& c) { c.seacAut = seac("\"2002\"", "001", "visilog-demo", "visilog.norva"); }, "Autenticação inválida."},
        {"other local", [&](Call& c) { c.seacAut = seac("2002", "002", "visilog-demo", "visilog.norva"); }, "Autenticação inválida."},
        {"not JSON", [](Call& c) { c.seacAut = "[{"; }, "Autenticação inválida."},
        {"object alone", [](Call& c) { c.seacAut = kAuth.substr(1, kAuth.size() - 2); }, "Autenticação inválida."},
        {"empty", [](Call& c) { c.seacAut.clear(); }, "Autenticação inválida."},
        {"bad start date", [](Call& c) { c.dateI = QStringLiteral("2026-12-01"); }, nullptr},
        {"impossible end date", [](Call& c) { c.dateF = QStringLiteral("31/02/2026"); }, nullptr},
        {"other action", [](Call& c) { c.action = "\"http://tempuri.org/getRotas\""; }, nullptr},
        {"action outside the namespace", [](Call& c) { c.action = "getRotasPer"; }, nullptr},
    };
    for (const RefuseCase& c : cases) {
        Call request;
        c.change(request);
        const Answer answer = call(request);
        EXPECT_EQ(answer.status, 500) << c.name;
        // A SOAP 1.1 fault travels with HTTP status 500 even when the caller is to blame; the
        // fault code is what tells client errors from server ones.
        EXPECT_EQ(answer.faultCode, QStringLiteral("soap:Client")) << c.name;
        if (c.faultString) {
            EXPECT_EQ(answer.faultString, QString::fromUtf8(c.faultString)) << c.name;
        }
        EXPECT_TRUE(answer.result.isEmpty()) << c.name;
    }

    // Each body spoils a valid envelope in one way. Cutting 20 bytes removes part of the closing
    // tags. The DTD case drops the XML declaration, which may not follow a DOCTYPE. The last two
    // put the envelope in the SOAP 1.2 namespace and the operation in a foreign one, while the
    // SOAPAction header stays correct.
    const QByteArray good = envelope({});
    const QByteArray bodies[] = {
        good.left(good.size() - 20),                                   // cut short
        "<!DOCTYPE x [<!ENTITY a \"b\">]>" + good.mid(good.indexOf("<soap:")), // a DTD
        QByteArray(good).replace("schemas.xmlsoap.org/soap/envelope/", "www.w3.org/2003/05/soap-envelope"),
        QByteArray(good).replace("http://tempuri.org/", "urn:other"),
    };
    for (const QByteArray& body : bodies) {
        const Answer answer = readAnswer(post(body));
        EXPECT_EQ(answer.faultCode, QStringLiteral("soap:Client")) << body.toStdString();
    }
}

TEST_F(VisilogServiceTest, FaultSwitchesChangeTheAnswer)
{
    struct SwitchCase {
        const char* name;
        std::function<void(VisilogService&)> set;
        int status;
        QString result;
        QString faultCode;
    };
    // With keys as text only the PED_DOC values gain quotes; the route numbers stay numeric. The
    // raw result contains <, & and >, which must come back unchanged after XML escaping. The last
    // two cases share status 500, but only the first of them carries a SOAP fault.
    const SwitchCase cases[] = {
        {"prefix T", [](VisilogService& s) { s.setPrefixT(true); }, 200, QStringLiteral("T;") + kPlanned, {}},
        {"keys as text", [](VisilogService& s) { s.setOrderKeysAsText(true); }, 200,
         QString(kPlanned).replace(QStringLiteral(":90021"), QStringLiteral(":\"90021\"")).replace(QStringLiteral(":90022"), QStringLiteral(":\"90022\"")), {}},
        {"empty", [](VisilogService& s) { s.setAnswer(VisilogService::Answer::Empty); }, 200, QStringLiteral("[]"), {}},
        {"not JSON", [](VisilogService& s) { s.setAnswer(VisilogService::Answer::NotJson); }, 200, QStringLiteral("<html>erro</html>"), {}},
        {"raw", [](VisilogService& s) { s.setRawResult("T;[{\"x\":\"<&>\"}]"); }, 200, QStringLiteral("T;[{\"x\":\"<&>\"}]"), {}},
        {"SOAP fault", [](VisilogService& s) { s.setAnswer(VisilogService::Answer::SoapFault); }, 500, {}, QStringLiteral("soap:Server")},
        {"HTTP 500", [](VisilogService& s) { s.setAnswer(VisilogService::Answer::Http500); }, 500, {}, {}},
    };
    for (const SwitchCase& c : cases) {
        // Each case gets its own service, so switches do not add up. It reads the fixture's
        // workbook folder.
        VisilogService service;
        service.setExportFolder(m_folder.path());
        service.setVehicles({{7, "ABC-1234", 2000}});
        c.set(service);
        // call() sends to m_port, so this points it at the new service while the fixture's own
        // keeps running.
        m_port = service.start();
        const Answer answer = call();
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.result, c.result) << c.name;
        EXPECT_EQ(answer.faultCode, c.faultCode) << c.name;
        if (c.status == 500 && c.faultCode.isEmpty()) {
            // rfind with position 0 tests for a prefix, so a charset after text/plain is accepted.
            EXPECT_EQ(answer.contentType.rfind("text/plain", 0), 0u) << c.name;
        }
    }
}

TEST_F(VisilogServiceTest, NoVehiclesIsAServerFaultNotAnEmptyList)
{
    // Set while the service is running and effective for the next request. An empty list in reply
    // would look the same as a period without orders and hide the missing vehicles.
    m_service.setVehicles({});
    const Answer answer = call();
    EXPECT_EQ(answer.faultCode, QStringLiteral("soap:Server"));
}

TEST_F(VisilogServiceTest, SlowAnswerEndsWhenTheServiceStops)
{
    // Far longer than the test may take, so the call can only end because of the stop.
    m_service.setDelay(std::chrono::minutes(10));
    int status = -1;
    std::thread caller([&] {
        const auto reply = post(envelope({}));
        // Written by the calling thread and read after join, so no lock is needed. 0 means the
        // connection ended without a reply.
        status = reply ? reply->status : 0;
    });
    // Waits until the service has recorded the request. Stopping earlier could catch the caller
    // before it was being served, and the delay would not be tested.
    while (m_service.journal().empty())
        std::this_thread::yield();
    m_service.stop();
    caller.join();
    EXPECT_NE(status, 200) << "no answer was sent before the stop";
}

TEST_F(VisilogServiceTest, JournalKeepsRequestsAndTheLogNoPassword)
{
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // The service may call this from a thread of its own, hence the mutex around the list.
    m_service.setRequestLog([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    call();
    httplib::Client client("127.0.0.1", m_port);
    const auto description = client.Get(std::string(visilog_service::kServicePath) + "?wsdl");

    const auto journal = m_service.journal();
    // Both requests are recorded in the order they were made, the description request included.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].method, "POST");
    EXPECT_EQ(journal[0].target, visilog_service::kServicePath);
    // The header was sent as SOAPAction and is looked up in lower case, the form in which the
    // journal stores names.
    EXPECT_EQ(journal[0].headers.at("soapaction"), "\"http://tempuri.org/getRotasPer\"");
    // The journal keeps the body byte for byte, password included, which is what sets it apart
    // from the log lines checked below. Building the envelope again gives the same bytes.
    EXPECT_EQ(journal[0].body, envelope({}).toStdString());
    EXPECT_EQ(journal[1].method, "GET");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("visilog-demo"), std::string::npos) << line;

    // The description names the service, its port and each operation with its action and parameters.
    ASSERT_TRUE(description && description->status == 200);
    QXmlStreamReader xml(QByteArray::fromStdString(description->body));
    // Separates the description's own elements from the SOAP binding elements, which use some of
    // the same local names, such as binding.
    const QString wsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
    QStringList found;
    QString element;
    // Flattens the description into a list of short texts in document order, so a single
    // comparison covers names, parameters and their sequence.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A missing attribute gives an empty text, and the branches below use that to tell similar
        // elements apart. The lambda reads the element the reader stands on, so it must be used
        // before the next readNext.
        const auto attribute = [&](const char* name) { return xml.attributes().value(QString::fromLatin1(name)).toString(); };
        if (xml.name() == QLatin1String("definitions"))
            found << QStringLiteral("target ") + attribute("targetNamespace");
        else if (xml.namespaceUri() == wsdl && (xml.name() == QLatin1String("service") || xml.name() == QLatin1String("port")
                                                || xml.name() == QLatin1String("portType") || xml.name() == QLatin1String("binding")))
            found << xml.name().toString() + u' ' + attribute("name");
        else if (xml.name() == QLatin1String("operation") && !attribute("soapAction").isEmpty())
            found << QStringLiteral("action ") + attribute("soapAction") + u' ' + attribute("style");
        else if (xml.name() == QLatin1String("element") && !attribute("type").isEmpty())
            found.last() += u' ' + attribute("name");
        else if (xml.name() == QLatin1String("element"))
            found << QStringLiteral("element ") + attribute("name");
    }
    // The loop also ends on malformed XML, so without this check a broken document would show only
    // as a shorter list.
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    // An element without a type opens an entry and the typed ones after it are appended to it, so
    // "element getRotasPer" is followed by its parameters in order. Operations appear only where
    // they carry a soapAction.
    const QStringList expected = {
        "target http://tempuri.org/",
        "element getRotas SeacAut Lote status codRota date",
        "element getRotasResponse getRotasResult",
        "element deletePedidosLote SeacAut Lote Justificativa",
        "element deletePedidosLoteResponse deletePedidosLoteResult",
        "element getRotasPer SeacAut Lote status codRota dateI dateF",
        "element getRotasPerResponse getRotasPerResult",
        "portType VisiLog_Rotas_PRO_WSSoap",
        "binding VisiLog_Rotas_PRO_WSSoap",
        "action http://tempuri.org/getRotas document",
        "action http://tempuri.org/deletePedidosLote document",
        "action http://tempuri.org/getRotasPer document",
        "service VisiLog_Rotas_PRO_WS",
        "port VisiLog_Rotas_PRO_WSSoap",
    };
    EXPECT_EQ(found, expected);
}

// Takes its database from DatabaseTest and uses no VisilogServiceTest member, since this service
// must start without a vehicle list.
class VisilogServiceDatabaseTest : public testsupport::DatabaseTest {};

// Without a vehicle list the active vehicles of the database are loaded, largest first, plates as stored.
TEST_F(VisilogServiceDatabaseTest, VehiclesComeFromTheDatabase)
{
    QTemporaryDir folder;
    // Without a planned date both orders take 1 December from the workbook's name, the first day
    // of the default period. Their different cities need two routes, which brings out the first
    // two vehicles of the database in order.
    visilog_test::writeOrderWorkbook(folder.filePath("PED01122026.xls"),
                                     {{"90061", "1001", "Campinas", 100}, {"90062", "1002", "Santos", 100}});
    VisilogService service;
    service.setExportFolder(folder.path());
    service.setConninfo(m_database->conninfo());
    const int port = service.start();
    httplib::Client client("127.0.0.1", port);
    const auto ask = [&] {
        // Sends the action without quotes, which the service accepts as well.
        return readAnswer(client.Post(visilog_service::kServicePath, {{"SOAPAction", "http://tempuri.org/getRotasPer"}},
                                      envelope({}).toStdString(), "text/xml; charset=utf-8"));
    };
    const QString result = ask().result;
    EXPECT_TRUE(result.contains(QStringLiteral(R"("ROT_CODROTA":1,"ROT_PLACA":"JKL1M23")"))) << qPrintable(result);
    EXPECT_TRUE(result.contains(QStringLiteral(R"("ROT_CODROTA":2,"ROT_PLACA":"PQR 7890")"))) << qPrintable(result);

    // Changes the connection after a successful answer. The fault shows that vehicles are loaded
    // anew for the request: a list kept from before would still have produced routes.
    service.setConninfo(m_database->conninfo() + QStringLiteral("_missing"));
    EXPECT_EQ(ask().faultCode, QStringLiteral("soap:Server"));
}

TEST(VisilogServiceProgram, HelpEndsWell)
{
    // Runs the built program itself, so this also covers its start-up and option handling; the
    // output must mention the export folder option.
    const testsupport::ProgramRun run = testsupport::runProgram(QStringLiteral("norva-service-visilog"), {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("--export-dir")));
}

} // namespace
