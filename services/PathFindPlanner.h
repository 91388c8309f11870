#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Stand-in for the PathFind route planner: reads the customer and order files of a dispatch, groups
// the orders into routes by region and vehicle capacity, orders the stops and writes the return
// file the module imports, in the basic layout or in layout 14.6.
namespace pathfind_planner {

struct Customer {
    QString code;
    QString name;
    QString city;
    QString state;
    QString postalCode;
    bool hasPosition = false;
    double latitude = 0;
    double longitude = 0;
};

struct Order {
    QString number;   // order key as the file gives it, digits only
    QString customer;
    double weight = 0; // sum of the items' gross weights
};

struct Vehicle {
    qint64 code = 0;
    QString plate;
    double capacity = 0; // CAPACIDADE_CARGA; 0 means unknown (no limit)
};

struct Route {
    Vehicle vehicle;
    QList<Order> stops;
    double km = 0;
    double toll = 0;
    QString drawing; // encoded polyline of the stops with a position
};

enum class Layout { Basico, Layout14_6 };

struct Options {
    Layout layout = Layout::Basico;
    int routes = 0;          // when above 0: exactly this many routes (more only past 99 stops each)
    double tollPerKm = 0.10;
    QString idRoute;         // layout 14.6: the identifier every order line carries
};

// Longest route a header can describe: the number of deliveries has two digits.
constexpr int MaxStopsPerRoute = 99;

QMap<QString, Customer> readCustomers(const QByteArray& remessaCliente);
QList<Order> readOrders(const QByteArray& remessaPedido);
// Active vehicles with a plate that fits the return file, largest capacity first.
QList<Vehicle> readVehicles(const QString& conninfo);

QList<Route> plan(const QMap<QString, Customer>& customers, const QList<Order>& orders, const QList<Vehicle>& vehicles,
                  const Options& options);

QByteArray returnFile(const QList<Route>& routes, const QMap<QString, Customer>& customers, const Options& options);

// Google's encoded polyline of the points (latitude, longitude), five decimals.
QString encodePolyline(const QList<QPair<double, double>>& points);

} // namespace pathfind_planner
