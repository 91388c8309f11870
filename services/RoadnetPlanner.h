#pragma once

#include "PathFindPlanner.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Stand-in for the Roadnet route planner: reads the order and item files of a dispatch, fills the
// company's vehicles up to their capacity, orders the stops and writes the return file the module
// imports: a heading, then one "plate;km;position;date;order;route;minutes;cost;" line per stop.
namespace roadnet_planner {

struct Order {
    QString number;
    QString customer;
    double weight = 0;
};

struct Route {
    int number = 0;
    pathfind_planner::Vehicle vehicle;
    QList<Order> stops;
    double km = 0;
};

// Order lines "order;customer;representative;name;weight;value;units"; item lines are not needed to
// plan. A line with fewer fields is refused with its number.
QList<Order> readOrders(const QByteArray& pedidoFile);

// Orders by customer code, then number; each vehicle, largest first, takes orders while its capacity
// holds (a vehicle of unknown capacity takes up to 30 stops); vehicles are reused round after round.
QList<Route> plan(const QList<Order>& orders, const QList<pathfind_planner::Vehicle>& vehicles);

QByteArray returnFile(const QList<Route>& routes, const QDate& day);

} // namespace roadnet_planner
