/*
 * Turns values between Qt's variants, plain C++ types and the bytes sent to the server.
 * fromVariant chooses which alternative of m_data holds a value, and the conversions then switch
 * on kind(). That is the index of the alternative, so Kind and the variant's type list must keep
 * the same order. Conversions do not throw: a kind without a meaningful result gives zero, an
 * empty text or an invalid date.
 */
#include "db/Value.h"

#include <QLocale>
#include <cmath>

namespace db {

namespace {
// Written by toString and read by toDateTime, so it must suit both; fractions of a second are
// dropped.
const char* const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
}

Value Value::fromVariant(const QVariant& variant)
{
    // A null that still carries a type also ends as Kind::Null.
    if (!variant.isValid() || variant.isNull())
        return {};
    switch (variant.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return Value(variant.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(variant.toDouble());
    case QMetaType::QDateTime:
        return Value(variant.toDateTime());
    case QMetaType::QDate:
        return Value(variant.toDate());
    case QMetaType::QByteArray:
        return Value(variant.toByteArray());
    // Types not listed above are kept as text.
    default:
        return Value(variant.toString());
    }
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Number: return std::get<double>(m_data);
    case Kind::Integer: return double(std::get<qint64>(m_data));
    case Kind::Text: return std::get<QString>(m_data).trimmed().toDouble();
    default: return 0.0;
    }
}

qint64 Value::toInt() const
{
    switch (kind()) {
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
    case Kind::Number: return qint64(std::llround(std::get<double>(m_data)));
    case Kind::Integer: return std::get<qint64>(m_data);
    case Kind::Text: {
        const QString text = std::get<QString>(m_data).trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        // Whole numbers are parsed directly, so long codes keep digits a double would lose. "12.6"
        // fails that parse and rounds to 13; text that is no number gives 0.
        return ok ? whole : qint64(std::llround(text.toDouble()));
    }
    default: return 0;
    }
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Number: return QString::number(std::get<double>(m_data), 'g', QLocale::FloatingPointShortest);
    case Kind::Integer: return QString::number(std::get<qint64>(m_data));
    case Kind::Text: return std::get<QString>(m_data);
    case Kind::DateTime: return std::get<QDateTime>(m_data).toString(kDateTimeFormat);
    case Kind::Binary: return QString::fromUtf8(std::get<QByteArray>(m_data));
    default: return {};
    }
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::DateTime: return std::get<QDateTime>(m_data);
    case Kind::Text: return QDateTime::fromString(std::get<QString>(m_data), kDateTimeFormat);
    default: return {};
    }
}

QByteArray Value::toByteArray() const
{
    if (kind() == Kind::Binary)
        return std::get<QByteArray>(m_data);
    return toString().toUtf8();
}

QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Number: return std::get<double>(m_data);
    case Kind::Integer: return std::get<qint64>(m_data);
    case Kind::Text: return std::get<QString>(m_data);
    case Kind::DateTime: return std::get<QDateTime>(m_data);
    case Kind::Binary: return std::get<QByteArray>(m_data);
    default: return {};
    }
}

QByteArray Value::toParameterText() const
{
    if (kind() == Kind::Binary)
        return std::get<QByteArray>(m_data);
    // Codes held as doubles are whole numbers; their shortest text ("1e+06") is no bigint.
    if (kind() == Kind::Number) {
        const double number = std::get<double>(m_data);
        // Below 2^53 the cast is exact and cannot overflow: 1000000.0 is sent as "1000000", while
        // 2.5, NaN and infinities go on to toString.
        if (std::abs(number) < 9007199254740992.0 && number == std::trunc(number))
            return QByteArray::number(qint64(number));
    }
    // Null and empty text both give empty bytes here; only isNull() tells them apart.
    return toString().toUtf8();
}

} // namespace db
