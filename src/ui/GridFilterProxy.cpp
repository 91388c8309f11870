/*
 * Filters grid rows by a search text, sorts them by typed value and translates view rows back to
 * dataset rows. The filter is folded once when it is set and cell texts are folded as they are
 * tested, so both sides meet without case or accents. Searching reads the text the user sees,
 * sorting the native value behind it.
 */
#include "ui/GridFilterProxy.h"

#include "ui/DatasetModel.h"
#include "ui/GridRoles.h"

#include <QDateTime>

namespace platform {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// -1, 0 or 1; nulls first, then numbers and dates by value, text by the user's collation.
int compareTyped(const QVariant& left, const QVariant& right)
{
    const bool leftNull = !left.isValid() || left.isNull();
    const bool rightNull = !right.isValid() || right.isNull();
    // Two nulls are equal, so neither is less than the other; a single null settles the order
    // before the types are looked at.
    if (leftNull || rightNull)
        return leftNull == rightNull ? 0 : (leftNull ? -1 : 1);
    if (isNumber(left) && isNumber(right)) {
        // Whole numbers stay integers here because double cannot tell 9007199254740993 from
        // 9007199254740992.
        if (left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong) {
            const qint64 a = left.toLongLong();
            const qint64 b = right.toLongLong();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const double a = left.toDouble();
        const double b = right.toDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (left.typeId() == QMetaType::QDateTime && right.typeId() == QMetaType::QDateTime) {
        const QDateTime a = left.toDateTime();
        const QDateTime b = right.toDateTime();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const int text = QString::localeAwareCompare(left.toString(), right.toString());
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

} // namespace

GridFilterProxy::GridFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    // By display text "1.234,50" would sort before "9,00"; the typed value puts 9 first.
    setSortRole(TypedValueRole);
}

void GridFilterProxy::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    // A text of blanks becomes an empty filter, which lets every row through.
    m_foldedFilter = folded(text.trimmed());
    invalidateFilter();
}

QString GridFilterProxy::folded(const QString& text)
{
    // Form D splits "ã" into "a" and a combining tilde; the loop drops the tilde, so "São" ends as
    // "sao".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            result += c;
    return result.toCaseFolded();
}

bool GridFilterProxy::columnSearched(int sourceColumn) const
{
    const auto* model = qobject_cast<const DatasetModel*>(sourceModel());
    if (!model)
        return true;
    // Visibility is read while filtering, so a change to it shows in the rows only after
    // searchedColumnsChanged().
    const GridColumn& column = model->column(sourceColumn);
    return column.visible && !column.checkBox;
}

bool GridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_foldedFilter.isEmpty())
        return true;
    const QAbstractItemModel* model = sourceModel();
    const int columns = model->columnCount(sourceParent);
    for (int column = 0; column < columns; ++column) {
        if (!columnSearched(column))
            continue;
        const QString text = model->data(model->index(sourceRow, column, sourceParent), Qt::DisplayRole).toString();
        // Cells are tested one by one, so a text that spans two columns finds nothing.
        if (!text.isEmpty() && folded(text).contains(m_foldedFilter))
            return true;
    }
    return false;
}

bool GridFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return compareTyped(left.data(sortRole()), right.data(sortRole())) < 0;
}

int GridFilterProxy::datasetRow(int viewRow) const
{
    const QModelIndex source = mapToSource(index(viewRow, 0));
    if (!source.isValid())
        return -1;
    const QVariant row = source.data(DatasetRowRole);
    // A source model that gives no DatasetRowRole is taken to have its rows in dataset order.
    return row.isValid() ? row.toInt() : source.row();
}

QList<int> GridFilterProxy::viewDatasetRows() const
{
    QList<int> rows;
    const int count = rowCount();
    rows.reserve(count);
    for (int viewRow = 0; viewRow < count; ++viewRow)
        rows << datasetRow(viewRow);
    return rows;
}

} // namespace platform
