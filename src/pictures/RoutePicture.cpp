/*
 * Loads a manifest's start and stops from the database and paints them as a map with a side list.
 * loadRoute() fills a Route, turning coordinate texts into points through parseCoordinates(), and
 * drawRoute() works from that Route alone. A stop without usable coordinates stays in the route:
 * it keeps its number, goes to the side list and is skipped on the map. drawRoute() gathers the
 * usable points first, so that projectionFor() can fit them into the frame, then places them all
 * through the same Projection, which keeps lines, markers and labels together.
 */
#include "pictures/RoutePicture.h"

#include "db/Query.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace route_picture {

namespace {

// "-23,55" reads as -23.55, but "1.234,5" becomes "1.234.5" and is refused.
std::optional<double> number(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString stopStatement()
{
    // loadRoute() reads these columns by position. CASE tests for the delivery place itself, not
    // its coordinates: a place without them doesn't borrow the customer's, and the stop goes to
    // the side list. Orders without ORDEM_CARREGAMENTO come last, and the order number settles
    // ties, so the numbering is repeatable.
    return QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO, C.RAZAO_SOCIAL, L.DESCRICAO LOCAL_ENTREGA,\n"
        "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LATITUDE ELSE L.LATITUDE END LATITUDE,\n"
        "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LONGITUDE ELSE L.LONGITUDE END LONGITUDE\n"
        "  FROM NORVA_VEN.PEDIDO P\n"
        "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
        "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
        " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        " ORDER BY P.ORDEM_CARREGAMENTO NULLS LAST, P.SEQUENCIAL_PEDIDO");
}

// Degrees to a flat plane: longitude shrunk by the cosine of the mean latitude, north up.
struct Projection {
    // At latitude -23.55 this is about 0.917: a degree of longitude is that much shorter than one
    // of latitude.
    double cosLat = 1;
    QRectF bounds; // projected
    QRectF area;   // on the picture
    double scale = 1;

    QPointF flat(const QPointF& p) const { return {p.x() * cosLat, -p.y()}; }
    QPointF place(const QPointF& p) const
    {
        // Centre goes onto centre and one scale serves both axes, so the route keeps its
        // proportions.
        const QPointF f = flat(p);
        const QPointF centre = bounds.center();
        return area.center() + QPointF((f.x() - centre.x()) * scale, (f.y() - centre.y()) * scale);
    }
};

Projection projectionFor(const QList<QPointF>& points, const QRectF& area)
{
    Projection projection;
    projection.area = area;
    double latitudes = 0;
    for (const QPointF& p : points)
        latitudes += p.y();
    // The floor of 0.05 takes over beyond about 87 degrees, where the cosine nears 0 and would
    // squeeze all longitudes together.
    projection.cosLat = points.isEmpty() ? 1 : std::max(0.05, std::cos(latitudes / points.size() * M_PI / 180.0));
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (const QPointF& p : points) {
        const QPointF f = projection.flat(p);
        // The first point sets all four edges; starting them from 0 would stretch the bounds to
        // the point 0, 0.
        left = first ? f.x() : std::min(left, f.x());
        right = first ? f.x() : std::max(right, f.x());
        top = first ? f.y() : std::min(top, f.y());
        bottom = first ? f.y() : std::max(bottom, f.y());
        first = false;
    }
    projection.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    // A single point, or points on one line, still get a scale: about 1 km per 10 pixels at least.
    const double width = std::max(projection.bounds.width(), 0.01);
    const double height = std::max(projection.bounds.height(), 0.01);
    // The tighter side decides, so both fit. For a lone point on the default 1000 by 700 picture
    // the area is 506 by 564, giving min(50600, 56400) = 50600 pixels per degree.
    projection.scale = std::min(area.width() / width, area.height() / height);
    return projection;
}

// Measures the label with the painter's current font, so that has to be set first. Leaves the pen
// white: text drawn after a marker needs its own pen.
void drawMarker(QPainter& painter, const QPointF& centre, const QString& label, const QColor& fill, bool square)
{
    const QFontMetrics metrics(painter.font());
    // A label 8 pixels wide would need 9 and gets 11; one of 20 gets 15.
    const double radius = std::max(11.0, metrics.horizontalAdvance(label) / 2.0 + 5);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(fill);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    if (square)
        painter.drawRect(box);
    else
        painter.drawEllipse(box);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
}

} // namespace

// The customer goes in last, because a "%1" inside a name would be filled by a later arg().
QStringList Route::semCoordenadas() const
{
    QStringList lines;
    for (const Stop& stop : paradas)
        if (!stop.coordenadas)
            lines << QStringLiteral("%1. pedido %2 - %3").arg(stop.numero).arg(stop.pedido).arg(stop.cliente);
    return lines;
}

Coordinates parseCoordinates(const QString& latitude, const QString& longitude)
{
    const std::optional<double> lat = number(latitude);
    const std::optional<double> lon = number(longitude);
    // A single 0 passes, as on the equator, and so do the limits 90 and 180 themselves.
    if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180 || (*lat == 0 && *lon == 0))
        return std::nullopt;
    // Latitude is the first argument but the y of the point.
    return QPointF(*lon, *lat);
}

