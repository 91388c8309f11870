/*
 * Paints small button pictures in code and hands them back as QIcon values. Each public function
 * passes a lambda to drawn(), which prepares a 24 by 24 canvas, runs the lambda at once and wraps
 * the result, so coordinates are pixels on that canvas. The helpers for sheet, arrow, magnifier
 * and check box are shared between pictures. They set their own pen and brush and do not restore
 * them, so whatever is painted next has to choose its own. Later shapes cover earlier ones, which
 * makes the order of calls part of each drawing.
 */
#include "ui/U_IntegracaoPedidosRoteirizacao_Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <functional>

namespace routing_icons {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kPaper(250, 250, 245);

// Builds a new pixmap on each call, with no cache. QPixmap needs a running QGuiApplication, so the
// icon functions cannot be used to initialise static objects.
QIcon drawn(const std::function<void(QPainter&)>& paint)
{
    QPixmap picture(24, 24);
    // A new QPixmap has undefined contents, so without this fill the unpainted area could show
    // garbage instead of the button behind it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return QIcon(picture);
}

// Outlines a page whose top right corner is cut by 5 pixels, then rules it with grey lines. The
// fixed insets expect an area clearly wider than 6 and taller than 9.
void sheet(QPainter& p, const QRectF& area)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(kPaper);
    QPainterPath page;
    page.moveTo(area.topLeft());
    page.lineTo(area.right() - 5, area.top());
    page.lineTo(area.right(), area.top() + 5);
    page.lineTo(area.bottomRight());
    page.lineTo(area.bottomLeft());
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Lines start 7 below the top, under the cut corner, and stop more than 2 above the bottom. An
    // area from y 2 to 21 gets lines at 9, 12, 15 and 18; the printer's sheet from 2 to 11 gets
    // none, since 9 is not below 9.
    for (double y = area.top() + 7; y < area.bottom() - 2; y += 3)
        p.drawLine(QPointF(area.left() + 3, y), QPointF(area.right() - 3, y));
}

// Draws the shaft and then two barbs running back from the tip, found with a unit vector u along
// the shaft and its perpendicular n. From (11,15) to (22,15), u is (1,0) and n is (0,1), so the
// barbs end at (17.5,18.5) and (17.5,11.5).
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The lower bound of 1 prevents a division by zero when both points coincide; u is then zero
    // and the barbs shrink to the tip.
    const double length = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / length, d.y() / length);
    const QPointF n(-u.y(), u.x());
    p.drawLine(to, to - u * 4.5 + n * 3.5);
    p.drawLine(to, to - u * 4.5 - n * 3.5);
}

// A lens with its handle.
void magnifier(QPainter& p, const QRectF& lens, double lensPen, const QLineF& handle, double handlePen)
{
    p.setPen(QPen(kNavy, lensPen));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(lens);
    p.setPen(QPen(QColor(120, 70, 20), handlePen, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handle);
}

// Paints a white box, with a green tick if asked. The opaque fill lets a second box hide the
// corner of the one it overlaps.
void checkBox(QPainter& p, const QRectF& box, bool ticked)
{
    p.setPen(QPen(kNavy, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 2, 2);
    if (!ticked)
        return;
    p.setPen(QPen(QColor(0, 130, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick mixes fixed insets with proportions of the box. For a box at (2,2) of 12 by 12 it
    // runs from (5,8) down to (7.04,11) and up to (11.5,5).
    p.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, box.height() / 2),
                              box.topLeft() + QPointF(box.width() * 0.42, box.height() - 3),
                              box.topRight() + QPointF(-2.5, 3)}));
}

} // namespace

QIcon localizar()
{
    return drawn([](QPainter& p) { magnifier(p, QRectF(3, 3, 12, 12), 2.2, QLineF(14, 14, 21, 21), 3.5); });
}

QIcon gerar()
{
    return drawn([](QPainter& p) {
        sheet(p, QRectF(2, 2, 14, 19));
        arrow(p, QPointF(11, 15), QPointF(22, 15), QColor(0, 140, 0));
    });
}

QIcon processarRetorno()
{
    return drawn([](QPainter& p) {
        // The sheet goes first so that both arrows cross its left edge at x 8: the upper one
        // points into the page, the lower one out of it.
        sheet(p, QRectF(8, 2, 14, 19));
        arrow(p, QPointF(2, 8), QPointF(13, 8), QColor(0, 90, 200));
        arrow(p, QPointF(13, 16), QPointF(2, 16), QColor(200, 110, 0));
    });
}

QIcon selecionarTodos()
{
    return drawn([](QPainter& p) {
        checkBox(p, QRectF(2, 2, 12, 12), true);
        checkBox(p, QRectF(9, 9, 12, 12), true);
    });
}

QIcon desmarcarTodos()
{
    return drawn([](QPainter& p) {
        checkBox(p, QRectF(2, 2, 12, 12), false);
        checkBox(p, QRectF(9, 9, 12, 12), false);
    });
}

QIcon inverterSelecao()
{
    // One ticked and one empty box tell this picture apart from the two where both boxes are
    // alike.
    return drawn([](QPainter& p) {
        checkBox(p, QRectF(2, 2, 12, 12), true);
        checkBox(p, QRectF(9, 9, 12, 12), false);
    });
}

QIcon excel()
{
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(16, 124, 65));
        p.drawRoundedRect(QRectF(2, 3, 20, 18), 2, 2);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7.5), QPointF(16, 16.5));
        p.drawLine(QPointF(16, 7.5), QPointF(7, 16.5));
    });
}

QIcon imprimir()
{
    return drawn([](QPainter& p) {
        // Painted from back to front: the grey body starts at y 9 and covers the foot of this
        // sheet, which ends at 11, and the lower page then covers the body from y 15.
        sheet(p, QRectF(6, 2, 12, 9));
        p.setPen(QPen(QColor(70, 70, 70), 1.2));
        p.setBrush(QColor(180, 180, 185));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 15, 12, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 170, 0));
        p.drawEllipse(QRectF(17, 11, 2.5, 2.5));
    });
}

QIcon detalhes()
{
    return drawn([](QPainter& p) {
        sheet(p, QRectF(2, 2, 15, 19));
        magnifier(p, QRectF(10, 10, 8, 8), 1.8, QLineF(17, 17, 22, 22), 2.5);
    });
}

QIcon excluir()
{
    return drawn([](QPainter& p) {
        // The round caps reach 1.75 beyond the end points, so the strokes stay between 3.25 and
        // 20.75 and are not clipped.
        p.setPen(QPen(QColor(200, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
    });
}

QIcon arquivo()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(150, 110, 20), 1.2));
        p.setBrush(QColor(250, 210, 90));
        QPainterPath folder;
        folder.moveTo(2, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(22, 8);
        folder.lineTo(22, 20);
        folder.lineTo(2, 20);
        folder.closeSubpath();
        p.drawPath(folder);
        // Painted after the folder, so the page lies on top of it and rises 3 pixels above the
        // tab, which begins at y 6.
        sheet(p, QRectF(7, 3, 11, 13));
    });
}

} // namespace routing_icons
