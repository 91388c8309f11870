/*
 * Builds delivery routes from fixed-column customer and order files and a vehicle list in
 * PostgreSQL, then writes them as fixed-column text. The three readers feed plan, which groups
 * orders by region, puts the stops in visiting order, cuts the sequence into routes and has each
 * one measured; returnFile prints the result. Customers and orders meet through the customer code,
 * which both readers pass through key so that zero filling cannot keep them apart. Nothing is kept
 * between calls, and a missing code page, a database failure or an empty vehicle list is reported
 * by an exception.
 */
#include "PathFindPlanner.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace pathfind_planner {

namespace {

// Shared by reader and writer: readVehicles drops longer plates, so returnFile only pads a plate
// from there and never cuts it.
constexpr int kPlateWidth = 8;

// The code page uses one byte per character, so column numbers counted in the decoded text match
// byte positions in the file.
QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        throw std::runtime_error("windows-1252 is not available");
    return decoder.decode(bytes);
}

QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines;
    // Accepts both LF and CRLF endings. Blank lines are dropped, but the others keep their leading
    // spaces, because columns are counted from the left edge.
    for (QString line : decode(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// Columns count from 1, so field(line, 3, 15) covers columns 3 to 17. A line too short for the
// field gives a shorter or empty text, not an error.
QString field(const QString& line, int firstColumn, int width)
{
    return line.mid(firstColumn - 1, width).trimmed();
}

// Numeric fields are zero-filled on the left; a key keeps its digits without the filling.
QString key(const QString& text)
{
    QString digits = text.trimmed();
    // The last digit always stays: "000120" becomes "120" and "000" becomes "0". Empty text stays
    // empty, which the readers use to skip a record.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits;
}

bool readCoordinate(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The comma is swapped for a point only when the text does not convert as it stands. If this
    // fails too, the value is 0 and the result is false.
    if (!ok)
        value = QLocale::c().toDouble(QString(text.trimmed()).replace(u',', u'.'), &ok);
    return ok;
}

double haversineKm(const Customer& a, const Customer& b)
{
    constexpr double radius = 6371.0;
    constexpr double toRadians = std::numbers::pi / 180.0;
    const double dLat = (b.latitude - a.latitude) * toRadians;
    const double dLon = (b.longitude - a.longitude) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * toRadians) * std::cos(b.latitude * toRadians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1, where asin would give NaN, hence the cap. As a
    // check, one degree of latitude comes out at about 111.2 km.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

// One deleter serves both libpq handles through its overloads. In readVehicles the result is
// declared after the connection and is therefore released first.
struct PgDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
    void operator()(PGresult* r) const { PQclear(r); }
};

QString regionOf(const QMap<QString, Customer>& customers, const Order& order)
{
    const auto found = customers.constFind(order.customer);
    // The tilde sorts after ASCII letters and digits, so orders of unknown customers form one
    // group behind the regions whose state starts with such a character.
    if (found == customers.constEnd())
        return QStringLiteral("~");
    return found->state + QLatin1Char('/') + found->city;
}

// Stops of one region in visiting order: nearest neighbour over the coordinates, starting from the
// stop furthest south-west; without coordinates, by postal code and order number.
QList<Order> orderStops(QList<Order> stops, const QMap<QString, Customer>& customers)
{
    const auto customerOf = [&](const Order& o) { return customers.value(o.customer); };
    // Postal codes compare as text. The stable sort keeps file order for full ties, and this order
    // also settles later ties, since the searches below replace a candidate only on a strictly
    // smaller value.
    std::stable_sort(stops.begin(), stops.end(), [&](const Order& a, const Order& b) {
        const Customer ca = customerOf(a);
        const Customer cb = customerOf(b);
        if (ca.postalCode != cb.postalCode)
            return ca.postalCode < cb.postalCode;
        return a.number.toLongLong() < b.number.toLongLong();
    });
    // A single stop without position keeps the whole region in postal code order, as does a region
    // of fewer than three stops.
    const bool allPositioned = std::all_of(stops.begin(), stops.end(), [&](const Order& o) { return customerOf(o).hasPosition; });
    if (!allPositioned || stops.size() < 3)
        return stops;
    QList<Order> ordered;
    QList<Order> left = stops;
    qsizetype start = 0;
    for (qsizetype i = 1; i < left.size(); ++i) {
        const Customer c = customerOf(left[i]);
        const Customer s = customerOf(left[start]);
        // The smallest sum of latitude and longitude counts as furthest south-west: (-23.5, -46.6)
        // gives -70.1 and beats (-22.9, -43.2) with -66.1.
        if (c.latitude + c.longitude < s.latitude + s.longitude)
            start = i;
    }
    ordered << left.takeAt(start);
    while (!left.isEmpty()) {
        const Customer last = customerOf(ordered.last());
        qsizetype nearest = 0;
        double best = haversineKm(last, customerOf(left[0]));
        for (qsizetype i = 1; i < left.size(); ++i) {
            const double d = haversineKm(last, customerOf(left[i]));
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        ordered << left.takeAt(nearest);
    }
    return ordered;
}

// Fills in distance, toll and drawing from the stops in their final order. Only the legs between
// stops count, with no leg from or to a base. If the middle one of three stops has no position and
// the outer two lie 10 km apart, the result is 10 * 1.3 + 5 = 18 km.
void measure(Route& route, const QMap<QString, Customer>& customers, const Options& options)
{
    QList<QPair<double, double>> points;
    double km = 0;
    const Customer* previous = nullptr;
    QList<Customer> positioned;
    for (const Order& stop : route.stops) {
        const auto found = customers.constFind(stop.customer);
        if (found == customers.constEnd() || !found->hasPosition) {
            km += 5; // a stop without position counts a short urban leg
            continue;
        }
        positioned << *found;
        points << qMakePair(found->latitude, found->longitude);
    }
    for (const Customer& c : positioned) {
        if (previous)
            km += haversineKm(*previous, c) * 1.3; // roads are longer than the straight line
        previous = &c;
    }
    route.km = std::round(km * 10) / 10;
    // Uses the distance already rounded to one decimal, so the toll agrees with the kilometres
    // printed beside it.
    route.toll = std::round(route.km * options.tollPerKm * 100) / 100;
    route.drawing = encodePolyline(points);
}

// Both helpers return exactly the given width, which keeps later columns in place. This one keeps
// the right end of a longer text and leftAligned keeps the left end.
QString rightAligned(const QString& text, int width) { return text.right(width).rightJustified(width, u' '); }
QString leftAligned(const QString& text, int width) { return text.left(width).leftJustified(width, u' '); }

QString number(double value, int decimals) { return QLocale::c().toString(value, 'f', decimals); }

QByteArray encode(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    // 0x1A is the usual substitute for a character the code page lacks. Replacing it byte for byte
    // leaves the columns where they were.
    return bytes.replace('\x1a', '?');
}

} // namespace

QMap<QString, Customer> readCustomers(const QByteArray& remessaCliente)
{
    QMap<QString, Customer> customers;
    for (const QString& line : linesOf(remessaCliente)) {
        Customer c;
        c.code = key(field(line, 3, 15));
        c.name = field(line, 18, 30);
        c.city = field(line, 98, 30);
        c.state = field(line, 158, 20);
        c.postalCode = field(line, 178, 10);
        // Blank or unreadable coordinates mean no position, and so does the pair 0/0, which
        // zero-filled fields produce. Without this test such customers would be measured from a
        // point in the Atlantic.
        c.hasPosition = readCoordinate(field(line, 194, 10), c.latitude) && readCoordinate(field(line, 205, 10), c.longitude)
            && !(c.latitude == 0 && c.longitude == 0);
        if (!c.code.isEmpty())
            customers.insert(c.code, c);
    }
    return customers;
}

QList<Order> readOrders(const QByteArray& remessaPedido)
{
    constexpr int orderPart = 118;
    constexpr int itemPart = 68;
    QList<Order> orders;
    for (const QString& line : linesOf(remessaPedido)) {
        Order o;
        o.customer = key(field(line, 20, 15));
        o.number = key(field(line, 44, 15));
        // Items follow the 118 fixed columns in blocks of 68. The first starts at column 119 with
        // its weight in columns 134 to 148, so a line of 148 characters still counts it even if
        // the rest of the block is cut off. A weight that does not convert adds 0.
        for (int start = orderPart + 1; start + 29 <= line.size(); start += itemPart)
            o.weight += QLocale::c().toDouble(field(line, start + 15, 15));
        if (!o.number.isEmpty())
            orders << o;
    }
    return orders;
}

QList<Vehicle> readVehicles(const QString& conninfo)
{
    std::unique_ptr<PGconn, PgDeleter> connection(PQconnectdb(conninfo.toUtf8().constData()));
    // A failed attempt still returns a connection object that holds the error text, so the status
    // has to be checked. The text is copied into the exception before the handle is released.
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("database: ") + PQerrorMessage(connection.get()));
    // Largest capacity comes first and the code settles ties, so the same data gives the same
    // plan. A missing capacity is read as 0, which plan treats as no weight limit.
    std::unique_ptr<PGresult, PgDeleter> result(PQexec(connection.get(),
        "SELECT codigo_equipamento, trim(numero_placa), coalesce(capacidade_carga, 0)"
        "  FROM norva_fro.equipamento"
        " WHERE ativo_inativo = 'A' AND trim(numero_placa) <> ''"
        " ORDER BY coalesce(capacidade_carga, 0) DESC, codigo_equipamento"));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("database: ") + PQresultErrorMessage(result.get()));
    QList<Vehicle> vehicles;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        Vehicle v;
        v.code = QByteArray(PQgetvalue(result.get(), row, 0)).toLongLong();
        v.plate = QString::fromUtf8(PQgetvalue(result.get(), row, 1));
        v.capacity = QByteArray(PQgetvalue(result.get(), row, 2)).toDouble();
        if (v.plate.size() <= kPlateWidth)
            vehicles << v;
    }
    return vehicles;
}

