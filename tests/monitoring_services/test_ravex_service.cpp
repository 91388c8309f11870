/*
 * Runs RavexService on a local port and drives it over HTTP, reading the stored records back from
 * the service object where the answer alone is not enough. The base fixture starts the service and
 * logs in, after which call() sends the issued token by default and registered() posts an entity
 * and returns its id. Those ids become parts of later paths, so parents have to be registered
 * before their children. A derived fixture adds vehicles and orders at set clock times for the
 * tests of route planning. The rest covers faults, cancellation and the program's command line.
 */
#include "RavexService.h"
#include "ServiceHttp.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using services::Fault;
using services::RavexService;
using Json = nlohmann::ordered_json;

// The token call takes form fields, not JSON. These are the credentials a newly started service
// accepts.
const char* const kDemoLogin = "username=serraazul.ravex&password=ravex-demo&grant_type=password";

struct Answer {
    int status = 0;
    Json body; // discarded when the body is not JSON
    // Length of the raw body in bytes, kept because the parsed JSON no longer tells how large the
    // answer was.
    std::size_t size = 0;
};

// Puts the bounds in as they are, without encoding or checking, so that a test can also build a
// wrong window: an empty start gives "?pDataInicial=&pDataFinal=...".
std::string window(const std::string& start, const std::string& end)
{
    return std::string(RavexService::RoutesPath) + "?pDataInicial=" + start + "&pDataFinal=" + end;
}

class RavexServiceTest : public ::testing::Test {
protected:
    // The order matters: token() goes through call(), which needs the port.
    void SetUp() override
    {
        m_port = m_service.start();
        m_token = token();
    }

    // As the module calls: a JSON body on every call, also "{}" on a GET.
    Answer call(const std::string& method, const std::string& path, const std::string& body = "{}",
                const std::optional<std::string>& bearer = std::string("issued"),
                const std::string& contentType = "application/json")
    {
        httplib::Client client("127.0.0.1", m_port);
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.body = body;
        request.set_header("Content-Type", contentType);
        // The word "issued" stands for the token from SetUp, any other text is sent as it is, and
        // nullopt leaves the header out.
        if (bearer)
            request.set_header("Authorization", "Bearer " + (*bearer == "issued" ? m_token : *bearer));
        // A loaded machine can drop the connection of a large answer before the client reads it; that
        // is the test client's transport, not the service's answer, so it is asked again.
        auto result = client.send(request);
        // Up to three more tries, four in all. A status such as 400 or 500 is an answer and is not
        // retried.
        for (int retry = 0; !result && retry < 3; ++retry)
            result = client.send(request);
        // ADD_FAILURE marks the test as failed but lets it run on, so the caller gets status 0 and
        // a null body.
        if (!result) {
            ADD_FAILURE() << "no answer to " << method << ' ' << path << ": " << httplib::to_string(result.error());
            return {};
        }
        return {result->status, Json::parse(result->body, nullptr, false), result->body.size()};
    }

    // Passes nullopt because SetUp calls this before m_token has a value.
    std::string token()
    {
        const Answer answer = call("POST", RavexService::TokenPath, kDemoLogin, std::nullopt, "applicationx/www-form-urlencoded");
        EXPECT_EQ(answer.status, 200);
        return answer.body.value("access_token", "");
    }

    // Posts an entity that must be accepted and returns the id from the answer's "data". The
    // checks do not stop the test; an object without "data" yields 0.
    long long registered(const std::string& path, const Json& body)
    {
        const Answer answer = call("POST", path, body.dump());
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.body.value("success", false), true) << path;
        // The LL suffix matters: value() returns the type of its default, and ids are handled as
        // long long.
        return answer.body.value("data", 0LL);
    }

    RavexService m_service;
    int m_port = 0;
    // Set at the end of SetUp; call() puts it in place of the word "issued".
    std::string m_token;
};

