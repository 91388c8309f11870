/*
 * Tests the route planners at two levels. The first tests call the planners' functions directly on
 * small remittance texts, then read the return file they write with the importer's own line
 * parsers, so writer and reader must agree on every column checked. They are compiled only where
 * NORVA_HAVE_SERVICES is defined. The PlannerLoopTest cases instead run the built programs against
 * the fixture's database, each step feeding the next: dispatch writes files to a folder, the
 * planner turns them into a return file, and the import stores it under an id that the later steps
 * use.
 */
#include "ReturnImportTest.h"
#include "support/ProgramRun.h"

#include "planners/FileImportRun.h"
#include "planners/pathfind/PathFindReturnLine.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef NORVA_HAVE_SERVICES
#include "PathFindPlanner.h"
#include "RoadnetPlanner.h"
#include "planners/roadnet/RoadnetReturnLine.h"
#endif

namespace returnimport {
namespace {

#ifdef NORVA_HAVE_SERVICES

using namespace pathfind_planner;

// Builds one customer record as fixed columns: code in 3 to 17, city in 98 to 127, latitude in 194
// to 203 and longitude in 205 to 214. An empty latitude or longitude becomes ten spaces, which is
// how the test makes a customer without a position. The text is turned into Latin-1, one byte per
// character, so accents would not move the columns.
QByteArray customerLine(const QString& code, const QString& city, const QString& state, const QString& lat,
                        const QString& lon)
{
    const QString line = QStringLiteral("10") + code.leftJustified(15) + QStringLiteral("CLIENTE").leftJustified(30)
        + QStringLiteral("RUA").leftJustified(50) + city.leftJustified(30) + QStringLiteral("CENTRO").leftJustified(30)
        + state.leftJustified(20) + QStringLiteral("01000000").leftJustified(10) + QString(5, u' ') + u'0'
        + lat.leftJustified(10) + u' ' + lon.leftJustified(10) + u' ' + QStringLiteral("00000000")
        + QStringLiteral("12345678000199");
    return line.toLatin1() + "\r\n";
}

// Builds one order record: a head of 118 columns, with the customer in 20 to 34 and the order
// number in 44 to 58, followed by one block of 68 columns per weight. Numbers are padded with
// zeros, so 300 is written as 00000000300.000 in its 15 columns.
QByteArray orderLine(qint64 order, const QString& customer, const QList<double>& weights)
{
    QString line = QString(19, u' ') + customer.leftJustified(15) + u'O' + QStringLiteral("20261214")
        + QString::number(order).rightJustified(15, u'0') + QString(3, u' ') + QStringLiteral("00000001")
        + QStringLiteral("REPRESENTANTE").leftJustified(40) + QStringLiteral("000100.00");
    for (double weight : weights)
        line += QStringLiteral("P1").leftJustified(15) + QString::number(weight, 'f', 3).rightJustified(15, u'0')
            + QString(15, u'0') + QString(16, u'0') + QStringLiteral("0000001");
    return line.toLatin1() + "\r\n";
}

TEST(PathFindPlanner, RoutesFollowRegionAndCapacityAndParseAsReturnFiles)
{
    QByteArray customers = customerLine(QStringLiteral("1"), QStringLiteral("CURITIBA"), QStringLiteral("PR"),
                                        QStringLiteral("-25.4284"), QStringLiteral("-49.2733"))
        + customerLine(QStringLiteral("2"), QStringLiteral("CURITIBA"), QStringLiteral("PR"), QStringLiteral("-25.4400"),
                       QStringLiteral("-49.2800"))
        + customerLine(QStringLiteral("3"), QStringLiteral("CAMPINAS"), QStringLiteral("SP"), QString(), QString());
    QByteArray orders;
    // The remainder spreads the six orders over the three customers, two each: 803 and 806 go to
    // customer 1, 801 and 804 to customer 2, 802 and 805 to customer 3. At 300 + 100 an order,
    // Curitiba has 1600 to carry and Campinas 800.
    for (qint64 order = 1; order <= 6; ++order)
        orders += orderLine(800 + order, QString::number(order % 3 + 1), {300, 100});
    const QMap<QString, Customer> byCode = readCustomers(customers);
    ASSERT_EQ(byCode.size(), 3);
    EXPECT_TRUE(byCode.value(QStringLiteral("1")).hasPosition);
    EXPECT_FALSE(byCode.value(QStringLiteral("3")).hasPosition);
    const QList<Order> read = readOrders(orders);
    ASSERT_EQ(read.size(), 6);
    // The zeros that pad the number are gone after reading, and the weight is the sum of the
    // order's item blocks.
    EXPECT_EQ(read[0].number, QStringLiteral("801"));
    EXPECT_DOUBLE_EQ(read[0].weight, 400);

    // Two vehicles have to serve three or four routes, so a vehicle may appear on more than one.
    // One plate has a space inside, which a reader that splits on blanks would break.
    const QList<Vehicle> vehicles = {{1, QStringLiteral("ABC-1234"), 900}, {2, QStringLiteral("DEF 5678"), 900}};
    struct Case {
        Layout layout;
        int routes;
        int expectedRoutes;
    };
    // Two regions; each Curitiba vehicle takes two orders of 400 within 900; --routes overrides capacity.
    const Case cases[] = {{Layout::Basico, 0, 3}, {Layout::Layout14_6, 0, 3}, {Layout::Basico, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routes);
        Options options;
        options.layout = c.layout;
        options.routes = c.routes;
        options.idRoute = QStringLiteral("ID-TESTE");
        const QList<Route> routes = plan(byCode, read, vehicles, options);
        ASSERT_EQ(routes.size(), c.expectedRoutes);
        int stops = 0;
        for (const Route& route : routes) {
            stops += int(route.stops.size());
            // Capacity and region are checked only when the planner chose the number of routes
            // itself; a fixed number may force it to overfill a vehicle or mix cities. The first
            // stop sets the region that the rest of the route must share.
            if (c.routes == 0) {
                double load = 0;
                QString region;
                for (const Order& o : route.stops) {
                    load += o.weight;
                    const Customer customer = byCode.value(o.customer);
                    if (region.isEmpty())
                        region = customer.city;
                    EXPECT_EQ(customer.city, region);
                }
                EXPECT_LE(load, route.vehicle.capacity);
            }
        }
        // The routes together hold as many stops as there are orders, so none is dropped when a
        // vehicle fills up.
        EXPECT_EQ(stops, 6);

        // The file goes through the importer's own splitter and is then read line by line. The
        // planner and the parser have separate Layout types, so the case's layout is mapped to the
        // parser's.
        const QStringList lines = FileImportRun::splitLines(returnFile(routes, byCode, options));
        const auto lineLayout = c.layout == Layout::Basico ? PathFindReturnLine::Layout::Basico
                                                           : PathFindReturnLine::Layout::Layout14_6;
        // Starts at -1 so that the first header moves it to 0, the index of the first planned
        // route. Order lines carry no route index; they belong to the last header read.
        int routeIndex = -1;
        int position = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const PathFindReturnLine line(lines[i], i + 1);
            if (line.isHeader()) {
                ++routeIndex;
                position = 0;
                EXPECT_EQ(line.length(), PathFindReturnLine::HeaderLength);
                const auto header = line.header();
                EXPECT_EQ(header.placa, routes[routeIndex].vehicle.plate);
                EXPECT_EQ(header.quantidadeEntrega, routes[routeIndex].stops.size());
                continue;
            }
            if (line.isDrawing())
                continue;
            const auto order = line.order(lineLayout);
            EXPECT_EQ(order.placa, routes[routeIndex].vehicle.plate);
            // The number is held as a double, and the cast to an integer keeps QString::number
            // from using an exponent for a large one. The stop is looked up before position grows,
            // since the list counts from 0 and the file from 1.
            EXPECT_EQ(QString::number(qint64(order.pedido)), routes[routeIndex].stops[position].number);
            EXPECT_EQ(line.position(lineLayout), ++position);
            if (c.layout == Layout::Layout14_6) {
                EXPECT_EQ(order.rotaId, QStringLiteral("ID-TESTE"));
            }
        }
        // One header per route: with fewer headers some route was left out of the file, even if
        // the lines that are there agree.
        EXPECT_EQ(routeIndex + 1, c.expectedRoutes);
    }
}

// After the first point the format stores differences: 40.7 after 38.5 is written as 2.2, the _ulL
// in the middle of the text. A planner that encoded absolute values would get the first point
// right and the rest wrong.
TEST(PathFindPlanner, EncodedPolyline)
{
    // The example of the format's documentation.
    EXPECT_EQ(encodePolyline({{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}),
              QStringLiteral("_p~iF~ps|U_ulLnnqC_mqNvxq`@"));
}

TEST(RoadnetPlanner, RoutesFillTheVehiclesAndParseAsReturnLines)
{
    // The second field decides the order of the stops, so the input is shuffled on purpose: 11,
    // 10, 12, 13 must come out as 13, 10, 11, 12. Order 12 has an empty fourth field, which must
    // not shift the fields after it or cause the row to be refused.
    const QByteArray pedidos = "11;3;1;REP;400.000;10.00;1.00\r\n10;2;1;REP;400.000;10.00;1.00\r\n"
                               "12;3;1;;200.000;10.00;1.00\r\n13;1;1;REP;950.000;10.00;1.00\r\n";
    const QList<roadnet_planner::Order> orders = roadnet_planner::readOrders(pedidos);
    ASSERT_EQ(orders.size(), 4);
    // A row with too few fields stops the reading with an exception and is not skipped.
    EXPECT_THROW(roadnet_planner::readOrders("10;2;1\r\n"), std::runtime_error);

    const QList<Vehicle> vehicles = {{1, QStringLiteral("ABC-1234"), 900}, {2, QStringLiteral("DEF 5678"), 900}};
    const QList<roadnet_planner::Route> routes = roadnet_planner::plan(orders, vehicles);
    // Customer order 1, 2, 3: 13 alone (heavier than a vehicle), then 10 and 11 (800), then 12.
    ASSERT_EQ(routes.size(), 3);
    // Order 12 would bring the second route to 1000, above 900, so it opens a third. With both
    // vehicles used, that route starts again at the first plate.
    EXPECT_EQ(routes[0].stops.size(), 1);
    EXPECT_EQ(routes[1].stops.size(), 2);
    EXPECT_EQ(routes[2].vehicle.plate, QStringLiteral("ABC-1234"));

    // The text ends with a line break, and skipping empty parts keeps that from counting as a
    // sixth line.
    const QStringList lines = QString::fromLatin1(roadnet_planner::returnFile(routes, QDate(2026, 12, 14))).split(QStringLiteral("\r\n"),
                                                                                                             Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5); // heading and four stops
    // After the heading and order 13 come 10 and 11, so index 3 is the second stop of the second
    // route. The parser is given the line number counted from 1, hence 4.
    const RoadnetReturnLine second(lines[3], 4);
    EXPECT_EQ(second.placa, QStringLiteral("DEF 5678"));
    EXPECT_EQ(second.posicao, 2);
    EXPECT_EQ(second.pedido, 11);
    EXPECT_EQ(second.rota, 2);
    EXPECT_EQ(second.data, QDate(2026, 12, 14));
}

#endif

// The whole loop through the programs: dispatch, plan, import, list, undo.
class PlannerLoopTest : public ReturnImportTest {
protected:
    using Output = testsupport::ProgramRun;

    Output run(const QString& program, const QStringList& arguments) { return testsupport::runProgram(program, arguments); }

    // Passes the test database's connection to the routing program. The planners are started
    // through run() instead and get the same connection from their --db argument, so the two sides
    // share one set of data.
    Output routing(const QStringList& arguments) { return testsupport::runRouting(m_database->conninfo(), arguments); }
};

TEST_F(PlannerLoopTest, DispatchPlanImportListUndo)
{
    // The planners are separate programs that a build may leave out, so the test is skipped and
    // not failed when the file is absent.
    if (!QFile::exists(QStringLiteral(NORVA_BINARY_DIR "/bin/norva-planner-pathfind")))
        GTEST_SKIP() << "planner not built";
    struct Case {
        const char* company;
        const char* layout;
    };
    // Pairs a company with the layout its planner is told to write. The import further down is
    // given the company but no layout, so the two values of a row belong together and cannot be
    // changed singly.
    const Case cases[] = {{"3", "basico"}, {"7", "14.6"}};
    // The fixture's vehicle without owner cannot carry a toll; keep the planner off it.
    exec(QStringLiteral("UPDATE norva_fro.equipamento SET ativo_inativo = 'I' WHERE codigo_equipamento = 9101"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        // A new folder for each case keeps the files of the first company out of the second one's
        // listing; the checks for exactly one file of each kind depend on it.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // Dispatch takes its target folder from the company's parameters, so this must run before
        // it. Passing both values to one arg() call fills them in a single pass, and a percent
        // sign in the folder's name cannot be taken for a marker.
        exec(QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = '%1' WHERE codigo_empresa = %2")
                 .arg(folder.path(), QLatin1String(c.company)));
        // The range is counted from the current day, so the test does not stop finding orders as
        // time passes.
        const QString from = QDate::currentDate().addDays(-90).toString(QStringLiteral("dd/MM/yyyy"));
        const QString to = QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"));
        const Output dispatched = routing({QStringLiteral("dispatch"), QStringLiteral("--company"), QLatin1String(c.company),
                                           QStringLiteral("--from"), from, QStringLiteral("--to"), to,
                                           QStringLiteral("--all"), QStringLiteral("--yes")});
        ASSERT_EQ(dispatched.status, 0) << dispatched.lines.join(u'\n').toStdString();
        const QStringList clientes = QDir(folder.path()).entryList({QStringLiteral("REMESSA_CLIENTE-*.txt")});
        const QStringList pedidos = QDir(folder.path()).entryList({QStringLiteral("REMESSA_PEDIDO-*.txt")});
        ASSERT_EQ(clientes.size(), 1);
        ASSERT_EQ(pedidos.size(), 1);

        const QString returnFile = folder.filePath(QStringLiteral("RETORNO.txt"));
        const Output planned = run(QStringLiteral("norva-planner-pathfind"),
                                   {QStringLiteral("--clientes"), folder.filePath(clientes[0]), QStringLiteral("--pedidos"),
                                    folder.filePath(pedidos[0]), QStringLiteral("--out"), returnFile,
                                    QStringLiteral("--layout"), QLatin1String(c.layout), QStringLiteral("--db"),
                                    m_database->conninfo()});
        ASSERT_EQ(planned.status, 0);
        ASSERT_GE(planned.lines.size(), 2);
        // The second line of the planner's output gives the number of orders. Text that is not a
        // number becomes 0 and fails the next check, so the comparisons below cannot pass by
        // matching zero with zero.
        const int orderCount = planned.lines[1].mid(QStringLiteral("pedidos: ").size()).toInt();
        EXPECT_GT(orderCount, 0);

        const Output imported = routing({QStringLiteral("import"), QStringLiteral("--company"), QLatin1String(c.company), returnFile});
        ASSERT_EQ(imported.status, 0) << imported.lines.join(u'\n').toStdString();
        // The first output line carries the id of the stored return. The count, the listing and
        // the undo below all work on this id.
        const QString id = imported.lines.value(0).mid(QStringLiteral("resultado: ").size());
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_pedido "
                                              "WHERE id_retorno_roteirizador = ") + id),
                  orderCount);

        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        const Output listed = routing({QStringLiteral("routed"), QStringLiteral("--company"), QLatin1String(c.company),
                                       QStringLiteral("--from"), today, QStringLiteral("--to"), today});
        ASSERT_EQ(listed.status, 0);
        // The tab closes the id, so that 12 does not match a row whose id is 120. The return was
        // imported moments ago, which is why a range of today alone has to list it.
        EXPECT_TRUE(listed.lines.join(u'\n').contains(id + QLatin1Char('\t')));

        const Output undone = routing({QStringLiteral("undo"), QStringLiteral("--return"), id});
        EXPECT_EQ(undone.status, 0);
        // After the undo no order dispatched by this case may still be on a manifest. The marker
        // is replaced by the folder's path and the percent sign after it stays as the LIKE
        // wildcard, so the query matches the files written under this folder and leaves other
        // orders alone.
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido p JOIN norva_ven.pedido_integracao i "
                                              "ON i.sequencial_pedido = p.sequencial_pedido WHERE i.nome_arquivo LIKE '%1%' "
                                              "AND p.sequencial_romaneio IS NOT NULL")
                               .arg(folder.path())),
                  0);
    }
}

