/*
 * Cuts one line of a PathFind return file into typed values by fixed column positions. isHeader
 * and isDrawing tell the kinds of line apart; header, order and position then read the columns of
 * their layout. Numbers and plates pass through number, integer or plate, which trim the field and
 * throw an error naming the line and columns if it is not valid. Nothing is cached, so each call
 * reads the text again.
 */
#include "planners/pathfind/PathFindReturnLine.h"

#include "core/Error.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// Numbers in route files use '.' for decimals and never group thousands.
QLocale fileLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

// The file's numbers are digits with an optional '.' fraction: no sign, no exponent, nothing else
// (a NUL byte included) that a lenient parser would skip or stop at.
bool unsignedDecimal(const QString& text)
{
    // Accepts "12", "12.", "12.5" and ".5"; refuses an empty text, "-1", "1e3" and "1,5".
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return pattern.match(text).hasMatch();
}

bool digits(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+$"));
    return pattern.match(text).hasMatch();
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// A field as the message shows it: control characters as '?'.
QString shown(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

constexpr QChar kAcuteAccent = QChar(0x00B4);

} // namespace

bool PathFindReturnLine::isHeader() const
{
    // Seven columns are taken so that the word must end there: "HEADER" followed by a blank
    // matches, "HEADERS" does not.
    return m_text.left(7).trimmed() == QLatin1String("HEADER");
}

bool PathFindReturnLine::isDrawing() const
{
    return m_text.contains(QLatin1String("POLY"), Qt::CaseSensitive);
}

// Columns count from 1, so field(8, 8) covers columns 8 to 15. A line that ends earlier gives a
// shorter or empty text, not an error.
QString PathFindReturnLine::field(int firstColumn, int width) const
{
    return m_text.mid(firstColumn - 1, width).trimmed();
}

// Always throws, so callers need no return after it. For number(76, 8) the message names columns
// 76 to 83.
void PathFindReturnLine::notANumber(int firstColumn, int width) const
{
    throw norva::Error(QStringLiteral("'%1' não é um número válido (linha %2, colunas %3 a %4).")
                           .arg(shown(field(firstColumn, width)))
                           .arg(m_number)
                           .arg(firstColumn)
                           .arg(firstColumn + width - 1));
}

double PathFindReturnLine::number(int firstColumn, int width) const
{
    const QString text = field(firstColumn, width);
    bool ok = false;
    // When the pattern refuses the text, ok stays false and the error below is raised; a blank
    // field is therefore an error, not zero.
    const double value = unsignedDecimal(text) ? fileLocale().toDouble(text, &ok) : 0;
    if (!ok || !std::isfinite(value))
        notANumber(firstColumn, width);
    return value;
}

int PathFindReturnLine::integer(int firstColumn, int width) const
{
    const QString text = field(firstColumn, width);
    bool ok = false;
    // Digits too large for an int also leave ok false and are refused.
    const int value = digits(text) ? fileLocale().toInt(text, &ok) : 0;
    if (!ok)
        notANumber(firstColumn, width);
    return value;
}

QString PathFindReturnLine::plate(int firstColumn, int width) const
{
    const QString text = field(firstColumn, width);
    if (text.isEmpty() || hasControlCharacter(text))
        throw norva::Error(QStringLiteral("'%1' não é uma placa válida (linha %2, colunas %3 a %4).")
                               .arg(shown(text))
                               .arg(m_number)
                               .arg(firstColumn)
                               .arg(firstColumn + width - 1));
    return text;
}

PathFindReturnLine::Header PathFindReturnLine::header() const
{
    // Every field is required. The count has two columns, so a route can announce at most 99
    // deliveries.
    Header header;
    header.placa = plate(8, 8);
    header.quantidadeEntrega = integer(25, 2);
    header.km = number(76, 8);
    header.valorPedagio = number(84, 7);
    return header;
}

PathFindReturnLine::Order PathFindReturnLine::order(Layout layout) const
{
    Order order;
    // The basic layout has no route columns, so those members keep their defaults.
    if (layout == Layout::Basico) {
        order.pedido = number(44, 15);
        order.placa = plate(8, 8);
        return order;
    }
    order.pedido = number(71, 15);
    // The route code, route id and poi are plain text without validation and may come back empty.
    order.rotaCodigo = field(1, 9);
    order.rotaId = field(10, 25);
    order.placa = plate(35, 8);
    order.poi = field(87, 15);
    return order;
}

int PathFindReturnLine::position(Layout layout) const
{
    // The position takes columns 17 to 19 in the basic layout and 44 to 46 in 14.6. A field of
    // "000" is a valid integer but is refused below, because positions start at 1.
    const int first = layout == Layout::Basico ? 17 : 44;
    const int value = integer(first, 3);
    if (value < 1)
        throw norva::Error(QStringLiteral("A posição %1 não é uma posição na rota (linha %2, colunas %3 a %4).")
                               .arg(value)
                               .arg(m_number)
                               .arg(first)
                               .arg(first + 2));
    return value;
}

QString PathFindReturnLine::drawing() const
{
    // The drawing is what follows the first acute accent. A line without one is returned whole
    // except for its last character: "POLY 12;" gives "POLY 12".
    const qsizetype accent = m_text.indexOf(kAcuteAccent);
    if (accent >= 0)
        return m_text.mid(accent + 1);
    return m_text.left(m_text.size() - 1);
}