// The grant depends on the decoded fields and not on their order or spelling: %2E is read as a dot
// and %2D as a hyphen. A refused login answers 400 here, not 401.
TEST_F(RavexServiceTest, TokenIsAPasswordGrantReadFromTheForm)
{
    struct Case {
        const char* name;
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"demo login", kDemoLogin, 200},
        {"fields in another order", "grant_type=password&password=ravex-demo&username=serraazul.ravex", 200},
        {"encoded characters", "username=serraazul%2Eravex&password=ravex%2Ddemo&grant_type=password", 200},
        {"wrong password", "username=serraazul.ravex&password=ravex&grant_type=password", 400},
        {"other user", "username=outro&password=ravex-demo&grant_type=password", 400},
        {"no grant type", "username=serraazul.ravex&password=ravex-demo", 400},
        {"client credentials grant", "username=serraazul.ravex&password=ravex-demo&grant_type=client_credentials", 400},
        {"JSON instead of a form", R"({"username":"serraazul.ravex","password":"ravex-demo","grant_type":"password"})", 400},
        {"empty", "", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = call("POST", RavexService::TokenPath, c.body, std::nullopt, "application/x-www-form-urlencoded");
        EXPECT_EQ(answer.status, c.status);
        ASSERT_TRUE(answer.body.is_object());
        // An answer carries either a token or an error, never both.
        EXPECT_EQ(answer.body.contains("access_token"), c.status == 200);
        EXPECT_EQ(answer.body.contains("error"), c.status != 200);
    }
    // No content type is passed, so this form goes out labelled application/json and still gets
    // its token.
    EXPECT_EQ(call("POST", RavexService::TokenPath, kDemoLogin, std::nullopt).body.value("token_type", ""), "bearer");
    EXPECT_NE(token(), token());
}

// Goes through the calls with three bad tokens and then the issued one.
TEST_F(RavexServiceTest, EveryCallButTheTokenNeedsAnIssuedBearer)
{
    struct Call {
        const char* method;
        const char* path;
    };
    const Call calls[] = {
        {"POST", "/api/grupo-referencia"}, {"POST", "/api/ponto-referencia"}, {"POST", "/api/produto"},
        {"POST", "/api/pedido"}, {"POST", "/api/pedido/1/itens"}, {"POST", "/api/tipo-veiculo"},
        {"GET", "/api/transportadora/documento/123"}, {"POST", "/api/veiculo"},
        {"GET", "/api/rota?pDataInicial=2026-01-01T00:00:00.000Z&pDataFinal=2026-01-02T00:00:00.000Z"},
        {"GET", "/api/rota/1/itens"}, {"PUT", "/api/roteiro/1/cancelar"}, {"PUT", "/api/roteiro/1/pedidos/cancelar"},
        {"GET", "/api/viagem-faturada/identificador/105"}, {"POST", "/api/viagem-faturada"},
        {"GET", "/api/viagem-faturada/1/entrega/2"}, {"POST", "/api/viagem-faturada/1/entrega"},
        {"POST", "/api/viagem-faturada/1/entrega/2/nota-fiscal"},
        {"POST", "/api/viagem-faturada/1/entrega/2/nota-fiscal/3/item"}, {"PUT", "/api/viagem-faturada/1/cancelar"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.path);
        // No header, an unknown token, and the issued one with a character added, which a
        // comparison by prefix would accept.
        for (const std::optional<std::string>& refused : {std::optional<std::string>(), std::optional<std::string>("abc"),
                                                          std::optional<std::string>(m_token + "x")})
            EXPECT_EQ(call(c.method, c.path, "{}", refused).status, 401);
        const Answer answer = call(c.method, c.path);
        // The body is "{}" and the ids in the paths are made up, so many calls are refused for
        // other reasons. It matters here that the token was accepted and the answer has the usual
        // JSON form.
        EXPECT_NE(answer.status, 401);
        ASSERT_TRUE(answer.body.is_object());
        EXPECT_TRUE(answer.body.contains("success"));
    }
    // Neither the refused calls nor the accepted one, whose body had no name, may have stored a
    // group.
    EXPECT_TRUE(m_service.records("grupo-referencia").empty());
}

