/*
 * Turns an order file into routes and the routes into semicolon-separated text. readOrders()
 * parses the lines, plan() sorts the orders and deals them out to vehicles, and returnFile()
 * prints one line per stop. No state is kept between the calls: each result is simply the input of
 * the next. Distance, minutes and cost are formulas over stop counts and positions.
 */
#include "RoadnetPlanner.h"

#include <algorithm>
#include <stdexcept>

namespace roadnet_planner {

namespace {

constexpr int kStopsWithoutCapacity = 30;

} // namespace

QList<Order> readOrders(const QByteArray& pedidoFile)
{
    QList<Order> orders;
    int lineNumber = 0;
    for (QByteArray line : pedidoFile.split('\n')) {
        // Counted before blank lines are skipped, so the error names the line's real position in
        // the file.
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 7)
            throw std::runtime_error("order line " + std::to_string(lineNumber) + " has fewer than 7 fields");
        Order order;
        order.number = QString::fromLatin1(fields[0].trimmed());
        order.customer = QString::fromLatin1(fields[1].trimmed());
        order.weight = fields[4].trimmed().toDouble();
        orders << order;
    }
    return orders;
}

QList<Route> plan(const QList<Order>& orders, const QList<pathfind_planner::Vehicle>& vehicles)
{
    if (vehicles.isEmpty())
        throw std::runtime_error("no active vehicle");
    QList<Order> sorted = orders;
    // Codes compare as numbers, so "9" comes before "10". Text that is no number counts as 0, and
    // ties keep their file order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Order& a, const Order& b) {
        return a.customer == b.customer ? a.number.toLongLong() < b.number.toLongLong()
                                        : a.customer.toLongLong() < b.customer.toLongLong();
    });
    QList<Route> routes;
    qsizetype next = 0;
    while (next < sorted.size()) {
        Route route;
        route.number = int(routes.size()) + 1;
        // The size before appending is this route's index: with 3 vehicles the fourth route gets 3
        // % 3 = 0, the first vehicle again.
        route.vehicle = vehicles.at(routes.size() % vehicles.size());
        double load = 0;
        while (next < sorted.size()) {
            const Order& order = sorted.at(next);
            // With capacity 1000 and load 900, an order of 100 still fits and one of 101 starts
            // the next route.
            const bool fits = route.vehicle.capacity > 0 ? load + order.weight <= route.vehicle.capacity
                                                         : route.stops.size() < kStopsWithoutCapacity;
            // A vehicle always takes at least one order, however heavy.
            if (!fits && !route.stops.isEmpty())
                break;
            load += order.weight;
            route.stops << order;
            ++next;
        }
        // Four stops give 12.5 + 7.25 * 4 = 41.5.
        route.km = 12.5 + 7.25 * double(route.stops.size());
        routes << route;
    }
    return routes;
}

QByteArray returnFile(const QList<Route>& routes, const QDate& day)
{
    QByteArray file = "PLACA;KM;POSICAO;DATA;PEDIDO;ROTA;MINUTOS;CUSTO;\r\n";
    const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    for (const Route& route : routes) {
        for (qsizetype stop = 0; stop < route.stops.size(); ++stop) {
            // The route's km is repeated on each of its lines, while minutes and cost grow with
            // the position: the third stop has 45 and 7.50.
            file += route.vehicle.plate.toLatin1() + ';' + QByteArray::number(route.km, 'f', 2) + ';'
                  + QByteArray::number(stop + 1) + ';' + date + ';' + route.stops.at(stop).number.toLatin1() + ';'
                  + QByteArray::number(route.number) + ';' + QByteArray::number(15 * (stop + 1)) + ';'
                  + QByteArray::number(2.5 * double(stop + 1), 'f', 2) + ";\r\n";
        }
    }
    return file;
}

} // namespace roadnet_planner