Route loadRoute(db::Session& session, qint64 romaneio)
{
    Route route;
    route.romaneio = romaneio;
    // The left joins keep the manifest's row when its vehicle or company is not found.
    db::Query head(session, QStringLiteral(
        "SELECT RO.PLACA_VEICULO, E.NUMERO_PLACA, COALESCE(EM.NOME_FANTASIA, EM.RAZAO_SOCIAL) EMPRESA,\n"
        "       EM.LATITUDE, EM.LONGITUDE\n"
        "  FROM NORVA_VEN.ROMANEIO RO\n"
        "  LEFT JOIN NORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = RO.CODIGO_VEICULO\n"
        "  LEFT JOIN NORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = RO.CODIGO_EMPRESA\n"
        " WHERE RO.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    head.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio);
    head.open();
    // Without a row the plate, company and start stay empty, and the stops are still read.
    if (!head.isEmpty()) {
        const QString placa = head.value(0, 0).toString().trimmed();
        route.placa = placa.isEmpty() ? head.value(0, 1).toString().trimmed() : placa;
        route.empresa = head.value(0, 2).toString();
        route.inicio = parseCoordinates(head.value(0, 3).toString(), head.value(0, 4).toString());
    }
    db::Query stops(session, stopStatement());
    stops.bind(QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio);
    stops.open();
    for (int row = 0; row < stops.rowCount(); ++row) {
        Stop stop;
        // Counts rows without coordinates too, so the numbers on the map may skip.
        stop.numero = row + 1;
        stop.pedido = stops.value(row, 0).toInt();
        stop.cliente = stops.value(row, 1).toString();
        const QString local = stops.value(row, 2).toString();
        if (!local.isEmpty())
            stop.cliente += QStringLiteral(" - ") + local;
        stop.coordenadas = parseCoordinates(stops.value(row, 3).toString(), stops.value(row, 4).toString());
        route.paradas.append(stop);
    }
    return route;
}

QList<qint64> manifestsOfReturn(db::Session& session, qint64 idRetorno)
{
    // DISTINCT, since several orders of a return may share a manifest. The inner joins leave out
    // orders that have none.
    db::Query query(session, QStringLiteral("SELECT DISTINCT P.SEQUENCIAL_ROMANEIO\n"
                                            "  FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R\n"
                                            "  JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
                                            "  JOIN NORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                                            " WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR\n"
                                            " ORDER BY P.SEQUENCIAL_ROMANEIO"));
    query.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), idRetorno);
    query.open();
    QList<qint64> manifests;
    for (int row = 0; row < query.rowCount(); ++row)
        manifests.append(query.value(row, 0).toInt());
    return manifests;
}