QList<Route> plan(const QMap<QString, Customer>& customers, const QList<Order>& orders, const QList<Vehicle>& vehicles,
                  const Options& options)
{
    // This also protects newRoute, which takes a remainder by the number of vehicles.
    if (vehicles.isEmpty())
        throw std::runtime_error("no active vehicle with a plate of up to 8 characters");
    // The map keeps regions sorted by state and city, which fixes their order in the sequence
    // whatever the order of the file.
    QMap<QString, QList<Order>> regions;
    for (const Order& o : orders)
        regions[regionOf(customers, o)] << o;
    QList<Order> sequence;
    QList<int> regionStarts;
    for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
        // Records where the region begins before its stops are added: regions of 4 and 3 orders
        // give the starts 0 and 4.
        regionStarts << int(sequence.size());
        sequence << orderStops(it.value(), customers);
    }

    QList<Route> routes;
    qsizetype nextVehicle = 0;
    const auto newRoute = [&] {
        Route r;
        // Vehicles are taken in turn and reused once the list runs out: with two vehicles, the
        // third route gets the first one again.
        r.vehicle = vehicles[nextVehicle++ % vehicles.size()];
        routes << r;
    };
    if (options.routes > 0) {
        // The requested number is raised when that many routes could not hold the stops within the
        // limit per route.
        const int count = std::max<int>(options.routes, int((sequence.size() + MaxStopsPerRoute - 1) / MaxStopsPerRoute));
        for (int r = 0; r < count; ++r) {
            // Splits the sequence evenly without regard to regions: 7 stops in 3 routes give the
            // bounds 0, 2, 4 and 7. With more routes than stops some shares are empty and are
            // skipped, so no vehicle is used up on them.
            const qsizetype from = sequence.size() * r / count;
            const qsizetype to = sequence.size() * (r + 1) / count;
            if (from == to)
                continue;
            newRoute();
            routes.last().stops = sequence.mid(from, to - from);
        }
    } else {
        // Each region fills vehicles one after the other; an order heavier than a vehicle travels alone.
        for (int region = 0; region < regionStarts.size(); ++region) {
            const int from = regionStarts[region];
            const int to = region + 1 < regionStarts.size() ? regionStarts[region + 1] : int(sequence.size());
            double load = 0;
            for (int i = from; i < to; ++i) {
                const Order& o = sequence[i];
                const bool fresh = i == from;
                // Null on a region's first stop, so a route never spans two regions in this mode.
                // The pointer is used only before newRoute, because growing the list can move its
                // elements.
                const Route* current = fresh ? nullptr : &routes.last();
                // With capacity 1000 and weights 600, 300 and 200, the first two share a route at
                // 900; the third would make 1100 and opens a new one, with the load counted from 0
                // again.
                const bool full = current
                    && (current->stops.size() >= MaxStopsPerRoute
                        || (current->vehicle.capacity > 0 && load + o.weight > current->vehicle.capacity));
                if (fresh || full) {
                    newRoute();
                    load = 0;
                }
                routes.last().stops << o;
                load += o.weight;
            }
        }
    }
    for (Route& route : routes)
        measure(route, customers, options);
    return routes;
}

