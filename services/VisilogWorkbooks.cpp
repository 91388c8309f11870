/*
 * Reads customer and order workbooks from a folder through freexl and merges them into one list of
 * orders for a period. readOrderFolder first collects customer cities from the CLI files, then
 * orders from the PED files, both oldest first, so that newer rows replace older ones; only then
 * does it apply the period and fill in missing cities. Book owns the freexl handle and yields Cell
 * values, which small helpers convert to text, order number, weight or date, with nullopt for
 * unreadable content. Unreadable files and rows are noted in the problems list and skipped, and
 * the rest is still read.
 */
#include "VisilogWorkbooks.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace visilog_service {

namespace {

// A default Cell is an empty one, which is also what Book::cell returns when there is nothing to
// read. The text is a copy, so a Cell stays valid after its Book is closed.
struct Cell {
    int type = FREEXL_CELL_NULL;
    QString text;       // texts, and dates as freexl gives them
    double number = 0;  // FREEXL_CELL_INT and FREEXL_CELL_DOUBLE
    bool isNumber() const { return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE; }
    // Text made only of spaces counts as empty, but the number 0 does not.
    bool isEmpty() const { return type == FREEXL_CELL_NULL || (!isNumber() && text.trimmed().isEmpty()); }
};

// One open workbook; the handle is closed on every path, even after a failed open.
class Book {
public:
    explicit Book(const QString& path)
    {
        const int status = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        m_open = status == FREEXL_OK && m_handle;
        // If the date mode cannot be read, the workbook is taken to use the 1900 system.
        unsigned mode = FREEXL_BIFF_DATEMODE_1900;
        if (m_open && freexl_get_info(m_handle, FREEXL_BIFF_DATEMODE, &mode) == FREEXL_OK)
            m_mode1904 = mode == FREEXL_BIFF_DATEMODE_1904;
    }
    ~Book()
    {
        // Tests the handle and not m_open, because a failed open can still leave a handle to
        // release.
        if (m_handle)
            freexl_close(m_handle);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    bool isOpen() const { return m_open; }
    bool uses1904() const { return m_mode1904; }

    // Makes the named sheet the one cells are read from.
    bool selectSheet(const QString& name)
    {
        // Must succeed before rows, columns, cell or titleColumns mean anything: it sets both the
        // active sheet in the handle and the dimensions kept here. The name must match exactly,
        // including case.
        unsigned count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return false;
        // The second limit keeps the cast to unsigned short from wrapping round to an earlier
        // sheet.
        for (unsigned index = 0; index < count && index <= 0xFFFF; ++index) {
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(index), &sheetName) == FREEXL_OK
                && sheetName && QString::fromUtf8(sheetName) == name
                && freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) == FREEXL_OK)
                return freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) == FREEXL_OK;
        }
        return false;
    }

    unsigned rows() const { return m_rows; }
    unsigned short columns() const { return m_columns; }

    Cell cell(unsigned row, int column) const
    {
        Cell cell;
        FreeXL_CellValue value{};
        // Column -1, the mark of a title not found, gives an empty cell, so callers can read
        // optional columns without asking whether they exist.
        if (column < 0 || column >= m_columns
            || freexl_get_cell_value(m_handle, row, static_cast<unsigned short>(column), &value) != FREEXL_OK)
            return cell;
        cell.type = value.type;
        if (value.type == FREEXL_CELL_INT)
            cell.number = value.value.int_value;
        else if (value.type == FREEXL_CELL_DOUBLE)
            cell.number = value.value.double_value;
        else if (value.type != FREEXL_CELL_NULL && value.value.text_value)
            cell.text = QString::fromUtf8(value.value.text_value);
        return cell;
    }

    // Column of each title in the first row; -1 for a title not found.
    QMap<QString, int> titleColumns(const QStringList& titles) const
    {
        // Every requested title gets an entry, since QMap::value would return 0, a real column,
        // for an absent key.
        QMap<QString, int> found;
        for (const QString& title : titles)
            found[title] = -1;
        for (int column = 0; m_rows > 0 && column < m_columns; ++column) {
            const QString title = cell(0, column).text.trimmed();
            // When a title occurs twice, the leftmost column is kept.
            if (found.contains(title) && found[title] < 0)
                found[title] = column;
        }
        return found;
    }

private:
    const void* m_handle = nullptr;
    bool m_open = false;
    bool m_mode1904 = false;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
};

// Gives a number cell and a text cell with the same digits the same string, which matters because
// the result serves as a key: 4507.0 becomes 4507, while 12.5 stays 12.5. The 1e15 limit keeps the
// cast to qint64 within range.
QString textOf(const Cell& cell)
{
    if (cell.isNumber())
        return cell.number == std::floor(cell.number) && std::abs(cell.number) < 1e15
            ? QString::number(static_cast<qint64>(cell.number))
            : QLocale::c().toString(cell.number, 'g', 15);
    return cell.text.trimmed();
}

