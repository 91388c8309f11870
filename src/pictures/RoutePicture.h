#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Session;
}

// The route picture of a load manifest: its delivery stops placed by the coordinates of the delivery
// place the order names (else of the customer it is delivered to), numbered in delivery order
// (ascending ORDEM_CARREGAMENTO, as the routed details list them) and joined in that order, starting
// at the company. Drawn with QPainter into an image, so it needs no screen (QT_QPA_PLATFORM=offscreen
// does) and can be saved as PNG.
namespace route_picture {

// A point as x = longitude, y = latitude (degrees).
using Coordinates = std::optional<QPointF>;

struct Stop {
    int numero = 0;       // 1.. in delivery order
    qint64 pedido = 0;
    QString cliente;      // customer name, with the delivery place after " - " when the order names one
    Coordinates coordenadas;
};

struct Route {
    qint64 romaneio = 0;
    QString placa;
    QString empresa;      // company name
    Coordinates inicio;   // the company's coordinates
    QList<Stop> paradas;

    // The stops that cannot be placed, as "N. pedido P - cliente".
    QStringList semCoordenadas() const;
};

// Coordinates typed by users: '.' or ',' as decimal point, blanks around; none when either is missing,
// not a number, out of range, or both are 0.
Coordinates parseCoordinates(const QString& latitude, const QString& longitude);

// The route of the manifest (no stops when it has no orders).
Route loadRoute(db::Session& session, qint64 romaneio);
// The manifests holding the orders of an imported return, by number (those the routed details list).
QList<qint64> manifestsOfReturn(db::Session& session, qint64 idRetorno);

// The picture: title, the map with start and numbered stops joined in order, and beside it the list
// of the stops without coordinates.
QImage drawRoute(const Route& route, QSize size = QSize(1000, 700));

} // namespace route_picture
