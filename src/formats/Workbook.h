#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace platform {

// One cell of a worksheet. Dates keep their time of day (midnight for a pure date).
struct WorkbookCell {
    enum class Kind { Empty, Text, Number, Date };

    Kind kind = Kind::Empty;
    QString text;
    double number = 0.0;
    QDateTime dateTime;
    QString numberFormat; // spreadsheet format code, e.g. "dd/mm/yyyy"; empty is General
    bool bold = false;
};

// A sheet held in memory until a writer saves it; rows and columns are 0-based.
class Worksheet {
public:
    static inline const QString kDefaultDateFormat = QStringLiteral("dd/mm/yyyy");

    explicit Worksheet(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }

    // Width in characters of the default font, as spreadsheets show it.
    void setColumnWidth(int column, double characters);
    std::optional<double> columnWidth(int column) const;
    const std::map<int, double>& columnWidths() const { return m_columnWidths; }

    void setText(int row, int column, const QString& text, bool bold = false);
    // A number that is not finite has no cell value: it is kept as its text.
    void setNumber(int row, int column, double value, const QString& numberFormat = {});
    // An invalid date leaves the cell empty.
    void setDate(int row, int column, const QDate& date,
                 const QString& numberFormat = kDefaultDateFormat);
    // An invalid date-time leaves the cell empty; an empty format means kDefaultDateFormat.
    void setDateTime(int row, int column, const QDateTime& value, const QString& numberFormat);
    void setBold(int row, int column, bool bold = true);
    void clear(int row, int column);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columnCount; }
    // Cells of one row, as many as its last set column; empty when the row has none.
    const std::vector<WorkbookCell>& row(int row) const;
    const WorkbookCell& cell(int row, int column) const;

private:
    WorkbookCell& place(int row, int column);

    QString m_name;
    std::map<int, double> m_columnWidths;
    std::vector<std::vector<WorkbookCell>> m_rows;
    int m_columnCount = 0;
};

// Sheets in order; names follow the rules every spreadsheet program enforces.
class Workbook {
public:
    static constexpr int kMaxSheetNameLength = 31;
    static constexpr int kMaxCellTextLength = 32767;
    // Name of the sheet writers add to a workbook that has none: spreadsheets need one.
    static inline const QString kFallbackSheetName = QStringLiteral("Planilha1");

    // Throws norva::Error when the name is empty, too long, has []:*?/\ or is already used.
    Worksheet& addSheet(const QString& name);

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    Worksheet& sheet(int index) { return m_sheets.at(static_cast<size_t>(index)); }
    const Worksheet& sheet(int index) const { return m_sheets.at(static_cast<size_t>(index)); }

    // Why a file format with these limits cannot hold the workbook; empty when it can.
    QString limitProblem(int maxRows, int maxColumns) const;

private:
    std::deque<Worksheet> m_sheets;
};

// Serial day number of the 1900 date system (with its leap day 29/02/1900), fraction = time of
// day; none before 01/01/1900 or after 31/12/9999, which spreadsheets cannot hold.
std::optional<double> toSpreadsheetSerial(const QDateTime& value);

// The text a date is written as where no serial number can hold it.
QString dateFallbackText(const QDateTime& value);

} // namespace platform
