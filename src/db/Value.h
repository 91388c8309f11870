#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <variant>

namespace db {

// One typed database value: null, number (double), integer, text, date-time or binary.
class Value {
public:
    enum class Kind { Null, Number, Integer, Text, DateTime, Binary };

    Value() = default;
    Value(double number) : m_data(number) {}
    Value(int integer) : m_data(qint64(integer)) {}
    Value(qint64 integer) : m_data(integer) {}
    Value(const QString& text) : m_data(text) {}
    Value(const char* text) : m_data(QString::fromUtf8(text)) {}
    Value(const QDateTime& moment) : m_data(moment) {}
    Value(const QDate& day) : m_data(day.startOfDay()) {}
    Value(const QByteArray& bytes) : m_data(bytes) {}

    static Value null() { return {}; }
    static Value fromVariant(const QVariant& variant);

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumeric() const { return kind() == Kind::Number || kind() == Kind::Integer; }

    // Conversions follow the host's lenient field access: null gives 0, "" or an invalid date.
    double toDouble() const;
    qint64 toInt() const;
    QString toString() const;
    QDateTime toDateTime() const;
    QByteArray toByteArray() const;
    QVariant toVariant() const;

    // Text form sent to the server for a bind parameter.
    QByteArray toParameterText() const;

    bool operator==(const Value& other) const { return m_data == other.m_data; }

private:
    std::variant<std::monostate, double, qint64, QString, QDateTime, QByteArray> m_data;
};

// Text of a number as the server and the peers read it back: an integral value keeps its exact
// digits (500000, never "5e+05"); any other value takes the shortest form that reads back the same.
QString numberText(double number);

} // namespace db