// Refused input answers 400 when the body is wrong and 404 when the order in the path does not
// exist.
TEST_F(RavexServiceTest, RegistrationsNeedTheirNamingFieldAndAKnownParent)
{
    // The parent for the item rows; its id goes into their path.
    const long long order = registered("/api/pedido", {{"numero", "5001"}, {"pontoReferenciaId", "7"}});
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        int status;
    };
    // The field decides which JSON type is taken: a point's code may be a number, but weight and
    // tare must be text, as in "1,5" with a decimal comma. The very long order id fits no 64-bit
    // integer and must end as an unknown order, not as a server error.
    const Case cases[] = {
        {"reference group", "/api/grupo-referencia", R"({"nome":"Varejo"})", 200},
        {"group without a name", "/api/grupo-referencia", R"({"nome":""})", 400},
        {"point with a numeric code", "/api/ponto-referencia", R"({"codigo":12,"nome":"Mercado"})", 200},
        {"product", "/api/produto", R"({"codigo":"P1","pesoBruto":"1,5"})", 200},
        {"product weighed in a JSON number", "/api/produto", R"({"codigo":"P2","pesoBruto":1.5})", 400},
        {"vehicle with a numeric tare", "/api/veiculo", R"({"placa":"ABC1234","tara":5503})", 400},
        {"order without a number", "/api/pedido", R"({"numero":null})", 400},
        {"item of the order", "/api/pedido/" + std::to_string(order) + "/itens", R"({"quantidade":"2","produtoId":"9"})", 200},
        {"item of an unknown order", "/api/pedido/99999/itens", R"({"produtoId":"9"})", 404},
        {"item id past a number's range", "/api/pedido/99999999999999999999999/itens", R"({"produtoId":"9"})", 404},
        {"vehicle type", "/api/tipo-veiculo", R"({"nome":"Truck","ehCavalo":false})", 200},
        {"vehicle without a plate", "/api/veiculo", R"({"frota":"12"})", 400},
        {"an array", "/api/veiculo", R"([{"placa":"ABC1234"}])", 400},
        {"not JSON", "/api/produto", R"({"codigo":)", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = call("POST", c.path, c.body);
        EXPECT_EQ(answer.status, c.status);
        ASSERT_TRUE(answer.body.is_object());
        // The default is true, so a refused answer that lacks "success" fails the check.
        EXPECT_EQ(answer.body.value("success", true), c.status == 200);
        // contains() has to come first: the answer is const, and operator[] on a const object with
        // a missing key is undefined.
        EXPECT_EQ(answer.body.contains("data") && answer.body["data"].is_number_integer(), c.status == 200);
    }
    // Three rows post an item, but the two for unknown orders must leave nothing behind, so one
    // record remains and points to its order.
    const auto items = m_service.records("item-pedido");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["parent"], order);
    // P1 alone is stored; P2 had its weight as a JSON number and the third product body was not
    // JSON.
    EXPECT_EQ(m_service.records("produto").size(), 1u);
}

// The carrier is stored with punctuation and found with or without it, since 12.345.678/0001-90
// and 12345678000190 have the same digits. All the digits must match: one changed or one missing
// finds nothing.
TEST_F(RavexServiceTest, CarrierIsFoundByItsDocumentDigits)
{
    const long long carrier = m_service.addCarrier("12.345.678/0001-90", "Transportes Serra");
    struct Case {
        const char* document;
        bool found;
    };
    // The slash is sent as %2F because a plain one would split the document into two path
    // segments.
    const Case cases[] = {{"12345678000190", true}, {"12.345.678%2F0001-90", true}, {"12345678000191", false},
                          {"1234567800019", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const Answer answer = call("GET", std::string("/api/transportadora/documento/") + c.document);
        // A carrier that is not found still answers 200, so the caller has to look at "success".
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body.value("success", false), c.found);
        // The id stands at the top level of this answer, not under "data" as for registrations.
        EXPECT_EQ(answer.body.value("id", 0LL), c.found ? carrier : 0);
    }
}