// The same path for company 5, where the planner reads a single file of orders and no customer
// file. It ends at the import, with a check that the planned sequence reached the orders.
TEST_F(PlannerLoopTest, RoadnetDispatchPlanImport)
{
    if (!QFile::exists(QStringLiteral(NORVA_BINARY_DIR "/bin/norva-planner-roadnet")))
        GTEST_SKIP() << "planner not built";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    exec(QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = '%1' WHERE codigo_empresa = 5")
             .arg(folder.path()));
    // The fixture's vehicle without owner is kept out of the plan, as for PathFind.
    exec(QStringLiteral("UPDATE norva_fro.equipamento SET ativo_inativo = 'I' WHERE codigo_equipamento = 9101"));
    const QString from = QDate::currentDate().addDays(-90).toString(QStringLiteral("dd/MM/yyyy"));
    const QString to = QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"));
    const Output dispatched = routing({QStringLiteral("dispatch"), QStringLiteral("--company"), QStringLiteral("5"),
                                       QStringLiteral("--from"), from, QStringLiteral("--to"), to, QStringLiteral("--all"),
                                       QStringLiteral("--yes")});
    ASSERT_EQ(dispatched.status, 0) << qPrintable(dispatched.output);
    const QStringList pedidos = QDir(folder.path()).entryList({QStringLiteral("Pedido-*.txt")});
    ASSERT_EQ(pedidos.size(), 1);

    const QString returnFile = folder.filePath(QStringLiteral("RETORNO_ROADNET.txt"));
    const Output planned = run(QStringLiteral("norva-planner-roadnet"),
                               {QStringLiteral("--pedidos"), folder.filePath(pedidos[0]), QStringLiteral("--out"), returnFile,
                                QStringLiteral("--db"), m_database->conninfo()});
    ASSERT_EQ(planned.status, 0) << qPrintable(planned.output);
    // value() returns an empty string when the planner printed fewer lines; that converts to 0 and
    // the next check reports it.
    const int orderCount = planned.lines.value(1).mid(QStringLiteral("pedidos: ").size()).toInt();
    EXPECT_GT(orderCount, 0);

    const Output imported = routing({QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("5"), returnFile});
    ASSERT_EQ(imported.status, 0) << qPrintable(imported.output);
    const QString id = imported.lines.value(0).mid(QStringLiteral("resultado: ").size());
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador = ")
                           + id),
              orderCount);
    // Positions of the planner are the orders' delivery sequence.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido p JOIN norva_ven.retorno_roteirizador_pedido r"
                                          " ON r.sequencial_pedido = p.sequencial_pedido WHERE r.id_retorno_roteirizador = %1"
                                          " AND p.ordem_carregamento = r.ordem_carregamento").arg(id)),
              orderCount);
}

} // namespace
} // namespace returnimport
