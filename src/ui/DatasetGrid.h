#pragma once

#include "ui/DatasetModel.h"
#include "ui/WorkbookExport.h"

#include <QColor>
#include <QHash>
#include <QVariantMap>
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

class QAbstractItemView;
class QLabel;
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
    QString caption; // name of the summary where it is shown apart from its column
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
    // The footer's texts by model column, for a printout's last row.
    std::vector<std::pair<int, QString>> footerTexts() const;
    // The footer's summaries for a workbook's last row: sums as numbers, counts as their footer text.
    QList<WorkbookExport::FooterCell> footerCells() const;
    // A line beside the footer with the same kind of summaries over the ticked rows of the view.
    void setTickedTotals(const QList<GridTotal>& totals);
    QString tickedTotalsText() const;
    // Text of a summary over some dataset rows, as the footer writes it (without "Total: ").
    QString summaryText(const GridTotal& total, const QList<int>& rows) const;

    // Column widths by field and the sort order, as the user left them; restored on every reload.
    QVariantMap viewState() const;
    void restoreViewState(const QVariantMap& state);

    // Field edited by the selection commands: the check-box column's, else "SELECIONADO".
    QString checkField() const;
    void selectAll() { changeSelection(SelectionChange::Select); }
    void unselectAll() { changeSelection(SelectionChange::Unselect); }
    void invertSelection() { changeSelection(SelectionChange::Invert); }
    void changeSelection(SelectionChange change);
    static qint64 changedSelection(SelectionChange change, qint64 current);

    // Colour the text of a view cell is drawn with, after colouring and the selected-row rule.
    QColor cellTextColour(int viewRow, int column) const;

    // Space ticks or unticks the current row; Shift+click ticks every row of the view from the last
    // row ticked to the row clicked.
    void toggleCurrentRow();
    void tickRangeTo(int viewRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CellDelegate;
    class Footer;

    void applyColumnVisibility();
    void applySavedWidths();
    QList<int> tickedViewRows() const;
    double sumOf(const QString& field, const QList<int>& rows) const;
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
    QLabel* m_tickedLabel = nullptr;
    QList<GridTotal> m_totals;
    QList<GridTotal> m_tickedTotals;
    QHash<QString, int> m_savedWidths;
    bool m_fitting = false;
    int m_anchorRow = -1; // dataset row last ticked by hand
    mutable std::vector<QString> m_totalTexts;
    mutable bool m_totalsPending = false;
    bool m_syncingCurrent = false;
};

} // namespace platform