// Builds two trips with a delivery each and then mixes their ids. Content is accepted or found
// when the whole chain of trip, delivery and invoice in the path belongs together.
TEST_F(RavexServiceTest, InvoicedTripContentHangsFromItsOwnTripAndDelivery)
{
    const std::string trips = "/api/viagem-faturada";
    const long long trip = registered(trips, {{"identificador", "105"}, {"tipo", "DIS"}});
    const long long other = registered(trips, {{"identificador", "106"}});
    const std::string tripPath = trips + "/" + std::to_string(trip);
    // Two keys lead to a delivery: the GET finds it by its reference point, 77, while the invoice
    // paths use the id returned here.
    const long long delivery = registered(tripPath + "/entrega", {{"sequencia", "1"}, {"pontoReferenciaId", "77"}});
    const long long otherDelivery = registered(trips + "/" + std::to_string(other) + "/entrega", {{"pontoReferenciaId", "78"}});
    const std::string invoices = tripPath + "/entrega/" + std::to_string(delivery) + "/nota-fiscal";
    const long long invoice = registered(invoices, {{"numero", "9001"}, {"serie", "1"}});
    registered(invoices + "/" + std::to_string(invoice) + "/item", {{"referenciaItem", "P1"}});

    struct Case {
        const char* name;
        std::string method;
        std::string path;
        int status;
        bool success;
    };
    // A lookup without a match answers 200 with success false, but a parent in the path that does
    // not exist, or belongs elsewhere, answers 404. In the last row trip and delivery do fit
    // together, and just the invoice is from another delivery.
    const Case cases[] = {
        {"trip by identifier", "GET", trips + "/identificador/105", 200, true},
        {"unknown identifier", "GET", trips + "/identificador/107", 200, false},
        {"delivery by reference point", "GET", tripPath + "/entrega/77", 200, true},
        {"another trip's delivery", "GET", tripPath + "/entrega/78", 200, false},
        {"delivery of an unknown trip", "GET", trips + "/424242/entrega/77", 404, false},
        {"invoice under another trip's delivery", "POST",
         tripPath + "/entrega/" + std::to_string(otherDelivery) + "/nota-fiscal", 404, false},
        {"item of an invoice under another delivery", "POST",
         trips + "/" + std::to_string(other) + "/entrega/" + std::to_string(otherDelivery) + "/nota-fiscal/" +
             std::to_string(invoice) + "/item", 404, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body has the naming fields of both an invoice and an item, so a refusal comes from
        // the path and not from a missing field.
        const Answer answer = call(c.method, c.path, R"({"numero":"1","referenciaItem":"P2"})");
        EXPECT_EQ(answer.status, c.status);
        // The default is the opposite of what is expected, so an answer without "success" fails in
        // every row.
        EXPECT_EQ(answer.body.value("success", !c.success), c.success);
    }
    EXPECT_EQ(call("GET", trips + "/identificador/105").body["data"].value("id", 0LL), trip);

    // Cancelling needs a numeric reason; afterwards the trip is gone for lookups and new content.
    EXPECT_EQ(call("PUT", tripPath + "/cancelar", R"({"motivoId":"20020"})").status, 400);
    EXPECT_FALSE(m_service.tripCancelled(trip));
    const Answer cancelled = call("PUT", tripPath + "/cancelar", R"({"motivoId":20020})");
    EXPECT_EQ(cancelled.status, 200);
    EXPECT_TRUE(cancelled.body.value("success", false));
    EXPECT_TRUE(cancelled.body["data"].is_string());
    EXPECT_TRUE(m_service.tripCancelled(trip));
    // A second cancellation is reported as success false, while a trip that never existed answers
    // 404.
    EXPECT_FALSE(call("PUT", tripPath + "/cancelar", R"({"motivoId":20020})").body.value("success", true));
    EXPECT_EQ(call("PUT", trips + "/424242/cancelar", R"({"motivoId":20020})").status, 404);
    EXPECT_FALSE(call("GET", trips + "/identificador/105").body.value("success", true));
    EXPECT_EQ(call("POST", tripPath + "/entrega", R"({"pontoReferenciaId":"79"})").status, 404);
    // Sent again, it is a new trip.
    const long long again = registered(trips, {{"identificador", "105"}});
    // The identifier now belongs to two trips, and the lookup has to pass over the cancelled one.
    EXPECT_EQ(call("GET", trips + "/identificador/105").body["data"].value("id", 0LL), again);
}

// Adds two vehicles, three orders on one day and a fourth on the next, so that windows over either
// day or both give different routes.
class RavexRoutesTest : public RavexServiceTest {
protected:
    void SetUp() override
    {
        // The base class must run first: registered() needs the port and the token it sets.
        RavexServiceTest::SetUp();
        // An order's place in a window comes from the service's clock at registration, so the
        // clock is set before the orders are posted. The truck is registered before the van, and
        // routes are dealt in that order.
        m_service.setNow("2026-03-10T08:00:00");
        m_truck = registered("/api/veiculo", {{"placa", "ABC-1234"}, {"frota", "12"}});
        m_van = registered("/api/veiculo", {{"placa", "XYZ 9876"}});
        for (const char* number : {"5001", "5002", "5003"})
            registered("/api/pedido", {{"numero", number}});
        // Lies outside the default window of routes(), which ends at 07:00 on this day.
        m_service.setNow("2026-03-11T09:30:00");
        registered("/api/pedido", {{"numero", "5004"}});
    }

    // Asks for the route list and returns its "data". The default window holds orders 5001 to
    // 5003.
    Json routes(const std::string& start = "2026-03-10T07:00:00.000Z", const std::string& end = "2026-03-11T07:00:00.000Z")
    {
        const Answer answer = call("GET", window(start, end));
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.body.value("success", false));
        return answer.body["data"];
    }

    long long m_truck = 0;
    long long m_van = 0;
};

