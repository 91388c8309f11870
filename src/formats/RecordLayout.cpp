/*
 * Builds text records from rows, either fixed-width or joined by a separator. A RecordFormatter
 * first binds a layout's column names to indexes, and with a detail layout also groups the detail
 * rows by key. Each line then goes through append, which checks every field for overflow, formats
 * it and adds it to one growing text; lines() encodes that text at the end. An error thrown on the
 * way leaves the caller without any bytes of that call.
 */
#include "formats/RecordLayout.h"

#include "core/Error.h"
#include "formats/TextEncoding.h"
#include "formats/TextNormalization.h"

#include <algorithm>

namespace platform {

namespace {

// The host's Trim: blanks and control characters at both ends.
QStringView trimmedView(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    // Stops at `first`, so a text of blanks alone gives an empty view. The view points into the
    // caller's string, which must outlive it.
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.sliced(first, last - first);
}


// A separated field's text with the separator, CR and LF turned into blanks.
QString withoutBreaks(QString text, const QString& separator)
{
    // Nearly every value has none of them: one scan instead of three replacements per field.
    const bool breaks = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    if (!breaks && !text.contains(separator))
        return text;
    text.replace(separator, QStringLiteral(" "));
    // CR and LF are replaced one by one, so a CR LF pair leaves two blanks.
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

int TextRows::requireColumn(const QString& name) const
{
    // Case is ignored, and of two columns with the same name the first wins.
    for (qsizetype index = 0; index < m_columns.size(); ++index)
        if (m_columns.at(index).compare(name, Qt::CaseInsensitive) == 0)
            return int(index);
    throw norva::Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}

QString RecordField::format(const QString& value) const
{
    // ZeroFill and Uncut have no effect without a width, so they need no test here.
    if (width <= 0 && !(transforms & (Normalize | DecimalComma | Trim)))
        return column.isEmpty() ? literal : value; // as it is, without a copy
    QString text;
    appendTo(text, value);
    return text;
}

void RecordField::appendTo(QString& line, const QString& value) const
{
    // Only the transforms that change characters need a text of their own; the rest is a view.
    QString changed;
    QStringView text = column.isEmpty() ? literal : value;
    if (transforms & (Normalize | DecimalComma)) {
        changed = text.toString();
        // Normalizing removes commas, so it must come before DecimalComma: "12.5" becomes "12,5",
        // while the other order would leave "125".
        if (transforms & Normalize)
            changed = normalizeText(changed, true);
        if (transforms & DecimalComma)
            changed.replace(u'.', u',');
        text = changed;
    }
    // Trimmed after normalizing, which can lay bare a blank at the end: "* AB" becomes " AB" and
    // then "AB".
    if (transforms & Trim)
        text = trimmedView(text);
    if (width <= 0) {
        line += text;
        return;
    }
    // Width 5 and "42" give a fill of 3: "00042" when right-aligned with ZeroFill. A text longer
    // than the width would give a negative fill, hence the floor of 0.
    const qsizetype fill = std::max<qsizetype>(0, width - text.size());
    if (!(transforms & Uncut) && text.size() > width)
        text = text.first(width);
    const QChar filler = transforms & ZeroFill ? u'0' : u' ';
    if (align == Align::Right)
        line.resize(line.size() + fill, filler);
    line += text;
    if (align == Align::Left)
        line.resize(line.size() + fill, filler);
}

bool RecordField::overflows(const QString& value) const
{
    // ZeroFill is what marks a field as a number here; a blank-filled one is cut without an error,
    // and Uncut loses no digits.
    if (column.isEmpty() || width <= 0 || !(transforms & ZeroFill) || (transforms & Uncut))
        return false;
    const QStringView text = transforms & Trim ? trimmedView(value) : QStringView(value);
    qsizetype whole = text.indexOf(u'.');
    if (whole < 0)
        whole = text.indexOf(u',');
    // With width 5, "12345.67" has 5 whole digits and is cut to "12345", but "123456" has 6 and
    // overflows. A minus sign counts as a position too.
    return (whole < 0 ? text.size() : whole) > width;
}

RecordFormatter::RecordFormatter(const RecordLayout& layout, const RecordRows& rows)
    : m_rows(rows), m_record(bind(layout, rows))
{
}

RecordFormatter::RecordFormatter(const RecordLayout& layout, const RecordRows& rows, const RecordLayout& detail,
                                 const RecordRows& detailRows, const QString& key)
    : m_rows(rows), m_record(bind(layout, rows)), m_detail(bind(detail, detailRows)), m_key(rows.requireColumn(key))
{
    const int detailKey = detailRows.requireColumn(key);
    // Rows are visited in ascending order, so each key's list keeps detail order. Keys are
    // compared as exact text: "7" and "07" do not match.
    for (int row = 0; row < detailRows.rowCount(); ++row)
        m_detailRows[detailRows.text(row, detailKey)].push_back(row);
}

RecordFormatter::Bound RecordFormatter::bind(const RecordLayout& layout, const RecordRows& rows)
{
    // Only pointers are kept, so the layouts must outlive the formatter just as the rows must.
    Bound bound{&layout, &rows, {}, -1};
    bound.columns.reserve(layout.fields.size());
    // A missing column throws here, before any line is built.
    for (const RecordField& field : layout.fields)
        bound.columns.push_back(field.column.isEmpty() ? -1 : rows.requireColumn(field.column));
    if (!layout.subjectColumn.isEmpty())
        bound.subjectColumn = rows.requireColumn(layout.subjectColumn);
    return bound;
}

QString RecordFormatter::subjectOf(const Bound& bound, int row)
{
    // Without a subject column the row is named by its number counted from 1: row 0 is "linha 1".
    return (bound.layout->subject.isEmpty() ? QStringLiteral("linha") : bound.layout->subject) + u' '
        + (bound.subjectColumn < 0 ? QString::number(row + 1) : bound.rows->text(row, bound.subjectColumn).trimmed());
}

void RecordFormatter::append(QString& line, const Bound& bound, int row, const Bound* owner, int ownerRow)
{
    for (size_t i = 0; i < bound.columns.size(); ++i) {
        const int column = bound.columns[i];
        const RecordField& field = bound.layout->fields[i];
        const QString value = column < 0 ? QString() : bound.rows->text(row, column);
        // A detail record names its line's record first: the item's product alone does not say which
        // order to mend.
        if (field.overflows(value))
            throw norva::Error(QStringLiteral("O valor %1 do campo %2 não cabe nas %3 posições do arquivo (%4).")
                                   .arg(value.trimmed(), field.column)
                                   .arg(field.width)
                                   .arg(owner ? subjectOf(*owner, ownerRow) + QStringLiteral(", ") + subjectOf(bound, row)
                                              : subjectOf(bound, row)));
        const QString& separator = bound.layout->separator;
        if (separator.isEmpty()) {
            field.appendTo(line, value);
            continue;
        }
        if (i > 0)
            line += separator;
        // Breaks are replaced after formatting, so that characters the transforms put in are
        // caught too. Literals go in as they stand.
        line += column < 0 ? field.format(value) : withoutBreaks(field.format(value), separator);
    }
    // Turns "a;b" into "a;b;", which also parts the record from a detail record appended behind
    // it, since a record's first field has no separator before it.
    if (bound.layout->closed)
        line += bound.layout->separator;
}

void RecordFormatter::appendLine(QString& text, int row) const
{
    append(text, m_record, row);
    if (m_key < 0)
        return;
    const auto details = m_detailRows.constFind(m_rows.text(row, m_key));
    // A row without details gives just its own record, and rows sharing a key each get the same
    // details. Detail rows whose key matches no row are not written.
    if (details != m_detailRows.constEnd())
        for (int detailRow : *details)
            append(text, m_detail, detailRow, &m_record, row);
}

QString RecordFormatter::line(int row) const
{
    QString text;
    appendLine(text, row);
    return text;
}

QByteArray RecordFormatter::lines(int first, int end) const
{
    // Every line straight into the one text: no line of its own to grow and copy.
    QString text;
    for (int row = first; row < end; ++row) {
        appendLine(text, row);
        // Ending every line, the last included, lets the results of adjoining ranges be
        // concatenated.
        text += QStringLiteral("\r\n");
    }
    return toWindows1252(text);
}

QByteArray formatRecords(const RecordLayout& layout, const RecordRows& rows)
{
    const RecordFormatter formatter(layout, rows);
    return formatter.lines(0, formatter.rowCount());
}

} // namespace platform
