/*
 * Keeps worksheets in memory as rows of cells, each row only as long as its last cell set. Setters
 * reach a cell through place(), which grows the sheet on demand, while reads never grow it and
 * answer with a shared empty row or cell outside the stored area. Sheet names are checked when a
 * sheet is added, but size limits depend on the file format and wait until limitProblem() is
 * called. The last two functions turn dates into a serial number, or into text where none exists.
 */
#include "formats/Workbook.h"

#include "core/Error.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// Guards the lower bound only, so the size_t casts that follow cannot wrap; upper bounds belong to
// limitProblem().
void checkPosition(int row, int column)
{
    if (row < 0 || column < 0)
        throw std::out_of_range("worksheet cell position must not be negative");
}

} // namespace

void Worksheet::setColumnWidth(int column, double characters)
{
    // Row 0 is a filler: only the column is being tested here.
    checkPosition(0, column);
    m_columnWidths[column] = characters;
}

std::optional<double> Worksheet::columnWidth(int column) const
{
    const auto found = m_columnWidths.find(column);
    if (found == m_columnWidths.end())
        return std::nullopt;
    return found->second;
}

void Worksheet::setText(int row, int column, const QString& text, bool bold)
{
    WorkbookCell& cell = place(row, column);
    // Starts from a fresh cell, so the format or date of an earlier value does not survive under
    // the new text.
    cell = WorkbookCell{};
    cell.kind = WorkbookCell::Kind::Text;
    cell.text = text;
    cell.bold = bold;
}

void Worksheet::setNumber(int row, int column, double value, const QString& numberFormat)
{
    // NaN and infinities become text such as "nan", which also drops numberFormat.
    if (!std::isfinite(value)) {
        setText(row, column, QString::number(value));
        return;
    }
    WorkbookCell& cell = place(row, column);
    cell = WorkbookCell{};
    cell.kind = WorkbookCell::Kind::Number;
    cell.number = value;
    cell.numberFormat = numberFormat;
}

void Worksheet::setDate(int row, int column, const QDate& date, const QString& numberFormat)
{
    // clear() does not grow the sheet, so an invalid date past the end adds no row; a negative
    // position still throws.
    if (!date.isValid()) {
        clear(row, column);
        return;
    }
    setDateTime(row, column, QDateTime(date, QTime(0, 0), Qt::UTC), numberFormat);
}

void Worksheet::setDateTime(int row, int column, const QDateTime& value, const QString& numberFormat)
{
    if (!value.isValid()) {
        clear(row, column);
        return;
    }
    WorkbookCell& cell = place(row, column);
    // The reset also drops bold, so setBold() has to come after the value is set.
    cell = WorkbookCell{};
    cell.kind = WorkbookCell::Kind::Date;
    // Wall-clock date and time as shown; spreadsheets know no time zones.
    cell.dateTime = QDateTime(value.date(), value.time(), Qt::UTC);
    // Without a date format the serial number would show as a plain number.
    cell.numberFormat = numberFormat.isEmpty() ? kDefaultDateFormat : numberFormat;
}

void Worksheet::setBold(int row, int column, bool bold)
{
    // Keeps the cell's value, but creates the cell if needed, which can raise the row and column
    // counts.
    place(row, column).bold = bold;
}

void Worksheet::clear(int row, int column)
{
    checkPosition(row, column);
    // Cells outside the stored area are empty already; the row and column counts stay as they
    // were.
    if (row < rowCount() && column < static_cast<int>(m_rows[static_cast<size_t>(row)].size()))
        m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = WorkbookCell{};
}

// The reference points into live storage: a later set call that adds rows may move it.
const std::vector<WorkbookCell>& Worksheet::row(int row) const
{
    static const std::vector<WorkbookCell> none;
    if (row < 0 || row >= rowCount())
        return none;
    return m_rows[static_cast<size_t>(row)];
}

const WorkbookCell& Worksheet::cell(int row, int column) const
{
    static const WorkbookCell empty;
    const std::vector<WorkbookCell>& cells = this->row(row);
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return empty;
    return cells[static_cast<size_t>(column)];
}

