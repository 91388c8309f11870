/*
 * Presents a dataset to Qt views as a table and turns its values into Brazilian display text.
 * resolveColumns matches the column definitions to dataset fields and keeps m_fieldIndex parallel
 * to m_columns; cells are then read live from the dataset, not copied. Dataset signals become the
 * model's reset, insert and change signals, and m_rowCount moves with them so that views see just
 * the rows announced. A tick goes the other way, through setData to the dataset, and comes back as
 * a change signal. The number and date helpers parse format strings and serve displayText.
 */
#include "ui/DatasetModel.h"

#include "db/Dataset.h"
#include "ui/GridRoles.h"

#include <QBrush>
#include <QLocale>

#include <cmath>
#include <vector>

namespace platform {

namespace {

// Separators of the output. In format strings the roles are reversed: "." starts the decimals and
// "," asks for grouping.
const QChar kThousands = u'.';
const QChar kDecimal = u',';

// Expects bare digits without a sign. A dot goes in where the digits left are a multiple of three:
// in "1234567" before the 2 (six left) and the 5 (three left), giving "1.234.567". The i > 0 test
// stops "123" from becoming ".123".
QString groupThousands(const QString& digits)
{
    QString grouped;
    const qsizetype length = digits.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped += kThousands;
        grouped += digits[i];
    }
    return grouped;
}

QString plainNumber(double number)
{
    QString text = db::numberText(number);
    // Exponent notation is unreadable in a grid, so such a number is written out with two
    // decimals; a very small one then shows as "0,00".
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(number, 'f', 2);
    return text.replace(u'.', kDecimal);
}

// Text outside the digit placeholders of a section, with quotes taken away.
QString literalText(const QString& part)
{
    QString text;
    for (QChar c : part)
        if (c != u'"' && c != u'\'')
            text += c;
    return text;
}

// One section of a number format such as "##,##0.00", taken apart once.
struct NumberSection {
    bool digits = false;   // false: the section is literal text only
    QString prefix;        // literal text before and after the digit placeholders
    QString suffix;
    bool thousands = false;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// The stretch from the first to the last of 0 # . , is the digit part; what lies outside it is
// literal text. "R$ ##,##0.00" gives prefix "R$ ", grouping on, at least one integer digit and
// exactly two decimals. Where the comma stands makes no difference.
NumberSection parseSection(const QString& section)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    NumberSection parsed;
    // A section without placeholders, such as "-" for zero, is shown as its text and the number is
    // not written.
    if (first < 0) {
        parsed.prefix = literalText(section);
        return parsed;
    }
    const QString core = section.mid(first, last - first + 1);
    const qsizetype dot = core.indexOf(u'.');
    const QString integerPart = dot < 0 ? core : core.left(dot);
    const QString decimalPart = dot < 0 ? QString() : core.mid(dot + 1);
    parsed.digits = true;
    parsed.prefix = literalText(section.left(first));
    parsed.suffix = literalText(section.mid(last + 1));
    parsed.thousands = integerPart.contains(u',');
    parsed.minInteger = int(integerPart.count(u'0'));
    parsed.minDecimals = int(decimalPart.count(u'0'));
    // "0" is a required decimal and "#" an optional one: "0.0##" gives at least 1 and at most 3.
    parsed.maxDecimals = parsed.minDecimals + int(decimalPart.count(u'#'));
    return parsed;
}

// A section applied to a value that is not negative.
QString formatSection(double magnitude, const NumberSection& section)
{
    if (!section.digits)
        return section.prefix;
    // Rounds to the most decimals allowed; the loop below then takes back optional zeros. With
    // "0.0##", 2.5 goes from "2.500" to "2,5" and 2 from "2.000" to "2,0".
    const QString fixed = QString::number(magnitude, 'f', section.maxDecimals);
    const qsizetype point = fixed.indexOf(u'.');
    QString whole = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
    while (fraction.size() > section.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a "0" before the point the lone zero is dropped: 0.5 under "#.00" reads ",50".
    if (whole == QLatin1String("0") && section.minInteger == 0)
        whole.clear();
    // Padding must come before grouping so that the added zeros are grouped too: 12 under "0,000"
    // becomes "0012", then "0.012".
    while (whole.size() < section.minInteger)
        whole.prepend(u'0');
    if (section.thousands)
        whole = groupThousands(whole);
    QString text = whole;
    // The decimal comma is left out when no decimals remain.
    if (!fraction.isEmpty())
        text += kDecimal + fraction;
    return section.prefix + text + section.suffix;
}

// A format's sections taken apart once per format: grids apply the same few formats to every row.
struct NumberFormat {
    QString format;
    QStringList texts;
    std::vector<NumberSection> sections;
};

// The reference holds until the next call with a new format, which may clear or regrow the list;
// use it at once and do not keep it. The list is per thread, so no lock is needed.
const NumberFormat& numberFormat(const QString& format)
{
    // A short list compared in turn costs less than hashing the format on every cell.
    thread_local std::vector<NumberFormat> known;
    for (const NumberFormat& candidate : known)
        if (candidate.format == format)
            return candidate;
    // The bound keeps the search short and memory small. Starting over costs one new parse per
    // format still in use.
    if (known.size() >= 16)
        known.clear();
    // split gives at least one part, so section 0 exists for formatNumber, and texts and sections
    // stay the same length.
    NumberFormat parsed{format, format.split(u';'), {}};
    for (const QString& section : parsed.texts)
        parsed.sections.push_back(parseSection(section));
    known.push_back(std::move(parsed));
    return known.back();
}

bool roundsToZero(double magnitude, const QString& section)
{
    const qsizetype dot = section.indexOf(u'.');
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
            ++decimals;
    return QString::number(magnitude, 'f', decimals).toDouble() == 0.0;
}

// Sections "positive;negative;zero" like the host's number formats.
QString formatNumber(double number, const QString& format)
{
    // Infinity and NaN have no digits to lay out, so they skip the format.
    if (!std::isfinite(number))
        return QString::number(number);
    // A format without digit placeholders, such as a date format, cannot lay out a number and is
    // ignored.
    if (format.isEmpty() || (!format.contains(u'0') && !format.contains(u'#')))
        return plainNumber(number);
    const NumberFormat& parsed = numberFormat(format);
    const QStringList& sections = parsed.texts;
    const double magnitude = std::fabs(number);
    const QString& positive = sections.at(0);
    // Exact zero uses the third section. A value that merely rounds to zero goes on to the
    // sections below.
    if (number == 0.0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return formatSection(0.0, parsed.sections[2]);
    // The negative section gets the value without its sign and must show the sign itself: -5 under
    // "0.00;(0.00)" reads "(5,00)".
    if (number < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return formatSection(magnitude, parsed.sections[1]);
    const QString text = formatSection(magnitude, parsed.sections[0]);
    // Without a negative section the minus goes before the prefix as well: -5 under "R$ 0.00"
    // reads "-R$ 5,00".
    return number < 0 && !roundsToZero(magnitude, positive) ? u'-' + text : text;
}

// Date format of the host ("dd/mm/yyyy hh:nn") turned into Qt's pattern ("dd/MM/yyyy HH:mm").
QString qtDatePattern(const QString& format)
{
    QString pattern;
    // Decides what "m" means: minutes after an hour field, months elsewhere. "dd/mm hh:mm" becomes
    // "dd/MM HH:mm". Separators leave the flag as it is, so the colon does not break the link.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            // A quote that is not closed takes the rest of the format as literal text.
            const QString literal = format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            // A single quote inside the literal is doubled, which is how Qt's patterns write one.
            pattern += u'\'' + QString(literal).replace(u'\'', QLatin1String("''")) + u'\'';
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        // Upper and lower case count as the same letter, so "DD" and "dd" are read alike.
        while (i + run < format.size() && format[i + run].toLower() == lower)
            ++run;
        const int n = int(run);
        switch (lower.unicode()) {
        case 'd': pattern += n > 4 ? QStringLiteral("dd/MM/yyyy") : QString(n, u'd'); afterHour = false; break;
        case 'm': pattern += afterHour ? QString(std::min(n, 2), u'm') : QString(std::min(n, 4), u'M'); afterHour = false; break;
        case 'y': pattern += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); afterHour = false; break;
        // Hours are on the 24-hour clock, since Qt's "H" ignores AM and PM.
        case 'h': pattern += QString(std::min(n, 2), u'H'); afterHour = true; break;
        case 'n': pattern += QString(std::min(n, 2), u'm'); afterHour = false; break;
        case 's': pattern += QString(std::min(n, 2), u's'); break;
        case 'z': pattern += QStringLiteral("zzz"); break;
        default:
            // Other letters are quoted so that Qt prints them instead of reading them as pattern
            // codes.
            if (c.isLetter())
                pattern += u'\'' + QString(run, c) + u'\'';
            else
                pattern += QString(run, c);
        }
        i += run;
    }
    return pattern;
}

// Writes four digits for width 4 and two for other widths, with leading zeros: 7 gives "07".
// Higher digits are cut off, so the number must fit and not be negative.
void appendDigits(QString& text, int number, int width)
{
    for (int divisor = width == 4 ? 1000 : 10; divisor > 0; divisor /= 10)
        text += QChar(u'0' + (number / divisor) % 10);
}

// "dd/MM/yyyy" and "dd/MM/yyyy HH:mm:ss" of a four-digit year, written directly: a large list asks
// this for every date cell, and the locale's pattern machinery cost most of that.
QString defaultDateText(const QDate& day, const QTime& time, bool withTime)
{
    QString text;
    // The length of "dd/MM/yyyy HH:mm:ss", so the text is allocated once.
    text.reserve(19);
    appendDigits(text, day.day(), 2);
    text += u'/';
    appendDigits(text, day.month(), 2);
    text += u'/';
    appendDigits(text, day.year(), 4);
    if (withTime) {
        text += u' ';
        appendDigits(text, time.hour(), 2);
        text += u':';
        appendDigits(text, time.minute(), 2);
        text += u':';
        appendDigits(text, time.second(), 2);
    }
    return text;
}

QString formatDate(const QDateTime& moment, const QString& format)
{
    if (!moment.isValid())
        return {};
    // Day and month names come out in Portuguese whatever the system's language.
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // A number format set on a date column falls back to the default date text instead of being
    // read as a pattern.
    if (format.isEmpty() || format.contains(u'0') || format.contains(u'#')) {
        const QDate day = moment.date();
        const QTime time = moment.time();
        // Midnight is taken as "no time given", so a moment at exactly 00:00:00 shows its date
        // alone.
        const bool withTime = time != QTime(0, 0);
        // The direct writer holds four year digits; other years go through the locale below.
        if (day.year() >= 1000 && day.year() <= 9999)
            return defaultDateText(day, time, withTime);
        return brazil.toString(moment, withTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
    }
    return brazil.toString(moment, qtDatePattern(format));
}

} // namespace

// No reset is signalled here because no view can be attached yet. Later changes to columns or rows
// must be announced.
DatasetModel::DatasetModel(db::Dataset& dataset, const QList<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(&dataset), m_givenColumns(columns)
{
    connect(&dataset, &db::Dataset::aboutToReset, this, &DatasetModel::datasetAboutToReset);
    connect(&dataset, &db::Dataset::wasReset, this, &DatasetModel::datasetWasReset);
    connect(&dataset, &db::Dataset::valueChanged, this, &DatasetModel::datasetValueChanged);
    connect(&dataset, &db::Dataset::rowsAppended, this, &DatasetModel::datasetRowsAppended);
    connect(&dataset, &QObject::destroyed, this, &DatasetModel::datasetDestroyed);
    resolveColumns();
    m_rowCount = dataset.rowCount();
}

int DatasetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::checkColumn() const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].checkBox)
            return i;
    return -1;
}

