/*
 * Turns the JSON answers of the two route queries into plain records and works out the time
 * windows to ask for. Both readers go through dataList and throw norva::Error at the first
 * malformed element, so a caller gets the whole list or nothing. The small helpers accept numbers
 * sent either as JSON numbers or as text. Nothing here touches the database or the session, so the
 * results depend on the arguments alone.
 */
#include "monitoring/ravex/RavexRoutes.h"

#include "core/Error.h"
#include "monitoring/IntegrationIds.h"

#include <cmath>

// The pure half of the route return: the replies read, the moments and windows of the route query.
namespace monitoring::ravex {

namespace {

using Json = nlohmann::ordered_json;

// Returns a reference into the reply, which must outlive its use. An empty list passes and simply
// yields no records; a missing list or one of another type throws.
const Json& dataList(const Json& reply, const char* what)
{
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array())
        throw norva::Error(QStringLiteral("A resposta de %1 não traz a lista \"data\".").arg(QLatin1String(what)));
    return *data;
}

// A scalar as text: strings as they are, numbers as JSON writes them; none for anything else.
std::optional<QString> scalarText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return std::nullopt;
}

std::optional<double> numberOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

// The first member of that name, any case, at any depth of the value, in document order.
const Json* findMember(const Json& value, const QString& name, int depth = 0)
{
    // Bounds the recursion, so a deeply nested reply cannot exhaust the stack.
    if (depth > 64)
        return nullptr;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (QString::fromStdString(key).compare(name, Qt::CaseInsensitive) == 0)
                return &member;
            // A member's own content is searched before its next sibling, so a match nested in an
            // earlier member wins over a direct one further on.
            if (const Json* found = findMember(member, name, depth + 1))
                return found;
        }
    } else if (value.is_array()) {
        for (const Json& element : value)
            if (const Json* found = findMember(element, name, depth + 1))
                return found;
    }
    return nullptr;
}

// 3, 3.0 and "3" give 3, while 3.5 gives none. The 2e9 limit keeps the cast within a 32-bit int;
// negative values pass.
std::optional<int> wholeNumber(const Json& value)
{
    const std::optional<double> number = numberOf(value);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 2e9)
        return std::nullopt;
    return int(*number);
}

// The order as the route item reads it, with what the three checks need.

} // namespace

QList<RouteFromReply> rotasDaResposta(const nlohmann::ordered_json& reply)
{
    QList<RouteFromReply> routes;
    for (const Json& element : dataList(reply, "obterRotas")) {
        if (!element.is_object())
            throw norva::Error(QStringLiteral("Rota sem os seus dados na resposta de obterRotas."));
        RouteFromReply route;
        // The route's own id: a vehicle's id may come first in the object.
        const auto id = element.find("id");
        const std::optional<QString> idText = id == element.end() ? std::nullopt : integrationIdText(*id);
        if (!idText)
            throw norva::Error(QStringLiteral("Rota sem \"id\" válido na resposta de obterRotas."));
        route.id = *idText;
        const auto vehicle = element.find("veiculo");
        if (vehicle == element.end() || !vehicle->is_object())
            throw norva::Error(QStringLiteral("Rota %1 sem \"veiculo\" na resposta de obterRotas.").arg(route.id));
        // A vehicle without a plate is not an error here: the route keeps an empty plate, and the
        // vehicle search decides.
        if (const Json* placa = findMember(*vehicle, QStringLiteral("Placa")))
            route.placa = scalarText(*placa).value_or(QString());
        const auto distance = element.find("distanciaAjustadaemMetros");
        if (distance != element.end() && !distance->is_null()) {
            const std::optional<double> metres = numberOf(*distance);
            if (!metres)
                throw norva::Error(QStringLiteral("Rota %1 com distância inválida.").arg(route.id));
            // Rounded to whole metres first, then turned into kilometres: 12345.6 becomes 12346
            // and then 12.346. An absent or null distance leaves the field's default.
            route.kmFinal = std::round(*metres) / 1000.0;
        }
        routes.append(route);
    }
    return routes;
}

QList<RouteItemFromReply> itensDaResposta(const nlohmann::ordered_json& reply)
{
    QList<RouteItemFromReply> items;
    for (const Json& element : dataList(reply, "obterItensRota")) {
        const auto pedido = element.is_object() ? element.find("pedido") : element.end();
        if (!element.is_object() || pedido == element.end() || !pedido->is_object())
            throw norva::Error(QStringLiteral("Ítem de rota sem \"pedido\"."));
        const auto numero = pedido->find("numero");
        const std::optional<double> number = numero == pedido->end() ? std::nullopt : numberOf(*numero);
        // Up to 9e15 a double holds every whole number exactly (the limit is 2^53, about
        // 9.007e15), so the cast to qint64 below loses nothing.
        if (!number || *number <= 0 || *number != std::floor(*number) || *number > 9e15)
            throw norva::Error(QStringLiteral("Ítem de rota sem número de pedido válido."));
        const auto ordem = pedido->find("ordemCarregamento");
        if (ordem == pedido->end())
            throw norva::Error(QStringLiteral("Ítem de rota sem \"ordemCarregamento\"."));
        RouteItemFromReply item;
        item.numero = qint64(*number);
        // The member must be present but may be null. Null leaves the order empty, which the
        // import fills from the preceding item.
        if (!ordem->is_null()) {
            item.ordemCarregamento = wholeNumber(*ordem);
            if (!item.ordemCarregamento)
                throw norva::Error(QStringLiteral("Ítem de rota com ordem de carregamento inválida."));
        }
        items.append(item);
    }
    return items;
}

QString momentoRavex(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Consecutive windows of one day, each starting where the one before ended. A pointer two and a
// half days old gives three windows, the last ending half a day past now. A pointer at or after
// now still gives one, because the loop tests only after appending.
QList<std::pair<QDateTime, QDateTime>> janelasDeConsulta(const QDateTime& ponteiro, const QDateTime& agora)
{
    // A first run asks from the start of yesterday, so its last window reaches past now.
    QDateTime start = ponteiro.isValid() ? ponteiro : QDateTime(agora.date().addDays(-1), QTime(0, 0), agora.timeSpec());
    QList<std::pair<QDateTime, QDateTime>> windows;
    do {
        windows.append({start, start.addDays(1)});
        start = start.addDays(1);
    } while (start < agora);
    return windows;
}

} // namespace monitoring::ravex