// Writes a header line, a drawing line and one line per stop for each route, with CRLF endings.
// Pieces are padded to fixed widths, so changing one width shifts the columns after it.
QByteArray returnFile(const QList<Route>& routes, const QMap<QString, Customer>& customers, const Options& options)
{
    Q_UNUSED(customers);
    QString text;
    const auto line = [&text](const QString& l) { text += l + QStringLiteral("\r\n"); };
    for (qsizetype r = 0; r < routes.size(); ++r) {
        const Route& route = routes[r];
        const QString plate = leftAligned(route.vehicle.plate, kPlateWidth);
        // The code comes from the position in the list, so the first route is R001.
        const QString routeCode = QStringLiteral("R%1").arg(r + 1, 3, 10, QLatin1Char('0'));
        line(QStringLiteral("HEADER ") + plate + QString(9, u' ') + rightAligned(QString::number(route.stops.size()), 2)
             + leftAligned(routeCode, 49) + rightAligned(number(route.km, 1), 8) + rightAligned(number(route.toll, 2), 7));
        line(QStringLiteral("POLY\u00B4") + route.drawing);
        for (qsizetype s = 0; s < route.stops.size(); ++s) {
            const Order& stop = route.stops[s];
            const QString position = rightAligned(QString::number(s + 1), 3);
            // The two layouts differ in more than their prefix: the customer code is right-aligned
            // in 15 columns here and left-aligned in 24 in the other.
            if (options.layout == Layout::Basico) {
                line(QStringLiteral("PEDIDO ") + plate + u' ' + position + rightAligned(stop.customer, 15) + QString(9, u' ')
                     + rightAligned(stop.number, 15));
            } else {
                line(leftAligned(routeCode, 9) + leftAligned(options.idRoute, 25) + plate + u' ' + position
                     + leftAligned(stop.customer, 24) + rightAligned(stop.number, 15) + u' '
                     + leftAligned(QStringLiteral("CLI") + stop.customer, 15));
            }
        }
    }
    return encode(text);
}