QImage drawRoute(const Route& route, QSize size)
{
    // The fixed margins need this minimum: at 400 by 300 the area for the points is still 73 by
    // 164 pixels, while a much narrower picture would make its width, and so the scale, negative.
    size = size.expandedTo(QSize(400, 300));
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);

    // Title.
    QFont titleFont = font;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    QString title = QStringLiteral("Romaneio %1").arg(route.romaneio);
    if (!route.placa.isEmpty())
        title += QStringLiteral(" - placa %1").arg(route.placa);
    title += QStringLiteral(" - %1 parada(s)").arg(route.paradas.size());
    painter.drawText(QRectF(16, 8, size.width() - 32, 30), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(font);

    // Side panel with the stops that cannot be placed.
    const int sideWidth = std::min(300, size.width() / 3);
    // The map takes the width this panel leaves: at 1000 by 700 the panel starts at x = 692 and
    // the map frame is 676 wide.
    const QRectF side(size.width() - sideWidth - 8, 48, sideWidth, size.height() - 56);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.setBrush(QColor(246, 246, 246));
    painter.drawRect(side);
    painter.setPen(Qt::black);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(side.adjusted(8, 6, -8, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Paradas sem coordenadas"));
    painter.setFont(font);
    QStringList missing = route.semCoordenadas();
    if (!route.inicio)
        missing.prepend(QStringLiteral("Início: a empresa não tem coordenadas"));
    if (missing.isEmpty())
        missing << QStringLiteral("(nenhuma)");
    const QFontMetrics metrics(font);
    double y = side.top() + 30;
    for (const QString& line : missing) {
        // The first line that would pass the bottom edge gives way to "..." and ends the list.
        if (y + metrics.height() > side.bottom() - 4) {
            painter.drawText(QPointF(side.left() + 8, y + metrics.ascent()), QStringLiteral("..."));
            break;
        }
        // drawText() at a point places the baseline there, hence the ascent added to the line's
        // top.
        painter.drawText(QPointF(side.left() + 8, y + metrics.ascent()),
                         metrics.elidedText(line, Qt::ElideRight, int(side.width() - 16)));
        y += metrics.height() + 2;
    }

    // The map.
    const QRectF frame(8, 48, side.left() - 16, size.height() - 56);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.setBrush(QColor(236, 243, 250));
    painter.drawRect(frame);
    QList<QPointF> points;
    if (route.inicio)
        points << *route.inicio;
    for (const Stop& stop : route.paradas)
        if (stop.coordenadas)
            points << *stop.coordenadas;
    // With no point there is nothing to scale by, so the picture ends here with a notice and no
    // legend.
    if (points.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("Nenhuma parada com coordenadas."));
        painter.end();
        return image;
    }
    // The right margin is wider because the labels are drawn to the right of their markers.
    const Projection projection = projectionFor(points, frame.adjusted(40, 40, -130, -40));

    // The legs, in delivery order, from the start.
    QPainterPath path;
    bool started = false;
    // Moves to the first placed point, be it the start or a stop, and draws lines from then on.
    // With stop 2 unplaced, one line joins 1 and 3.
    const auto through = [&](const QPointF& point) {
        if (started)
            path.lineTo(point);
        else
            path.moveTo(point);
        started = true;
    };
    if (route.inicio)
        through(projection.place(*route.inicio));
    for (const Stop& stop : route.paradas)
        if (stop.coordenadas)
            through(projection.place(*stop.coordenadas));
    // The frame's brush is still set and would fill the shape the path encloses.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(30, 90, 200), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);

    // Markers come after the path, so they cover the ends of the legs.
    if (route.inicio) {
        drawMarker(painter, projection.place(*route.inicio), QStringLiteral("E"), QColor(20, 140, 60), true);
        painter.setPen(Qt::black);
        painter.drawText(projection.place(*route.inicio) + QPointF(16, -16),
                         route.empresa.isEmpty() ? QStringLiteral("Início") : route.empresa);
    }
    for (const Stop& stop : route.paradas) {
        if (!stop.coordenadas)
            continue;
        const QPointF at = projection.place(*stop.coordenadas);
        drawMarker(painter, at, QString::number(stop.numero), QColor(200, 50, 40), false);
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(at + QPointF(15, 4), QStringLiteral("pedido %1").arg(stop.pedido));
    }
    // Legend.
    painter.setPen(Qt::black);
    painter.drawText(QRectF(frame.left() + 8, frame.bottom() - 24, frame.width() - 16, 20),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("E = início na empresa; números = ordem de entrega"));
    // Painting ends before the image is handed to the caller.
    painter.end();
    return image;
}

} // namespace route_picture
