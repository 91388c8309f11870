#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace db {
class Session;
}

namespace monitoring {

class MonitoringSession;

// The route return of Ravex: the routes planned since the route query's pointer become return headers
// and load manifests carrying the Ravex route id, and their orders are linked to them in loading order.
namespace ravex {

// A route of the "obterRotas" reply as the return reads it.
struct RouteFromReply {
    QString id;         // the route's own "id"
    QString placa;      // "Placa" anywhere in its "veiculo", any case
    double kmFinal = 0; // "distanciaAjustadaemMetros" in kilometres
};

// An item of the "obterItensRota" reply.
struct RouteItemFromReply {
    qint64 numero = 0;                     // the order, SEQUENCIAL_PEDIDO
    std::optional<int> ordemCarregamento;  // null in the reply: none
};

// The routes of a reply; raises norva::Error naming what is wrong when "data" is no list or a route
// lacks its vehicle or its id.
QList<RouteFromReply> rotasDaResposta(const nlohmann::ordered_json& reply);
// The items of a reply; raises norva::Error when "data" is no list or an item lacks its order.
QList<RouteItemFromReply> itensDaResposta(const nlohmann::ordered_json& reply);

// "yyyy-MM-ddTHH:mm:ss.zzzZ" from the local time as it stands (no conversion to UTC).
QString momentoRavex(const QDateTime& moment);

// The query windows from the pointer up to now, one day each, the first starting at the pointer; at
// least one. Without a pointer they start at the beginning of yesterday.
QList<std::pair<QDateTime, QDateTime>> janelasDeConsulta(const QDateTime& ponteiro, const QDateTime& agora);

// "Processa Retorno" after validation and authentication: every route of every window, then the
// closing call-log row that moves the pointer. Raises norva::Abort on failure, after its red line.
// False when an order was refused: at a route that kept other orders the return stops there and the
// pointer stays; a route none of whose orders was taken leaves nothing and the return goes on.
bool OperacaoRoteirizadorRetorno(MonitoringSession& monitoring, qint64 company);

// "Cancela Rota" after validation and authentication: the route, then its orders, at Ravex.
bool OperacaoRoteirizadorCancelaRotas(MonitoringSession& monitoring, qint64 idRetornoRoteirizador);

} // namespace ravex
} // namespace monitoring
