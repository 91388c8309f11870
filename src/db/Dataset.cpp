/*
 * Holds a table whose rows come from a PostgreSQL result or from memory, and tells views about
 * changes. adoptResult() takes over a query result, whose cells are converted from text only when
 * value() asks for them; defineColumns() followed by appendRow() builds a table in memory. Changes
 * to result cells are kept in m_edits and looked up first, so the result itself is not altered.
 * Replacing or emptying the contents is bracketed by beginReset() and endReset(), which stay
 * silent while the controls are disabled; the last enableControls() then announces one full reset.
 */
#include "db/Dataset.h"

#include "db/DatabaseError.h"

#include <libpq-fe.h>

#include <cstring>

namespace db {

namespace {

// Type OIDs of the PostgreSQL catalog that map onto our value kinds.
Value::Kind kindOfType(Oid type)
{
    switch (type) {
    // Booleans are among the integers, which is why fromResult() also reads "t" and "f" for this
    // kind.
    case 16: case 20: case 21: case 23: case 26: return Value::Kind::Integer;
    case 700: case 701: case 1700: return Value::Kind::Number;
    case 1082: case 1114: case 1184: return Value::Kind::DateTime;
    case 17: return Value::Kind::Binary;
    default: return Value::Kind::Text;
    }
}

// Reads exactly count characters without knowing the text's length, so the caller must have
// checked it. A non-digit gives -1, which no valid number can produce.
int digitsAt(const char* text, int from, int count)
{
    int number = 0;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// "yyyy-MM-dd HH:mm:ss" read by hand: the general parser costs several local-time conversions per
// cell, which dominated opening large lists. Anything unusual goes the general way.
QDateTime quickTimestamp(const char* text, int length)
{
    if (length < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return {};
    const QDate day(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
    // A failed month, day or time part already makes the date or time invalid, but year -1 is a
    // valid QDate, so the year needs its own test.
    if (!day.isValid() || !time.isValid() || digitsAt(text, 0, 4) < 0)
        return {};
    QDateTime moment(day, time);
    // A local time skipped by a daylight-saving change can come out shifted or invalid; such a
    // value is left to the general parser.
    if (!moment.isValid() || moment.date() != day || moment.time() != time)
        return {};
    return moment;
}

QDateTime parseTimestamp(const char* text, int length)
{
    // The server writes years before Christ as "... BC"; Qt counts them as negative years.
    if (length > 3 && std::memcmp(text + length - 3, " BC", 3) == 0) {
        // The rest is parsed as an ordinary date and only the year is negated: "0044-03-15
        // 12:00:00 BC" becomes year -44.
        const QDateTime moment = parseTimestamp(text, length - 3);
        if (!moment.isValid())
            return {};
        const QDate day = moment.date();
        return QDateTime(QDate(-day.year(), day.month(), day.day()), moment.time());
    }
    const QString s = QString::fromLatin1(text, length);
    // Ten characters are a date without a time, "yyyy-MM-dd".
    if (s.size() == 10)
        return QDate::fromString(s, Qt::ISODate).startOfDay();
    QDateTime moment = quickTimestamp(text, length);
    if (!moment.isValid())
        moment = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const qsizetype dot = s.indexOf(u'.', 19);
    if (moment.isValid() && dot == 19) {
        // Padding on the right keeps the place value: ".5" becomes "500" milliseconds, not 5.
        // Digits after the third are cut, so ".123456" gives 123.
        const QString fraction = s.mid(20, 3).leftJustified(3, u'0');
        moment = moment.addMSecs(fraction.toInt());
    }
    return moment;
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}
Dataset::~Dataset() = default;

void Dataset::close()
{
    // A dataset that was never opened, or is already closed, sends no reset signals.
    if (!m_open && m_columns.empty())
        return;
    beginReset();
    m_result.reset();
    m_moments.clear();
    m_memoryRows.clear();
    m_edits.clear();
    m_columns.clear();
    m_columnIndex.clear();
    m_rowCount = 0;
    m_currentRow = -1;
    m_open = false;
    endReset();
}

QStringList Dataset::columnNames() const
{
    QStringList names;
    for (const auto& column : m_columns)
        names << column.name;
    return names;
}

int Dataset::columnIndex(const QString& name) const
{
    // Callers name columns as stored (upper case) on every row; other spellings take the scan.
    const auto found = m_columnIndex.constFind(name);
    // Returns -1 for an unknown name; requireColumn() is the variant that throws.
    return found != m_columnIndex.cend() ? *found : scanColumns(name);
}

int Dataset::scanColumns(const QString& name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Dataset::indexColumns()
{
    m_columnIndex.clear();
    // Of several columns with the same name the first one wins, as in scanColumns(): for ID, NAME,
    // ID the index holds ID at 0, and the last column is reachable only by number.
    for (const Column& column : m_columns)
        if (!m_columnIndex.contains(column.name))
            m_columnIndex.insert(column.name, scanColumns(column.name));
}

int Dataset::requireColumn(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw norva::Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return index;
}

Value Dataset::fromResult(int row, int column) const
{
    if (PQgetisnull(m_result.get(), row, column))
        return {};
    const char* text = PQgetvalue(m_result.get(), row, column);
    const int length = PQgetlength(m_result.get(), row, column);
    switch (m_columns[column].kind) {
    case Value::Kind::Integer:
        // A boolean arrives as a single letter and becomes 1 or 0.
        if (length == 1 && (text[0] == 't' || text[0] == 'f'))
            return Value(qint64(text[0] == 't'));
        return Value(QByteArray::fromRawData(text, length).toLongLong());
    case Value::Kind::Number:
        return Value(QByteArray::fromRawData(text, length).toDouble());
    case Value::Kind::DateTime: {
        // Lists repeat the same few days and moments; each new one costs a local-time conversion.
        auto& seen = m_moments[size_t(column)];
        // The lookup key borrows the result's memory, while the inserted key below is a real copy
        // that the map owns. Even const reads write to this cache, so one dataset must not be read
        // from two threads at once.
        const auto found = seen.constFind(QByteArray::fromRawData(text, length));
        if (found != seen.constEnd())
            return Value(*found);
        const QDateTime moment = parseTimestamp(text, length);
        seen.insert(QByteArray(text, length), moment);
        return Value(moment);
    }
    case Value::Kind::Binary: {
        // libpq allocates the unescaped bytes; they are copied into the QByteArray before
        // PQfreemem() releases them.
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return Value(bytes);
    }
    default:
        return Value(QString::fromUtf8(text, length));
    }
}

Value Dataset::value(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columnCount())
        throw norva::Error(QStringLiteral("Registro %1 fora do conjunto de dados.").arg(row));
    // A changed cell takes precedence over the result. Its key numbers the cells row by row: with
    // 5 columns, row 2 column 3 is 2 * 5 + 3 = 13. The 64-bit product avoids overflow in large
    // lists.
    if (!m_edits.empty()) {
        const auto edit = m_edits.find(qint64(row) * columnCount() + column);
        if (edit != m_edits.end())
            return edit->second;
    }
    if (m_result)
        return fromResult(row, column);
    const auto& cells = m_memoryRows[size_t(row)];
    return size_t(column) < cells.size() ? cells[size_t(column)] : Value();
}

void Dataset::setValue(int row, int column, const Value& v)
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columnCount())
        throw norva::Error(QStringLiteral("Registro %1 fora do conjunto de dados.").arg(row));
    if (m_result) {
        // The change lives in this object only; no statement is sent to the server.
        m_edits[qint64(row) * columnCount() + column] = v;
    } else {
        auto& cells = m_memoryRows[size_t(row)];
        cells.resize(size_t(columnCount()));
        cells[size_t(column)] = v;
    }
    // While the controls are disabled the change is not announced on its own; the reset sent by
    // enableControls() covers it.
    if (!controlsDisabled())
        emit valueChanged(row, column);
}

void Dataset::setCurrentRow(int row)
{
    // A row past the end becomes the last one; in an empty dataset that is -1, meaning no current
    // row.
    if (row >= m_rowCount)
        row = m_rowCount - 1;
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    if (!controlsDisabled())
        emit currentRowChanged(row);
}

Value Dataset::current(const QString& name) const
{
    if (m_currentRow < 0)
        return {};
    return value(m_currentRow, name);
}

// Scans from the top and returns the first match or -1, without moving the current row. An unknown
// column throws.
int Dataset::locate(const QString& column, const Value& key) const
{
    const int index = requireColumn(column);
    for (int row = 0; row < m_rowCount; ++row) {
        const Value candidate = value(row, index);
        // Two numeric values are compared as doubles, so an integer 42 finds a 42.0; any other
        // pair is compared as text. Both must also agree on being null, so a null cell does not
        // match an empty text.
        const bool same = candidate.isNumeric() && key.isNumeric()
            ? candidate.toDouble() == key.toDouble()
            : candidate.toString() == key.toString();
        if (same && candidate.isNull() == key.isNull())
            return row;
    }
    return -1;
}

void Dataset::disableControls() { ++m_disabledDepth; }

void Dataset::enableControls()
{
    if (m_disabledDepth == 0)
        return;
    // Only the outermost call reports. It sends the complete reset sequence because appends and
    // cell changes made in the meantime were not announced.
    if (--m_disabledDepth == 0) {
        emit aboutToReset();
        emit wasReset();
        emit currentRowChanged(m_currentRow);
    }
}

void Dataset::defineColumns(const QStringList& names, const std::vector<Value::Kind>& kinds)
{
    beginReset();
    // Dropping the result turns the dataset into a memory table, which is what allows appendRow()
    // afterwards.
    m_result.reset();
    m_moments.clear();
    m_edits.clear();
    m_memoryRows.clear();
    m_columns.clear();
    // Names are stored in upper case, the spelling columnIndex() finds without a scan. A column
    // with no kind given becomes Text.
    for (qsizetype i = 0; i < names.size(); ++i)
        m_columns.push_back({names[i].toUpper(), size_t(i) < kinds.size() ? kinds[size_t(i)] : Value::Kind::Text});
    indexColumns();
    m_rowCount = 0;
    m_currentRow = -1;
    m_open = true;
    endReset();
}

int Dataset::appendRow(const std::vector<Value>& values)
{
    if (m_result)
        throw norva::Error(QStringLiteral("Conjunto de dados somente leitura."));
    std::vector<Value> cells = values;
    // Missing cells become null and surplus ones are dropped, so every row is as wide as the
    // column list.
    cells.resize(size_t(columnCount()));
    m_memoryRows.push_back(std::move(cells));
    // The current row stays where it was: after clearRows() it remains -1, however many rows are
    // appended, until setCurrentRow() is called.
    const int row = m_rowCount++;
    if (!controlsDisabled())
        emit rowsAppended(row, row);
    return row;
}

void Dataset::clearRows()
{
    // The columns and the open state are kept, so a memory table can be refilled without defining
    // it again.
    beginReset();
    m_memoryRows.clear();
    m_edits.clear();
    m_rowCount = 0;
    m_currentRow = -1;
    endReset();
}

void Dataset::adoptResult(ResultPtr adopted)
{
    beginReset();
    // The dataset owns the result from here on; the raw pointer below is only for reading it.
    m_result = std::move(adopted);
    const pg_result* result = m_result.get();
    m_memoryRows.clear();
    // Edits are keyed by row and column count, so old ones would land on unrelated cells of the
    // new result.
    m_edits.clear();
    m_columns.clear();
    const int fields = PQnfields(result);
    // One map for each column, since fromResult() indexes this vector by column number.
    m_moments.assign(size_t(fields), {});
    m_columns.reserve(size_t(fields));
    for (int i = 0; i < fields; ++i)
        m_columns.push_back({QString::fromUtf8(PQfname(result, i)).toUpper(), kindOfType(PQftype(result, i))});
    indexColumns();
    m_rowCount = PQntuples(result);
    // A result with rows starts on its first one, unlike a memory table, which starts without a
    // current row.
    m_currentRow = m_rowCount > 0 ? 0 : -1;
    m_open = true;
    endReset();
}

void Dataset::beginReset()
{
    // Sent before anything changes, so listeners can still read the old rows; endReset() must
    // follow once the new state is complete.
    if (!controlsDisabled())
        emit aboutToReset();
}

void Dataset::endReset()
{
    if (!controlsDisabled()) {
        emit wasReset();
        emit currentRowChanged(m_currentRow);
    }
}

} // namespace db