// Encoded polyline format: coordinates as whole steps of 0.00001 degree, each point stored as its
// difference from the one before, the first from 0/0. No points give an empty text.
QString encodePolyline(const QList<QPair<double, double>>& points)
{
    QString encoded;
    const auto put = [&encoded](qint64 value) {
        // Moves the sign into the lowest bit so that small negative steps stay short: 1 becomes 2
        // and is written "A", -1 becomes 1 and is written "@".
        qint64 v = value < 0 ? ~(value << 1) : (value << 1);
        while (v >= 0x20) {
            // Sends five bits at a time, lowest first, with 0x20 marking that more follow. A step
            // of 16 becomes 32 and is written "_@".
            encoded += QChar(char((0x20 | (v & 0x1f)) + 63));
            v >>= 5;
        }
        encoded += QChar(char(v + 63));
    };
    qint64 lastLat = 0;
    qint64 lastLon = 0;
    for (const auto& [lat, lon] : points) {
        const qint64 la = qint64(std::llround(lat * 1e5));
        const qint64 lo = qint64(std::llround(lon * 1e5));
        // Differences are taken between rounded values, so rounding errors do not add up along the
        // route.
        put(la - lastLat);
        put(lo - lastLon);
        lastLat = la;
        lastLon = lo;
    }
    return encoded;
}

} // namespace pathfind_planner