// The format is written to both lists because resolveColumns rebuilds m_columns from
// m_givenColumns at each reset and would otherwise lose it.
void DatasetModel::setColumnFormat(int column, const QString& format)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].format == format)
        return;
    m_columns[column].format = format;
    for (auto& definition : m_givenColumns)
        if (definition.field.compare(m_columns[column].field, Qt::CaseInsensitive) == 0)
            definition.format = format;
    if (m_rowCount > 0)
        emit dataChanged(index(0, column), index(m_rowCount - 1, column));
}

void DatasetModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].visible == visible)
        return;
    // Visibility is a flag; the column keeps its number and its data, and hiding it is up to the
    // view.
    m_columns[column].visible = visible;
    for (auto& definition : m_givenColumns)
        if (definition.field.compare(m_columns[column].field, Qt::CaseInsensitive) == 0)
            definition.visible = visible;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetModel::setIncludeRemainingFields(bool include)
{
    if (m_includeRemaining == include)
        return;
    // The number of columns may change, so views must start over; the rows stay as they are.
    beginResetModel();
    m_includeRemaining = include;
    resolveColumns();
    endResetModel();
}

void DatasetModel::setColouring(Colouring colouring)
{
    m_colouring = std::move(colouring);
    // Names the one role affected, so views know the values did not change. Without rows or
    // columns there is no valid cell to report.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1), {Qt::ForegroundRole});
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // Uses the count last announced, not the dataset's own, because Qt views break if it changes
    // outside a begin and end pair. Cells of a table have no children, hence the 0.
    return parent.isValid() ? 0 : m_rowCount;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

db::Value DatasetModel::cell(int row, int column) const
{
    // Guards against a dataset changed while its controls were disabled and not yet reset here.
    if (!m_dataset || row < 0 || row >= m_dataset->rowCount())
        return {};
    // The column must be in range; data checks the index before calling.
    const int field = m_fieldIndex.at(size_t(column));
    // A column whose field the dataset lacks has index -1 and shows as empty instead of failing.
    if (field < 0 || field >= m_dataset->columnCount())
        return {};
    return m_dataset->value(row, field);
}

// The first rule that fits wins: the definition's own alignment, centre for check boxes, right for
// number fields, left for the rest. The field's kind decides, not the cell's value, so a column
// lines up even where cells are empty.
QVariant DatasetModel::alignment(int column) const
{
    const GridColumn& definition = m_columns[column];
    if (definition.alignment != Qt::Alignment())
        return QVariant::fromValue(definition.alignment);
    if (definition.checkBox)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    const int field = m_fieldIndex.at(size_t(column));
    if (m_dataset && field >= 0 && field < m_dataset->columnCount()) {
        const auto kind = m_dataset->columnKind(field);
        if (kind == db::Value::Kind::Number || kind == db::Value::Kind::Integer)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    const GridColumn& definition = m_columns[column];
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column gives no text, or its 0 or 1 would appear beside the box.
        return definition.checkBox ? QVariant() : QVariant(displayText(cell(row, column), definition.format));
    case Qt::EditRole:
    case TypedValueRole:
        // Hands out the value itself instead of its text: as text, "10" would come before "9".
        return typedValue(cell(row, column));
    case Qt::CheckStateRole:
        if (!definition.checkBox)
            return {};
        return cell(row, column).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return alignment(column);
    case Qt::ForegroundRole: {
        if (!m_colouring)
            return {};
        const auto colour = m_colouring(row, column);
        // No colour from the rule gives an empty answer, which leaves the choice to the view.
        return colour ? QVariant(QBrush(*colour)) : QVariant();
    }
    case DisplayFormatRole:
        return definition.format;
    case DatasetRowRole:
        return row;
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Ticks are the one edit accepted; the rest is refused and leaves the dataset untouched.
    if (role != Qt::CheckStateRole || !index.isValid()
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int row = index.row();
    const int field = m_fieldIndex.at(size_t(index.column()));
    // The row is checked against the dataset as well, because it may have shrunk without this
    // model being told yet.
    if (!m_columns[index.column()].checkBox || !m_dataset || row >= m_dataset->rowCount() || field < 0
        || field >= m_dataset->columnCount())
        return false;
    // A partly checked state is stored as 0.
    const bool checked = value.toInt() == Qt::Checked;
    // Posted at once; the dataset tells every view of it through valueChanged.
    m_dataset->setValue(row, field, db::Value(qint64(checked ? 1 : 0)));
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // ItemIsEditable is left out, so views open no text editor.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_columns[index.column()].checkBox)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row numbers start at 1 for the user: section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rowCount ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].caption;
}

QString DatasetModel::displayText(const db::Value& value, const QString& format)
{
    switch (value.kind()) {
    case db::Value::Kind::Null:
        return {};
    case db::Value::Kind::Number:
    case db::Value::Kind::Integer:
        // Integers without a number format skip the conversion to double, which would alter values
        // beyond 2 to the 53rd. They also get no thousands dots.
        if (value.kind() == db::Value::Kind::Integer && (format.isEmpty() || (!format.contains(u'0') && !format.contains(u'#'))))
            return QString::number(value.toInt());
        return formatNumber(value.toDouble(), format);
    case db::Value::Kind::DateTime:
        return formatDate(value.toDateTime(), format);
    default:
        return value.toString();
    }
}

QVariant DatasetModel::typedValue(const db::Value& value)
{
    return value.toVariant();
}

// The flag makes repeated announcements open one reset, since beginResetModel must be matched by
// one endResetModel.
void DatasetModel::datasetAboutToReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::datasetWasReset()
{
    // A reset that came without its announcement is opened here, so the pair stays balanced.
    if (!m_resetting)
        beginResetModel();
    // Fields may have moved or gone, so columns and row count are renewed before endResetModel,
    // when views start reading again.
    resolveColumns();
    m_rowCount = m_dataset ? m_dataset->rowCount() : 0;
    // Cleared before endResetModel because listeners run inside that call, and a change they make
    // to the dataset must not be dropped as part of the reset.
    m_resetting = false;
    endResetModel();
}

void DatasetModel::datasetValueChanged(int row, int)
{
    // Changes made during a reset or with controls disabled are not passed on one by one, and rows
    // not yet announced have no cell to report.
    if (m_resetting || (m_dataset && m_dataset->controlsDisabled()) || row < 0 || row >= m_rowCount
        || m_columns.isEmpty())
        return;
    // The whole row: a colouring rule may read any field of it.
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DatasetModel::datasetRowsAppended(int first, int last)
{
    if (m_resetting || !m_dataset || m_dataset->controlsDisabled() || last < first)
        return;
    // Rows were missed, for instance appended while controls were disabled: with 10 rows known and
    // 12 arriving first, an insert would leave a gap, so the model starts over with the dataset's
    // count.
    if (first != m_rowCount) {
        beginResetModel();
        m_rowCount = m_dataset->rowCount();
        endResetModel();
        return;
    }
    beginInsertRows({}, first, last);
    // Set between begin and end, as Qt requires, and only as far as announced: rows 3 to 4 added
    // to 3 rows make 5.
    m_rowCount = last + 1;
    endInsertRows();
}

void DatasetModel::datasetDestroyed()
{
    beginResetModel();
    m_rowCount = 0;
    // The columns stay, so headers keep their captions, while the -1 entries keep cell and
    // alignment from asking for a field.
    m_fieldIndex.assign(m_fieldIndex.size(), -1);
    endResetModel();
}

// Changes the column list without telling the views, so call it inside a reset or from the
// constructor.
void DatasetModel::resolveColumns()
{
    m_columns = m_givenColumns;
    if (m_includeRemaining && m_dataset) {
        // Dataset fields without a definition are added behind the given columns as hidden ones,
        // so the given columns keep their numbers.
        for (const QString& name : m_dataset->columnNames()) {
            bool named = false;
            for (const auto& definition : m_givenColumns)
                named = named || definition.field.compare(name, Qt::CaseInsensitive) == 0;
            if (!named)
                m_columns.append(GridColumn::hidden(name));
        }
    }
    // Rebuilt in the order of m_columns, one entry for each, because other methods use the same
    // column number in both lists.
    m_fieldIndex.clear();
    for (const auto& definition : m_columns)
        m_fieldIndex.push_back(m_dataset ? m_dataset->columnIndex(definition.field) : -1);
}

} // namespace platform
