#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// One order line of a Roadnet return: eight fields, each ended by ";", blanks at both ends removed;
// fields after the eighth are not read. Reading a line that does not hold them raises norva::Error
// with the line number and the reason.
class RoadnetReturnLine {
public:
    static constexpr int FieldCount = 8;

    RoadnetReturnLine(const QString& text, int lineNumber);

    QString placa;
    double km = 0;
    int posicao = 0;
    QDate data;
    double pedido = 0;
    double rota = 0;

private:
    [[noreturn]] void refuse(const QString& reason) const;
    double number(int field) const;

    QStringList m_fields;
    int m_number;
};
