/*
 * Splits orders into routes in a single pass over a sorted list and writes them out as JSON. A new
 * route opens when the day or city changes, or when the next order would overload the current
 * vehicle. Stops keep the sorted order, and routesJson() numbers them by position, so the sort
 * decides the visiting sequence.
 */
#include "VisilogPlanner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace visilog_service {

namespace {

// Case and stray spaces do not split a city: " Campinas " and "CAMPINAS" give the same key.
QString cityKey(const QString& city) { return city.simplified().toUpper(); }

bool capacityFirst(const Vehicle& a, const Vehicle& b)
{
    const bool aKnown = a.capacity > 0;
    const bool bKnown = b.capacity > 0;
    if (aKnown != bKnown)
        return aKnown;
    return a.capacity > b.capacity;
}

} // namespace

QList<Route> plan(QList<PlannedOrder> orders, QList<Vehicle> vehicles)
{
    if (orders.isEmpty())
        return {};
    if (vehicles.isEmpty())
        throw std::runtime_error("no active vehicle to plan the routes");
    // Being stable, the sort leaves vehicles of equal capacity in the order the caller gave them.
    std::stable_sort(vehicles.begin(), vehicles.end(), capacityFirst);
    // Day, then city, then the customer's stops together.
    std::sort(orders.begin(), orders.end(), [](const PlannedOrder& a, const PlannedOrder& b) {
        return std::make_tuple(a.day, cityKey(a.city), a.customer, a.number)
             < std::make_tuple(b.day, cityKey(b.city), b.customer, b.number);
    });

    QList<Route> routes;
    qsizetype vehicleOfDay = 0;
    double load = 0;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const PlannedOrder& order = orders[i];
        const bool newDay = i == 0 || orders[i - 1].day != order.day;
        const bool newCity = newDay || cityKey(orders[i - 1].city) != cityKey(order.city);
        if (newDay)
            vehicleOfDay = 0;
        const Route* current = routes.isEmpty() ? nullptr : &routes.last();
        // With capacity 1000 and load 700, an order of 300 still fits at exactly 1000, while 400
        // opens a new route. An order heavier than the whole vehicle is still placed, alone or as
        // the first stop of its route.
        const bool full = current && current->vehicle.capacity > 0 && load + order.weight > current->vehicle.capacity;
        if (newCity || full) {
            Route route;
            route.code = int(routes.size()) + 1;
            // With two vehicles, the day's third route has index 2 and 2 % 2 = 0, so it returns to
            // the largest one.
            route.vehicle = vehicles[vehicleOfDay++ % vehicles.size()];
            route.day = order.day;
            routes << route;
            load = 0;
        }
        routes.last().stops << order;
        load += order.weight;
    }
    return routes;
}

std::string routesJson(const QList<Route>& routes, bool orderKeysAsText)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Route& route : routes) {
        nlohmann::ordered_json stops = nlohmann::ordered_json::array();
        for (qsizetype s = 0; s < route.stops.size(); ++s) {
            const PlannedOrder& order = route.stops[s];
            nlohmann::ordered_json stop;
            if (orderKeysAsText)
                stop["PED_DOC"] = std::to_string(order.number);
            else
                stop["PED_DOC"] = order.number;
            stop["PED_ROTA_SEQ"] = s + 1;
            stop["PED_ROTA"] = route.code;
            stop["PED_CLIENTE"] = order.customer.toStdString();
            stops.push_back(std::move(stop));
        }
        nlohmann::ordered_json item;
        item["ROT_CODROTA"] = route.code;
        item["ROT_PLACA"] = route.vehicle.plate.toStdString();
        item["ROT_DATA"] = route.day.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
        item["ROT_LISTPED"] = std::move(stops);
        list.push_back(std::move(item));
    }
    // Invalid UTF-8 is replaced with a substitute character; the default handler would throw.
    return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace visilog_service
