#pragma once

#include <QString>

// One line of a PathFind return file and the fields its fixed columns hold. Columns are 1-based;
// a field is taken with its blanks at both ends removed and is empty past the end of a short line.
class PathFindReturnLine {
public:
    enum class Layout { Basico, Layout14_6 };

    // The first line of a file must be a route header of exactly this length.
    static constexpr int HeaderLength = 90;

    struct Header {
        QString placa;
        int quantidadeEntrega = 0;
        double km = 0;
        double valorPedagio = 0;
    };

    struct Order {
        QString placa;
        double pedido = 0;
        QString rotaCodigo; // 14.6 only
        QString rotaId;     // 14.6 only
        QString poi;        // 14.6 only
    };

    PathFindReturnLine(QString text, int number) : m_text(std::move(text)), m_number(number) {}

    const QString& text() const { return m_text; }
    int number() const { return m_number; }
    int length() const { return int(m_text.size()); }

    bool isHeader() const;
    bool isDrawing() const;

    QString field(int firstColumn, int width) const;
    // A numeric field: digits with an optional '.' fraction (integer: digits only). Anything else, an
    // empty field, a sign or an exponent included, abandons the import.
    double number(int firstColumn, int width) const;
    int integer(int firstColumn, int width) const;
    // A plate field; an empty one or one with control characters abandons the import.
    QString plate(int firstColumn, int width) const;

    Header header() const;
    Order order(Layout layout) const;
    // Position of the order in its route (1 or more), read when the order is attached.
    int position(Layout layout) const;
    // The route drawing: the text after the first acute accent, else the line less its last character.
    QString drawing() const;

private:
    [[noreturn]] void notANumber(int firstColumn, int width) const;

    QString m_text;
    int m_number;
};