// Orders go to the vehicles in turn: 5001 to the truck, 5002 to the van, 5003 to the truck again.
// Loading order counts from 1 within each route.
TEST_F(RavexRoutesTest, OrdersRegisteredInTheWindowAreDealtToTheVehicles)
{
    const Json data = routes();
    ASSERT_TRUE(data.is_array());
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["veiculo"]["id"], m_truck);
    EXPECT_EQ(data[0]["veiculo"]["placa"], "ABC-1234");
    EXPECT_EQ(data[1]["veiculo"]["id"], m_van);
    EXPECT_EQ(data[0]["distanciaAjustadaemMetros"], 17000);
    EXPECT_NE(data[0]["id"], data[1]["id"]);
    // Reading the list must not plan anew, because the ids it gave out are used in later calls for
    // items and cancellation.
    EXPECT_EQ(routes(), data); // asked again, the same routes

    struct Item {
        // The orders were registered with their number as text, "5001", but the route items return
        // it as a JSON number. A JSON string would not compare equal here.
        long long numero;
        int ordemCarregamento;
    };
    const std::vector<std::vector<Item>> expected = {{{5001, 1}, {5003, 2}}, {{5002, 1}}};
    for (std::size_t route = 0; route < expected.size(); ++route) {
        const Answer items = call("GET", "/api/rota/" + data[route]["id"].dump() + "/itens");
        // Stops the test before the items are indexed, as a refused answer may have no "data"
        // array.
        ASSERT_EQ(items.status, 200);
        ASSERT_EQ(items.body["data"].size(), expected[route].size());
        for (std::size_t i = 0; i < expected[route].size(); ++i) {
            EXPECT_EQ(items.body["data"][i]["pedido"]["numero"], expected[route][i].numero);
            EXPECT_EQ(items.body["data"][i]["pedido"]["ordemCarregamento"], expected[route][i].ordemCarregamento);
        }
    }
    EXPECT_EQ(call("GET", "/api/rota/424242/itens").status, 404);
}

