#pragma once

#include "PathFindPlanner.h"
#include "VisilogWorkbooks.h"

#include <QList>

#include <string>

// The routes the substitute Visilog service hands out: orders grouped per day and city and loaded
// onto the active vehicles by weight.
namespace visilog_service {

using Vehicle = pathfind_planner::Vehicle;

struct Route {
    int code = 0; // 1.. in the order of day, city and vehicle
    Vehicle vehicle;
    QDate day;
    QList<PlannedOrder> stops; // in visiting order
};

// Vehicles of largest capacity first (0, unknown, last and without limit). Each vehicle takes orders
// until the next would pass its capacity, and always at least one. A vehicle makes one route a day
// while the day's vehicles last; then they start a second round. std::runtime_error when there are
// orders but no vehicle.
QList<Route> plan(QList<PlannedOrder> orders, QList<Vehicle> vehicles);

// The reply's JSON list; order keys as JSON numbers, or as numeric strings when asked.
std::string routesJson(const QList<Route>& routes, bool orderKeysAsText);

} // namespace visilog_service
