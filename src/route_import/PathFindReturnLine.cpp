/*
 * Reads one line of a route file by fixed column positions. The line is first told apart as
 * header, drawing or order, and the matching reader then cuts its fields and converts them. A
 * number that cannot be read stops with an error giving the line and columns.
 */
#include "route_import/PathFindReturnLine.h"

#include "core/Error.h"

#include <QLocale>
#include <cmath>

namespace {

// Numbers in route files use '.' for decimals and never group thousands.
QLocale fileLocale()
{
    QLocale locale = QLocale::c();
    // With grouping rejected, "1,234" is an error and not 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

constexpr QChar kAcuteAccent = QChar(0x00B4);

} // namespace

bool PathFindReturnLine::isHeader() const
{
    // Seven columns are compared after trimming, so "HEADER" must be followed by a blank or the
    // line's end.
    return m_text.left(7).trimmed() == QLatin1String("HEADER");
}

bool PathFindReturnLine::isDrawing() const
{
    return m_text.contains(QLatin1String("POLY"), Qt::CaseSensitive);
}

QString PathFindReturnLine::field(int firstColumn, int width) const
{
    // Columns count from 1 as in a layout table: field(8, 8) covers columns 8 to 15. A line too
    // short gives a shorter or empty text, which the number readers refuse.
    return m_text.mid(firstColumn - 1, width).trimmed();
}

void PathFindReturnLine::notANumber(int firstColumn, int width) const
{
    throw norva::Error(QStringLiteral("'%1' não é um número válido (linha %2, colunas %3 a %4).")
                           .arg(field(firstColumn, width))
                           .arg(m_number)
                           .arg(firstColumn)
                           .arg(firstColumn + width - 1));
}

double PathFindReturnLine::number(int firstColumn, int width) const
{
    bool ok = false;
    const double value = fileLocale().toDouble(field(firstColumn, width), &ok);
    // "nan" and "inf" parse as floats but are no quantity a file can carry.
    if (!ok || !std::isfinite(value))
        notANumber(firstColumn, width);
    return value;
}

int PathFindReturnLine::integer(int firstColumn, int width) const
{
    bool ok = false;
    const int value = fileLocale().toInt(field(firstColumn, width), &ok);
    if (!ok)
        notANumber(firstColumn, width);
    return value;
}

PathFindReturnLine::Header PathFindReturnLine::header() const
{
    Header header;
    header.placa = field(8, 8);
    header.quantidadeEntrega = integer(25, 2);
    header.km = number(76, 8);
    header.valorPedagio = number(84, 7);
    return header;
}

PathFindReturnLine::Order PathFindReturnLine::order(Layout layout) const
{
    Order order;
    // The two layouts place the same data differently: the order number starts at column 44 here
    // and at 71 below.
    if (layout == Layout::Basico) {
        order.placa = field(8, 8);
        order.pedido = number(44, 15);
        return order;
    }
    order.rotaCodigo = field(1, 9);
    order.rotaId = field(10, 25);
    order.placa = field(35, 8);
    order.pedido = number(71, 15);
    order.poi = field(87, 15);
    return order;
}

int PathFindReturnLine::position(Layout layout) const
{
    return layout == Layout::Basico ? integer(17, 3) : integer(44, 3);
}

QString PathFindReturnLine::drawing() const
{
    // The drawing starts after the first accent; without one, the whole line except its last
    // character is taken.
    const qsizetype accent = m_text.indexOf(kAcuteAccent);
    if (accent >= 0)
        return m_text.mid(accent + 1);
    return m_text.left(m_text.size() - 1);
}