// An order belongs to a window when start <= its time < end, so an order on a shared bound falls
// into the later of two adjoining windows and is never planned twice.
TEST_F(RavexRoutesTest, WindowBoundsSelectTheOrders)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        std::size_t routes;
        std::size_t orders;
    };
    // The first three orders are from 08:00 on 10 March, the fourth from 09:30 on 11 March. The
    // second day alone gives one route, because a vehicle without an order gets none. Bounds are
    // taken with or without milliseconds and Z.
    const Case cases[] = {
        {"first day", "2026-03-10T07:00:00.000Z", "2026-03-11T07:00:00.000Z", 2, 3},
        {"start is inclusive", "2026-03-10T08:00:00.000Z", "2026-03-11T08:00:00.000Z", 2, 3},
        {"end is exclusive", "2026-03-09T08:00:00.000Z", "2026-03-10T08:00:00.000Z", 0, 0},
        {"second day only", "2026-03-11T00:00:00.000Z", "2026-03-12T00:00:00.000Z", 1, 1},
        {"both days, without milliseconds", "2026-03-10T00:00:00", "2026-03-12T00:00:00", 2, 4},
        {"a later day", "2026-04-01T00:00:00.000Z", "2026-04-02T00:00:00.000Z", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json data = routes(c.start, c.end);
        ASSERT_EQ(data.size(), c.routes);
        // Summed over the routes, so the check does not depend on how the orders were dealt.
        std::size_t orders = 0;
        for (const Json& route : data)
            orders += route["quantidadePedidos"].get<std::size_t>();
        EXPECT_EQ(orders, c.orders);
    }
    // No parameters at all, an empty start and a day-first date. A wrong window is refused with
    // 400 instead of giving an empty list.
    for (const std::string& wrong : {std::string(RavexService::RoutesPath), window("", "2026-03-11T07:00:00.000Z"),
                                     window("10-03-2026T07:00:00", "2026-03-11T07:00:00.000Z")}) {
        SCOPED_TRACE(wrong);
        const Answer answer = call("GET", wrong);
        EXPECT_EQ(answer.status, 400);
        EXPECT_FALSE(answer.body.value("success", true));
    }
}

// The switches change how the list looks, not the planning: the first route keeps its id under
// another key order and in the object form.
TEST_F(RavexRoutesTest, SwitchesReshapeTheRouteList)
{
    const long long firstRoute = routes()[0]["id"];

    m_service.setRouteLayout(RavexService::RouteLayout::VehicleFirst);
    const Json vehicleFirst = routes();
    // Json is ordered_json, which keeps the keys as they came. The default nlohmann type sorts
    // them, and this check would then say nothing about the answer.
    EXPECT_EQ(vehicleFirst[0].begin().key(), "veiculo");
    EXPECT_EQ(vehicleFirst[0]["id"], firstRoute);
    m_service.setRouteLayout(RavexService::RouteLayout::IdFirst);
    EXPECT_EQ(routes()[0].begin().key(), "id");

    m_service.setUnknownPlate("ZZZ-0000");
    const Json withUnknown = routes();
    // The extra route comes after the two planned ones and carries no orders.
    ASSERT_EQ(withUnknown.size(), 3u);
    EXPECT_EQ(withUnknown[2]["veiculo"]["placa"], "ZZZ-0000");
    EXPECT_TRUE(call("GET", "/api/rota/" + withUnknown[2]["id"].dump() + "/itens").body["data"].empty());
    // No order falls into this window, so the one route is the extra one.
    EXPECT_EQ(routes("2026-04-01T00:00:00.000Z", "2026-04-02T00:00:00.000Z").size(), 1u);
    m_service.setUnknownPlate("");

    m_service.setRoutePadding(512);
    // Uses call() because routes() drops the size. Two routes padded with 512 KB each must exceed
    // 2 * 512 * 1024 = 1048576 bytes.
    EXPECT_GT(call("GET", window("2026-03-10T07:00:00.000Z", "2026-03-11T07:00:00.000Z")).size, 2u * 512 * 1024);
    m_service.setRoutePadding(0);

    m_service.setRoutesData(RavexService::RoutesData::Object);
    const Json object = routes();
    // The list now sits one level deeper, under "rotas", where a reader that expects an array in
    // "data" would miss it.
    EXPECT_TRUE(object.is_object());
    EXPECT_EQ(object["rotas"][0]["id"], firstRoute);
}

