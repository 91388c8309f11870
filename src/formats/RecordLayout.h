#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Rows of named columns whose values a record reads as texts.
class RecordRows {
public:
    virtual ~RecordRows() = default;
    virtual int rowCount() const = 0;
    // The column's index; norva::Error when the rows have no such column.
    virtual int requireColumn(const QString& name) const = 0;
    virtual QString text(int row, int column) const = 0;
};

// Rows held as texts.
class TextRows : public RecordRows {
public:
    explicit TextRows(const QStringList& columns) : m_columns(columns) {}
    // Values in column order; missing ones are empty.
    void append(const QStringList& values) { m_rows.push_back(values); }

    int rowCount() const override { return int(m_rows.size()); }
    int requireColumn(const QString& name) const override;
    QString text(int row, int column) const override { return m_rows.at(size_t(row)).value(column); }

private:
    QStringList m_columns;
    std::vector<QStringList> m_rows;
};

// One field of a fixed-width record: where its text comes from, what is done to it, and how it is
// fitted to its width.
struct RecordField {
    enum class Align { Left, Right }; // Left: filled after the text; Right: filled before it
    enum Transform : unsigned {
        None = 0,
        Normalize = 1,    // accents replaced and refused characters removed, as the planners want
        DecimalComma = 2, // every '.' becomes ','
        Trim = 4,         // blanks and control characters at both ends removed
        ZeroFill = 8,     // filled with zeros instead of blanks
        Uncut = 16,       // a longer text keeps its length
    };

    QString column;  // column of the row; empty: the field holds `literal` (a filler when that is empty)
    Align align = Align::Left;
    int width = 0;   // 0: the text as it is
    unsigned transforms = None;
    QString literal;

    // The field's text for a value of its column (or for its literal); a longer text is cut to its
    // first `width` characters unless Uncut.
    QString format(const QString& value) const;
    // The same text, appended to line.
    void appendTo(QString& line, const QString& value) const;
    // Whether a number of its column has more whole digits than the width holds: cutting it would write
    // another number. Decimals that do not fit are only cut.
    bool overflows(const QString& value) const;
};

// The fields of one record, in file order, and what a record stands for ("pedido", "cliente"...) with
// the column that names it, for the message of a value that does not fit. With a separator the fields
// are joined by it (and it closes the record too when `closed`); a column's text then has every
// separator, CR and LF replaced by a blank, so that a value never splits its field or its line.
struct RecordLayout {
    std::vector<RecordField> fields;
    QString subject;
    QString subjectColumn;
    QString separator = {};
    bool closed = false;
};

// The lines of a file: one per row, the row's record in `layout`; with a detail, each line goes on
// with one `detail` record per detail row whose `key` column holds the same text as the row's, in
// detail row order. Columns are looked up once, when the formatter is made. A number that does not fit
// its field raises norva::Error naming the record (a detail record with the record of its line), the
// field and the value.
class RecordFormatter {
public:
    RecordFormatter(const RecordLayout& layout, const RecordRows& rows);
    RecordFormatter(const RecordLayout& layout, const RecordRows& rows, const RecordLayout& detail,
                    const RecordRows& detailRows, const QString& key);
    // The formatter reads its rows as it goes: they must outlive it.
    RecordFormatter(const RecordLayout&, RecordRows&&) = delete;

    int rowCount() const { return m_rows.rowCount(); }
    // Row's line without its end.
    QString line(int row) const;
    // Rows [first, end) as windows-1252 bytes ('?' for what it cannot hold), every line ended by CR LF.
    QByteArray lines(int first, int end) const;

private:
    struct Bound {
        const RecordLayout* layout;
        const RecordRows* rows;
        std::vector<int> columns; // per field; -1 for a literal
        int subjectColumn;        // -1 when the layout names no subject column
    };
    static Bound bind(const RecordLayout& layout, const RecordRows& rows);
    // "pedido 10112": what a record stands for and its value in the subject column.
    static QString subjectOf(const Bound& bound, int row);
    // A detail record is appended with the record of its line (owner), which its messages name too.
    static void append(QString& line, const Bound& bound, int row, const Bound* owner = nullptr, int ownerRow = -1);
    void appendLine(QString& text, int row) const;

    const RecordRows& m_rows;
    Bound m_record;
    Bound m_detail{nullptr, nullptr, {}, -1};
    int m_key = -1;
    QHash<QString, std::vector<int>> m_detailRows; // key text -> detail rows
};

// A whole file of rows in one layout: windows-1252, CR LF after every line.
QByteArray formatRecords(const RecordLayout& layout, const RecordRows& rows);

} // namespace platform
