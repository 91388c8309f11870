#include "planners/roadnet/RoadnetReturnLine.h"

#include "core/Error.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// The file's numbers: digits with an optional '.' fraction, nothing else.
bool unsignedDecimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return pattern.match(text).hasMatch();
}

// A field as a message shows it: control characters as '?'.
QString shown(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

// Year-month-day with "-" between the parts; month and day may have one digit or two ("2026-1-5").
QDate dateOf(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

} // namespace

RoadnetReturnLine::RoadnetReturnLine(const QString& text, int lineNumber) : m_number(lineNumber)
{
    // Only fields ended by ";" count: the text after the last one is no field.
    QStringList parts = text.split(u';');
    parts.removeLast();
    if (parts.size() < FieldCount)
        refuse(QStringLiteral("a linha tem %1 campo(s) terminado(s) por \";\", são necessários %2")
                   .arg(parts.size())
                   .arg(FieldCount));
    for (int field = 0; field < FieldCount; ++field)
        m_fields.append(parts.at(field).trimmed());

    placa = m_fields.at(0);
    km = number(2);
    const double position = number(3);
    if (position < 1 || position != std::floor(position) || position > 999999)
        refuse(QStringLiteral("'%1' não é uma posição na rota (campo 3)").arg(shown(m_fields.at(2))));
    posicao = int(position);
    data = dateOf(m_fields.at(3));
    if (!data.isValid())
        refuse(QStringLiteral("'%1' não é uma data válida (campo 4)").arg(shown(m_fields.at(3))));
    pedido = number(5);
    rota = number(6);
    number(7);
    number(8);
}

double RoadnetReturnLine::number(int field) const
{
    const QString& text = m_fields.at(field - 1);
    bool ok = false;
    const double value = unsignedDecimal(text) ? QLocale::c().toDouble(text, &ok) : 0;
    if (!ok || !std::isfinite(value))
        refuse(QStringLiteral("'%1' não é um número válido (campo %2)").arg(shown(text)).arg(field));
    return value;
}

void RoadnetReturnLine::refuse(const QString& reason) const
{
    throw norva::Error(QStringLiteral("Linha %1: %2.").arg(m_number).arg(reason));
}
