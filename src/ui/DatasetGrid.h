#pragma once

#include "ui/DatasetModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

class QAbstractItemView;
class QLineEdit;
class QModelIndex;
class QTableView;

namespace db {
class Dataset;
}

namespace platform {

class GridFilterProxy;

// A summary shown in the footer under the column of its field, over the rows of the current view.
struct GridTotal {
    enum class Kind { Sum, Count };
    QString field;
    Kind kind = Kind::Sum;
    QString format; // number format of the sum or of the count
};

// Columns of a view the user sees, in the order shown; export and printing follow it.
QList<int> visibleViewColumns(const QAbstractItemView& view);

// Filter bar, table and footer over one dataset. The table's current row follows the dataset's
// current row both ways; the selection commands act on the current view, in view order.
class DatasetGrid : public QWidget {
    Q_OBJECT
public:
    enum class SelectionChange { Unselect = 0, Select = 1, Invert = 2 };

    DatasetGrid(db::Dataset& dataset, const QList<GridColumn>& columns, QWidget* parent = nullptr);
    ~DatasetGrid() override;

    QTableView& view() const { return *m_view; }
    GridFilterProxy& proxy() const { return *m_proxy; }
    DatasetModel& model() const { return *m_model; }
    db::Dataset& dataset() const { return m_dataset; }
    QLineEdit& filterEdit() const { return *m_filter; }

    void setColouring(DatasetModel::Colouring colouring);
    // When false (the default) rows highlighted in the view keep the view's own selected colours.
    void setRecolourSelectedRows(bool recolour);
    void setColumnVisible(const QString& field, bool visible);
    // Sizes the visible columns to their contents, leaving alone the column that fills the width.
    void fitColumnsToContents();

    void setTotals(const QList<GridTotal>& totals);
    // Footer text of a field's summary, empty when it has none.
    QString totalText(const QString& field) const;

    // Field edited by the selection commands: the check-box column's, else "SELECIONADO".
    QString checkField() const;
    void selectAll() { changeSelection(SelectionChange::Select); }
    void unselectAll() { changeSelection(SelectionChange::Unselect); }
    void invertSelection() { changeSelection(SelectionChange::Invert); }
    void changeSelection(SelectionChange change);
    static qint64 changedSelection(SelectionChange change, qint64 current);

    // Colour the text of a view cell is drawn with, after colouring and the selected-row rule.
    QColor cellTextColour(int viewRow, int column) const;

private:
    class CellDelegate;
    class Footer;

    void applyColumnVisibility();
    void scheduleTotals();
    void updateTotals() const;
    void viewCurrentChanged(const QModelIndex& current);
    void datasetCurrentChanged(int row);

    db::Dataset& m_dataset;
    DatasetModel* m_model = nullptr;
    GridFilterProxy* m_proxy = nullptr;
    QLineEdit* m_filter = nullptr;
    QTableView* m_view = nullptr;
    CellDelegate* m_delegate = nullptr;
    Footer* m_footer = nullptr;
    QList<GridTotal> m_totals;
    mutable std::vector<QString> m_totalTexts;
    mutable bool m_totalsPending = false;
    bool m_syncingCurrent = false;
};

} // namespace platform
