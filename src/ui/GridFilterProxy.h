#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

namespace platform {

// The grid's current view: rows the filter text lets through, in the order the user sorted them.
// Selection commands, export and printing walk this view, never the dataset's own order.
class GridFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridFilterProxy(QObject* parent = nullptr);

    // Rows whose display text of any visible column contains the text, ignoring case and accents.
    void setFilterText(const QString& text);
    // Applies the filter again after the visible columns changed.
    void searchedColumnsChanged() { invalidateFilter(); }

    // Dataset rows of the view, in view order.
    QList<int> viewDatasetRows() const;
    int datasetRow(int viewRow) const;

    // Case and accents folded away, so that "sao" finds "São".
    static QString folded(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool columnSearched(int sourceColumn) const;

    QString m_filterText;
    QString m_foldedFilter;
};

} // namespace platform