// Cancelling frees the route's orders, so the next request for the same window plans them again
// for the same truck, but the old id stays dead.
TEST_F(RavexRoutesTest, CancelledRouteIsPlannedAgainUnderANewId)
{
    const long long first = routes()[0]["id"];
    const std::string route = "/api/roteiro/" + std::to_string(first);
    // Both paths act on the same route, so the second finds it already cancelled and must still
    // report success, unlike a second cancellation of an invoiced trip.
    for (const std::string& path : {route + "/cancelar", route + "/pedidos/cancelar"}) {
        SCOPED_TRACE(path);
        const Answer answer = call("PUT", path);
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.body.value("success", false));
        EXPECT_TRUE(answer.body["data"].is_string());
    }
    EXPECT_TRUE(m_service.routeCancelled(first));
    EXPECT_EQ(call("GET", "/api/rota/" + std::to_string(first) + "/itens").status, 404);
    EXPECT_EQ(call("PUT", "/api/roteiro/424242/cancelar").status, 404);
    const Json again = routes();
    // The van's route was not cancelled, so two routes are expected again.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NE(again[0]["id"], first);
    EXPECT_EQ(again[0]["veiculo"]["id"], m_truck);
}

// The token comes from SetUp, before a fault is set, so the product call reaches the service with
// a valid login.
TEST_F(RavexServiceTest, FaultsRegisterNothingExceptATruncatedAnswer)
{
    struct Case {
        Fault fault;
        int status;
        bool json;
    };
    const Case cases[] = {
        {Fault::ServerError, 500, true},
        {Fault::NotJson, 200, false},
        {Fault::SuccessFalse, 200, true}, // the usual status, so only the body tells
        {Fault::TokenRefused, 401, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(services::faultName(c.fault));
        m_service.host().setFault(c.fault);
        const Answer answer = call("POST", "/api/produto", R"({"codigo":"P1"})");
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body.is_object(), c.json);
        EXPECT_FALSE(answer.body.is_object() && answer.body.value("success", false));
        // Checked after each fault, so a product stored by mistake is reported under the fault
        // that let it through.
        EXPECT_TRUE(m_service.records("produto").empty());
    }
    m_service.host().setFault(Fault::TruncatedJson);
    // A discarded body means that text arrived but did not parse. The product is stored all the
    // same, so a client that sends it again after such an answer would register it twice.
    EXPECT_TRUE(call("POST", "/api/produto", R"({"codigo":"P1"})").body.is_discarded());
    EXPECT_EQ(m_service.records("produto").size(), 1u);
    // The token request is refused by the same switch: no token in the answer.
    m_service.host().setFault(Fault::SuccessFalse);
    EXPECT_FALSE(call("POST", RavexService::TokenPath, kDemoLogin, std::nullopt).body.contains("access_token"));
    m_service.host().setFault(Fault::None);
    // Must hold before the entry is dereferenced on the next line. The token request refused just
    // above is expected as the last entry, so refused calls are journalled too.
    ASSERT_TRUE(m_service.host().journal().last());
    EXPECT_EQ(m_service.host().journal().last()->path, RavexService::TokenPath);
}

// Help exits with 0 and lists the route options; a value that an option does not accept exits with
// 2.
TEST(RavexProgram, HelpAndWrongUsage)
{
    const QString program = QStringLiteral("norva-service-ravex");
    const auto help = testsupport::runProgram(program, {QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("--route-layout")));
    struct Case {
        QStringList arguments;
    };
    // Each row is a known option with a value it must refuse, including a negative padding size.
    const Case wrong[] = {
        {{QStringLiteral("--fault"), QStringLiteral("x")}},
        {{QStringLiteral("--route-layout"), QStringLiteral("sideways")}},
        {{QStringLiteral("--routes-data"), QStringLiteral("string")}},
        {{QStringLiteral("--route-padding-kb"), QStringLiteral("-1")}},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(testsupport::runProgram(program, c.arguments).status, 2);
    }
}

} // namespace