// Makes the cell exist and returns it for writing. On a new sheet, place(4, 2) gives five rows,
// four of them without cells and the last with three. The reference may dangle once that row grows
// again.
WorkbookCell& Worksheet::place(int row, int column)
{
    checkPosition(row, column);
    if (row >= rowCount())
        m_rows.resize(static_cast<size_t>(row) + 1);
    std::vector<WorkbookCell>& cells = m_rows[static_cast<size_t>(row)];
    if (column >= static_cast<int>(cells.size())) {
        // Rows are filled left to right and mostly as wide as the widest: room for that at once.
        if (cells.empty())
            cells.reserve(static_cast<size_t>(std::max(m_columnCount, column + 1)));
        cells.resize(static_cast<size_t>(column) + 1);
    }
    m_columnCount = std::max(m_columnCount, column + 1);
    return cells[static_cast<size_t>(column)];
}

// The deque keeps references to earlier sheets valid as more are added.
Worksheet& Workbook::addSheet(const QString& name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    const bool hasForbidden = std::any_of(name.begin(), name.end(),
                                          [](QChar c) { return forbidden.contains(c); });
    if (name.trimmed().isEmpty() || name.size() > kMaxSheetNameLength || hasForbidden
        || name.startsWith(u'\'') || name.endsWith(u'\''))
        throw norva::Error(QStringLiteral("Nome de planilha inválido: \"%1\".").arg(name));
    // Case is ignored, so "Dados" and "dados" clash.
    for (const Worksheet& existing : m_sheets) {
        if (existing.name().compare(name, Qt::CaseInsensitive) == 0)
            throw norva::Error(QStringLiteral("Já existe uma planilha com o nome \"%1\".").arg(name));
    }
    return m_sheets.emplace_back(name);
}

// Reports the first problem met, sheet by sheet: rows, then columns, then cell texts. A count
// equal to its limit passes, and positions in the message are 1-based.
QString Workbook::limitProblem(int maxRows, int maxColumns) const
{
    for (const Worksheet& sheet : m_sheets) {
        if (sheet.rowCount() > maxRows)
            return QStringLiteral("a planilha \"%1\" tem %2 linhas e o formato aceita no máximo %3")
                .arg(sheet.name()).arg(sheet.rowCount()).arg(maxRows);
        if (sheet.columnCount() > maxColumns)
            return QStringLiteral("a planilha \"%1\" tem %2 colunas e o formato aceita no máximo %3")
                .arg(sheet.name()).arg(sheet.columnCount()).arg(maxColumns);
        for (int row = 0; row < sheet.rowCount(); ++row) {
            const std::vector<WorkbookCell>& cells = sheet.row(row);
            for (size_t column = 0; column < cells.size(); ++column) {
                if (cells[column].text.size() > kMaxCellTextLength)
                    return QStringLiteral("o texto da linha %1, coluna %2 da planilha \"%3\" "
                                          "passa de %4 caracteres")
                        .arg(row + 1).arg(column + 1).arg(sheet.name()).arg(kMaxCellTextLength);
            }
        }
    }
    return {};
}

std::optional<double> toSpreadsheetSerial(const QDateTime& value)
{
    static const QDate first(1900, 1, 1);
    static const QDate last(9999, 12, 31);
    // Day 0 is 30/12/1899 from 01/03/1900 on; the 1900 system counts a 29/02/1900 that never was.
    static const QDate epoch(1899, 12, 30);
    static const QDate fictitiousLeapDay(1900, 3, 1);

    const QDate date = value.date();
    if (!date.isValid() || date < first || date > last)
        return std::nullopt;
    double days = static_cast<double>(epoch.daysTo(date));
    // 01/01/1900 lies 2 days after the epoch and becomes 1; 28/02/1900 becomes 59 and 01/03/1900
    // stays 61, leaving 60 to the day that never was.
    if (date < fictitiousLeapDay)
        days -= 1.0;
    // Milliseconds over those in a day: noon adds 0.5. An invalid time counts as midnight.
    const double fraction = value.time().isValid()
        ? value.time().msecsSinceStartOfDay() / 86400000.0
        : 0.0;
    return days + fraction;
}

QString dateFallbackText(const QDateTime& value)
{
    // Midnight is taken as a pure date and shown without a time.
    if (value.time().isValid() && value.time().msecsSinceStartOfDay() != 0)
        return value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return value.date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace platform