std::optional<qint64> orderNumber(const Cell& cell)
{
    // Eighteen digits always fit in a qint64, so the conversion below cannot overflow. Signs and
    // fractions do not match, and zero is refused afterwards.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString text = textOf(cell);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 number = text.toLongLong();
    return number > 0 ? std::optional<qint64>(number) : std::nullopt;
}

// An empty cell weighs 0, and nullopt is kept for content that is no weight.
std::optional<double> weightOf(const Cell& cell)
{
    if (cell.isEmpty())
        return 0.0;
    bool ok = cell.isNumber();
    double weight = cell.number;
    // A decimal comma is accepted: 12,5 reads as 12.5. With a thousands point, 1.234,5 turns into
    // 1.234.5 and is unreadable.
    if (!ok)
        weight = QLocale::c().toDouble(QString(cell.text.trimmed()).replace(u',', u'.'), &ok);
    // The isfinite test is needed besides the sign test, since a NaN is not below zero.
    if (!ok || !std::isfinite(weight) || weight < 0)
        return std::nullopt;
    return weight;
}

// A serial day number of the workbook's date system; the 1900 system counts a 29/02/1900 that never was.
QDate serialDate(double serial, bool mode1904)
{
    if (!std::isfinite(serial) || serial < 1 || serial > 2958465)
        return {};
    // The fraction is the time of day and is dropped: 45292.75 gives 45292, which is 01/01/2024 in
    // the 1900 system.
    const qint64 days = static_cast<qint64>(std::floor(serial));
    // Day 0 of this system is 01/01/1904, so serial 1 is 02/01/1904.
    if (mode1904)
        return QDate(1904, 1, 1).addDays(days);
    if (days == 60)
        return {};
    // The base moves back one day after the phantom date: 59 gives 28/02/1900 and 61 gives
    // 01/03/1900.
    return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

// The cell's date: a null date when the cell is empty, an invalid one when it cannot be read.
std::optional<QDate> dateOf(const Cell& cell, bool mode1904)
{
    // The two failures must stay apart: for a null date readOrders falls back on the day in the
    // file name, while nullopt makes it drop the row.
    if (cell.isEmpty())
        return QDate();
    QDate date;
    if (cell.isNumber())
        date = serialDate(cell.number, mode1904);
    else if (cell.type == FREEXL_CELL_DATE || cell.type == FREEXL_CELL_DATETIME)
        date = QDate::fromString(cell.text.left(10), QStringLiteral("yyyy-MM-dd"));
    else if (cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT) {
        // Day first, so 05/01/2024 is 5 January; the ISO form is tried only when this fails.
        date = QDate::fromString(cell.text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            date = QDate::fromString(cell.text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    }
    // A cell type not handled above leaves the date invalid and so ends as unreadable.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The stamp comes from the file name, not from the file system, and is invalid when the name does
// not fit.
struct Workbook {
    QString path;
    QDateTime stamp;
};

// Workbooks matching the pattern, oldest stamp first; names without a stamp come before all others.
QList<Workbook> workbooksOf(const QDir& folder, const QString& pattern)
{
    QList<Workbook> books;
    // The wildcard admits more names than workbookStamp understands; such files are still read,
    // only with an invalid stamp.
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name))
        books.append({folder.filePath(name), workbookStamp(name)});
    // Stability keeps files with equal stamps in name order, so which of them overwrites the other
    // does not vary between runs.
    std::stable_sort(books.begin(), books.end(), [](const Workbook& a, const Workbook& b) {
        if (a.stamp.isValid() != b.stamp.isValid())
            return !a.stamp.isValid();
        return a.stamp < b.stamp;
    });
    return books;
}

// Adds to the cities gathered from older workbooks and replaces those given again.
void readCustomerCities(const Workbook& workbook, QMap<QString, QString>& cities, QStringList& problems)
{
    Book book(workbook.path);
    if (!book.isOpen() || !book.selectSheet(QStringLiteral("Clientes_xls"))) {
        problems << workbook.path + QStringLiteral(": não foi possível ler a planilha Clientes_xls");
        return;
    }
    const QMap<QString, int> columns = book.titleColumns({QStringLiteral("CNPJ"), QStringLiteral("Cidade")});
    if (columns.value(QStringLiteral("CNPJ")) < 0 || columns.value(QStringLiteral("Cidade")) < 0) {
        problems << workbook.path + QStringLiteral(": colunas CNPJ e Cidade não encontradas");
        return;
    }
    for (unsigned row = 1; row < book.rows(); ++row) {
        const QString customer = textOf(book.cell(row, columns.value(QStringLiteral("CNPJ"))));
        const QString city = textOf(book.cell(row, columns.value(QStringLiteral("Cidade"))));
        // A row without a city does not erase one learned from an older workbook.
        if (!customer.isEmpty() && !city.isEmpty())
            cities[customer] = city;
    }
}

void readOrders(const Workbook& workbook, QMap<qint64, PlannedOrder>& orders, QStringList& problems)
{
    Book book(workbook.path);
    if (!book.isOpen() || !book.selectSheet(QStringLiteral("Pedidos_xls"))) {
        problems << workbook.path + QStringLiteral(": não foi possível ler a planilha Pedidos_xls");
        return;
    }
    const QString documento = QStringLiteral("Documento");
    const QString cliente = QStringLiteral("CNPJ Cliente");
    const QString prevista = QStringLiteral("Dt Prevista de Operacao");
    const QMap<QString, int> columns =
        book.titleColumns({documento, cliente, prevista, QStringLiteral("Peso"), QStringLiteral("Cidade")});
    // Only these two columns are required. Without Peso the weight is 0, without Cidade the city
    // comes from the customer workbooks, and without the date column the file name's day applies.
    if (columns.value(documento) < 0 || columns.value(cliente) < 0) {
        problems << workbook.path + QStringLiteral(": colunas Documento e CNPJ Cliente não encontradas");
        return;
    }
    // Invalid when the name has no stamp; rows without a date of their own are then reported
    // below.
    const QDate nameDay = workbook.stamp.date();
    for (unsigned row = 1; row < book.rows(); ++row) {
        const Cell number = book.cell(row, columns.value(documento));
        if (number.isEmpty() && book.cell(row, columns.value(cliente)).isEmpty())
            continue; // a blank line
        const auto key = orderNumber(number);
        const auto weight = weightOf(book.cell(row, columns.value(QStringLiteral("Peso"))));
        const auto day = dateOf(book.cell(row, columns.value(prevista)), book.uses1904());
        // Rows count from 0 here but from 1 in a spreadsheet, so index 1, the first row under the
        // titles, is reported as linha 2.
        const QString where = QStringLiteral("%1: linha %2: ").arg(workbook.path).arg(row + 1);
        if (!key || !weight || !day) {
            problems << where + QStringLiteral("documento, peso ou data ilegível");
            continue;
        }
        PlannedOrder order{*key, textOf(book.cell(row, columns.value(cliente))),
                           textOf(book.cell(row, columns.value(QStringLiteral("Cidade")))), *weight,
                           day->isNull() ? nameDay : *day};
        if (!order.day.isValid()) {
            problems << where + QStringLiteral("pedido sem data de operação");
            continue;
        }
        // Replaces the whole order, with no merging of fields; within one workbook the lower row
        // wins. A row skipped above leaves the order's older version in place.
        orders[order.number] = order;
    }
}

} // namespace

// PED05012024_083000.xls gives 05/01/2024 08:30:00. Without the time part it is midnight, so that
// file sorts before the timed ones of the same day.
QDateTime workbookStamp(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:PED|CLI)(\\d{8})(?:_(\\d{6}))?\\.xls$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return {};
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("ddMMyyyy"));
    const QTime time = match.captured(2).isEmpty() ? QTime(0, 0) : QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
    // The pattern checks only digit counts, so an impossible day such as 31022024 is caught here.
    return day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

FolderOrders readOrderFolder(const QString& folder, const QDate& first, const QDate& last)
{
    FolderOrders result;
    const QDir dir(folder);
    QMap<QString, QString> cities;
    for (const Workbook& workbook : workbooksOf(dir, QStringLiteral("CLI*.xls")))
        readCustomerCities(workbook, cities, result.problems);
    // Later workbooks overwrite earlier ones before the period is applied, so a day moved out of
    // the period in a newer workbook takes the order out.
    QMap<qint64, PlannedOrder> orders;
    for (const Workbook& workbook : workbooksOf(dir, QStringLiteral("PED*.xls")))
        readOrders(workbook, orders, result.problems);
    // The map is keyed by order number, so the result comes out in ascending number order.
    for (PlannedOrder& order : orders) {
        // Both ends of the period are included.
        if (order.day < first || order.day > last)
            continue;
        // A city in the order's own row takes precedence. The lookup works because both readers
        // build the customer key with textOf; an unknown customer leaves the city empty.
        if (order.city.isEmpty())
            order.city = cities.value(order.customer);
        result.orders << order;
    }
    return result;
}

} // namespace visilog_service
