/*
 * Shows one dataset as a table that can be filtered, sorted and ticked, with totals underneath.
 * Rows go from the dataset through DatasetModel and GridFilterProxy to the table; ticks are
 * written straight to the dataset and come back as model signals, which redraw cells and schedule
 * one recount of the totals. Row numbers come in two kinds, view rows and dataset rows, and must
 * be mapped through the proxy before they reach the dataset. Two flags stop feedback:
 * m_syncingCurrent while the current row is copied between table and dataset, m_fitting while code
 * rather than the user sets widths.
 */
#include "ui/DatasetGrid.h"

#include "db/Dataset.h"
#include "ui/GridFilterProxy.h"
#include "core/GridLocalizer.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

// A view that is neither a table nor a tree has no header to ask, so its columns come back
// complete and in model order.
QList<int> visibleViewColumns(const QAbstractItemView& view)
{
    QList<int> columns;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return columns;
    const QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<const QTableView*>(&view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<const QTreeView*>(&view))
        header = tree->header();
    const int count = model->columnCount();
    for (int column = 0; column < count; ++column)
        if (!header || !header->isSectionHidden(column))
            columns << column;
    // The loop gathers model order; the user may have dragged columns. With three columns and the
    // third dragged to the front, 0, 1, 2 becomes 2, 0, 1.
    if (header)
        std::stable_sort(columns.begin(), columns.end(),
                         [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    return columns;
}

// Leaves the colour of highlighted rows to the view unless asked to recolour them too.
class DatasetGrid::CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool recolourSelected = false;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // Kept because the base class writes the model's foreground colour into the option's
        // palette, and selected rows may have to get the view's own colours back.
        const QPalette original = option->palette;
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // Selected text is drawn with HighlightedText, not Text, so the row's colour must be
        // copied there to show. A cell without a colour keeps the highlight colour.
        if (recolourSelected) {
            if (foreground.canConvert<QBrush>())
                option->palette.setBrush(QPalette::HighlightedText, qvariant_cast<QBrush>(foreground));
            return;
        }
        // The palette has separate brushes for a focused, an unfocused and a disabled window;
        // restoring one group would let the row's colour show in the others.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setBrush(group, QPalette::Text, original.brush(group, QPalette::Text));
            option->palette.setBrush(group, QPalette::HighlightedText, original.brush(group, QPalette::HighlightedText));
        }
    }
};

// Footer bar drawing each summary under its column, following column widths and scrolling.
class DatasetGrid::Footer : public QWidget {
public:
    Footer(QTableView* view, QWidget* parent) : QWidget(parent), m_view(view)
    {
        // One line of text plus 8 pixels of air, taken from the font in use when the footer is
        // made.
        setFixedHeight(fontMetrics().height() + 8);
    }

    void setItems(std::vector<std::pair<int, QString>> items)
    {
        // Column numbers here are model columns; paintEvent turns them into positions at each
        // repaint, so widths and scrolling need no new items.
        m_items = std::move(items);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect().topLeft(), rect().topRight());
        painter.setPen(palette().color(QPalette::WindowText));
        const QHeaderView* header = m_view->horizontalHeader();
        // Left edge of the cells in footer coordinates, past the row-number header. If the
        // viewport starts at 31 in the shared parent and the footer at 0, a column at viewport
        // position 100 is drawn at 131. mapTo needs the footer's parent to be an ancestor of the
        // viewport.
        const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        for (const auto& [column, text] : m_items) {
            if (header->isSectionHidden(column))
                continue;
            // sectionViewportPosition has the horizontal scroll already taken off, so no scroll
            // offset is added.
            const QRect cell(origin + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
            // Eliding on the left keeps the last digits in sight. The 6 is the 3-pixel margin on
            // both sides: a 60-pixel column leaves 54 for text, and max stops a very narrow one
            // from giving a negative width.
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                             fontMetrics().elidedText(text, Qt::ElideLeft, std::max(0, cell.width() - 6)));
        }
    }

private:
    QTableView* m_view;
    std::vector<std::pair<int, QString>> m_items;
};

// Builds the chain from model to proxy to table first, then the footer, then the signals, since
// later steps use the objects made by earlier ones.
DatasetGrid::DatasetGrid(db::Dataset& dataset, const QList<GridColumn>& columns, QWidget* parent)
    : QWidget(parent), m_dataset(dataset)
{
    m_model = new DatasetModel(dataset, columns, this);
    m_proxy = new GridFilterProxy(this);
    m_proxy->setSourceModel(m_model);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(GridLocalizer::text(QLatin1String(GridLocalizer::FilterPrompt), QStringLiteral("Filtrar...")));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &GridFilterProxy::setFilterText);

    m_view = new QTableView(this);
    m_delegate = new CellDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // No sort until the user asks: the view starts in the dataset's order.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Must follow the clearing of the indicator: turning sorting on sorts at once by the section
    // the indicator shows.
    m_view->setSortingEnabled(true);

    m_footer = new Footer(m_view, this);
    m_footer->hide();
    m_tickedLabel = new QLabel(this);
    m_tickedLabel->setObjectName(QStringLiteral("lblMarcados"));
    m_tickedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tickedLabel->hide();
    // Both objects are watched because key presses reach the table itself while mouse presses
    // reach its viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_tickedLabel);

    // The order matters: fitting skips hidden columns, so visibility comes first, and the user's
    // widths come last to win over the fitted ones. The anchor is a dataset row number and may
    // mean another row after a reload.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnVisibility();
        fitColumnsToContents();
        applySavedWidths();
        m_anchorRow = -1;
    });
    connect(m_proxy, &QAbstractItemModel::columnsInserted, this, &DatasetGrid::applyColumnVisibility);
    // Filtering, sorting and edits reach the totals through these signals; scheduleTotals merges a
    // burst of them into one recount.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DatasetGrid::scheduleTotals);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DatasetGrid::scheduleTotals);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DatasetGrid::scheduleTotals);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DatasetGrid::scheduleTotals);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DatasetGrid::scheduleTotals);

    auto* header = m_view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    // Hiding a column is also reported as a resize, to 0; the size test keeps that from replacing
    // the remembered width.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Only the user's own widths are kept; fitting to the contents follows the rows.
        if (!m_fitting && size > 0 && column < m_model->columnCount())
            m_savedWidths.insert(m_model->column(column).field.toUpper(), size);
    });
    connect(header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));

    // Connected after setModel, which gives the table a new selection model; an earlier connection
    // would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewCurrentChanged(current); });
    connect(&dataset, &db::Dataset::currentRowChanged, this, &DatasetGrid::datasetCurrentChanged);

    // The model was filled before the reset handler was connected, so its first pass is done by
    // hand, and the table is then moved to the row the dataset already stands on.
    applyColumnVisibility();
    fitColumnsToContents();
    datasetCurrentChanged(dataset.currentRow());
}

DatasetGrid::~DatasetGrid() = default;

void DatasetGrid::fitColumnsToContents()
{
    // Column by column: sizing the whole table to its contents would also shrink the column that
    // fills the width, leaving a grey band after a reload.
    const QScopedValueRollback fitting(m_fitting, true);
    QHeaderView* header = m_view->horizontalHeader();
    int lastVisible = -1;
    // Walks from the right in visual order, because the column filling the width is the last one
    // shown, which after a drag need not be the last of the model.
    for (int visual = header->count() - 1; visual >= 0 && lastVisible < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastVisible = header->logicalIndex(visual);
    for (int column = 0; column < header->count(); ++column) {
        // Sections in a resize mode other than Interactive get their size from the header, so they
        // are left to it.
        if (header->isSectionHidden(column) || header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue;
        if (header->stretchLastSection() && column == lastVisible)
            continue;
        m_view->resizeColumnToContents(column);
    }
}

void DatasetGrid::setColouring(DatasetModel::Colouring colouring)
{
    m_model->setColouring(std::move(colouring));
}

void DatasetGrid::setRecolourSelectedRows(bool recolour)
{
    if (m_delegate->recolourSelected == recolour)
        return;
    m_delegate->recolourSelected = recolour;
    // The rule changes painting and no data, so a repaint is enough and the totals are not
    // recounted.
    m_view->viewport()->update();
}

// The flag is stored in the model as well as the view, because applyColumnVisibility copies it
// back after a reset and would undo a change made in the view alone. An unknown field is ignored.
void DatasetGrid::setColumnVisible(const QString& field, bool visible)
{
    const int column = m_model->columnOf(field);
    if (column < 0)
        return;
    m_model->setColumnVisible(column, visible);
    m_view->setColumnHidden(column, !visible);
    m_proxy->searchedColumnsChanged();
}

// Model column numbers are used on the view as they are, here and in the width and sort code. This
// holds while the proxy keeps the model's columns in place.
void DatasetGrid::applyColumnVisibility()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_view->setColumnHidden(column, !m_model->column(column).visible);
}

// Recounts at once instead of scheduling, so the texts match the new list before the caller goes
// on.
void DatasetGrid::setTotals(const QList<GridTotal>& totals)
{
    m_totals = totals;
    m_footer->setVisible(!m_totals.isEmpty());
    updateTotals();
}

// Relies on updateTotals storing one text per total in the same order, so position i serves both
// lists. A pending recount runs first; otherwise a caller just after an edit would get old text.
QString DatasetGrid::totalText(const QString& field) const
{
    if (m_totalsPending)
        updateTotals();
    for (qsizetype i = 0; i < m_totals.size(); ++i)
        if (m_totals[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return m_totalTexts.at(size_t(i));
    return {};
}

// Totals whose field has no column are left out here, although totalText still answers for them.
std::vector<std::pair<int, QString>> DatasetGrid::footerTexts() const
{
    std::vector<std::pair<int, QString>> texts;
    for (const GridTotal& total : m_totals)
        if (const int column = m_model->columnOf(total.field); column >= 0)
            texts.emplace_back(column, totalText(total.field));
    return texts;
}

// Computed afresh from the rows in view, not from the stored texts, so a pending recount does not
// matter. A sum stays a number with its format beside it; a count of 12 without a format becomes
// the text "Total: 12".
QList<WorkbookExport::FooterCell> DatasetGrid::footerCells() const
{
    QList<WorkbookExport::FooterCell> cells;
    const QList<int> rows = m_proxy->viewDatasetRows();
    for (const GridTotal& total : m_totals) {
        const int column = m_model->columnOf(total.field);
        if (column < 0)
            continue;
        if (total.kind == GridTotal::Kind::Count) {
            cells.append({column, QStringLiteral("Total: ") + summaryText(total, rows), QString()});
            continue;
        }
        cells.append({column, sumOf(total.field, rows), total.format});
    }
    return cells;
}

void DatasetGrid::setTickedTotals(const QList<GridTotal>& totals)
{
    m_tickedTotals = totals;
    m_tickedLabel->setVisible(!m_tickedTotals.isEmpty());
    updateTotals();
}

// The label holds the text, so a recount still waiting must run before it is read.
QString DatasetGrid::tickedTotalsText() const
{
    if (m_totalsPending)
        updateTotals();
    return m_tickedLabel->text();
}

// Returns dataset row numbers in view order. A ticked row hidden by the filter is not in it, and a
// closed dataset or missing check field gives an empty list.
QList<int> DatasetGrid::tickedViewRows() const
{
    QList<int> ticked;
    const int field = m_dataset.isOpen() ? m_dataset.columnIndex(checkField()) : -1;
    if (field < 0)
        return ticked;
    // The bounds test covers a view that still lists rows the dataset has since lost.
    for (int row : m_proxy->viewDatasetRows())
        if (row >= 0 && row < m_dataset.rowCount() && m_dataset.value(row, field).toInt() == 1)
            ticked.append(row);
    return ticked;
}

// Count is the number of rows given, whatever their fields hold. With the format "0000", 12 rows
// read "0012"; without a format, "12".
QString DatasetGrid::summaryText(const GridTotal& total, const QList<int>& rows) const
{
    if (total.kind == GridTotal::Kind::Count) {
        const qint64 count = rows.size();
        return total.format.isEmpty() ? QString::number(count) : DatasetModel::displayText(db::Value(count), total.format);
    }
    return DatasetModel::displayText(db::Value(sumOf(total.field, rows)), total.format);
}

// A closed dataset or unknown field sums to 0. The sum is a plain double; rounding is left to the
// display format.
double DatasetGrid::sumOf(const QString& field, const QList<int>& rows) const
{
    const int column = m_dataset.isOpen() ? m_dataset.columnIndex(field) : -1;
    double sum = 0.0;
    if (column >= 0)
        for (int row : rows)
            if (row >= 0 && row < m_dataset.rowCount())
                sum += m_dataset.value(row, column).toDouble();
    return sum;
}

void DatasetGrid::scheduleTotals()
{
    if ((m_totals.isEmpty() && m_tickedTotals.isEmpty()) || m_totalsPending)
        return;
    // Once per burst of changes: a selection command changes every row of the view.
    m_totalsPending = true;
    // Runs when the event loop is next free. The flag is tested again because a getter or
    // setTotals may have recounted meanwhile, and passing this as context drops the call if the
    // grid is gone.
    QTimer::singleShot(0, this, [this] {
        if (m_totalsPending)
            updateTotals();
    });
}

// Const so that the getters can bring the totals up to date on demand; the stored texts and the
// pending flag are mutable for this reason.
void DatasetGrid::updateTotals() const
{
    m_totalsPending = false;
    m_totalTexts.clear();
    std::vector<std::pair<int, QString>> items;
    const QList<int> rows = m_proxy->viewDatasetRows();
    for (const GridTotal& total : m_totals) {
        QString text = summaryText(total, rows);
        if (total.kind == GridTotal::Kind::Count)
            text = QStringLiteral("Total: ") + text;
        // Stored even when the field has no column, because skipping one would shift the positions
        // totalText relies on.
        m_totalTexts.push_back(text);
        const int column = m_model->columnOf(total.field);
        if (column >= 0)
            items.emplace_back(column, text);
    }
    m_footer->setItems(std::move(items));
    if (m_tickedTotals.isEmpty())
        return;
    const QList<int> ticked = tickedViewRows();
    QStringList parts;
    // A count of 3 captioned "Qtd" and a sum of 150 captioned "Valor" with format "0.00" end as
    // "Marcados — Qtd: 3 | Valor: 150,00". The two-argument arg fills both places in one pass, so
    // a "%2" inside a caption stays as it is.
    for (const GridTotal& total : m_tickedTotals)
        parts << QStringLiteral("%1: %2").arg(total.caption, summaryText(total, ticked));
    m_tickedLabel->setText(QStringLiteral("Marcados — ") + parts.join(QStringLiteral(" | ")));
}

// The fallback lets the bulk commands and ticked totals work without a check-box column. Space and
// Shift+click test checkColumn themselves and do nothing without one.
QString DatasetGrid::checkField() const
{
    const int column = m_model->checkColumn();
    return column >= 0 ? m_model->column(column).field : QStringLiteral("SELECIONADO");
}

// Invert treats whatever is not 1 as unticked, so 0 and 5 both become 1. A change outside the enum
// leaves the value alone.
qint64 DatasetGrid::changedSelection(SelectionChange change, qint64 current)
{
    switch (change) {
    case SelectionChange::Unselect: return 0;
    case SelectionChange::Select: return 1;
    case SelectionChange::Invert: return current == 1 ? 0 : 1;
    }
    return current;
}

// Rows hidden by the filter keep their ticks. Each write comes back as a change signal, and the
// totals wait until the burst is over.
void DatasetGrid::changeSelection(SelectionChange change)
{
    if (!m_dataset.isOpen())
        return; // nothing listed yet: nothing to select
    const int field = m_dataset.requireColumn(checkField());
    // Taken before the first change: a view sorted by the check column reorders while it runs.
    const QList<int> rows = m_proxy->viewDatasetRows();
    for (int row : rows) {
        // Read row by row, so Invert flips each by its own state: 1, 0, 1 becomes 0, 1, 0.
        const qint64 current = m_dataset.value(row, field).toInt();
        m_dataset.setValue(row, field, db::Value(changedSelection(change, current)));
    }
}

// Builds a style option and runs it through the table's own delegate, so the answer follows the
// same colour rule as painting. The active-window colours are used whether or not the window has
// focus.
QColor DatasetGrid::cellTextColour(int viewRow, int column) const
{
    const QModelIndex index = m_proxy->index(viewRow, column);
    QStyleOptionViewItem option;
    option.initFrom(m_view->viewport());
    option.palette = m_view->palette();
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    const bool selected = m_view->selectionModel()->isSelected(index);
    if (selected)
        option.state |= QStyle::State_Selected;
    m_delegate->initStyleOption(&option, index);
    return option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
}

void DatasetGrid::toggleCurrentRow()
{
    const QModelIndex current = m_view->currentIndex();
    const int row = current.isValid() ? m_proxy->datasetRow(current.row()) : -1;
    if (row < 0 || !m_dataset.isOpen() || m_model->checkColumn() < 0)
        return;
    const int field = m_dataset.requireColumn(checkField());
    const qint64 value = changedSelection(SelectionChange::Invert, m_dataset.value(row, field).toInt());
    m_dataset.setValue(row, field, db::Value(value));
    // A row just ticked starts the next range; unticking clears the anchor, so a following
    // Shift+click ticks just the clicked row.
    m_anchorRow = value == 1 ? row : -1;
}

// Takes a view row, since a range means what the user sees, and ticks dataset rows. It does not
// untick.
void DatasetGrid::tickRangeTo(int viewRow)
{
    const int row = m_proxy->datasetRow(viewRow);
    if (row < 0 || !m_dataset.isOpen() || m_model->checkColumn() < 0)
        return;
    const QList<int> rows = m_proxy->viewDatasetRows();
    // Finds where the anchor stands in the present order. With view rows 4, 0, 7, 2, anchor 0 and
    // a click on view row 3, positions 1 to 3 are ticked: rows 0, 7 and 2. An anchor unset or
    // filtered out gives -1, and the range shrinks to the clicked row.
    const int anchor = rows.indexOf(m_anchorRow);
    const int first = std::min(anchor < 0 ? viewRow : anchor, viewRow);
    const int last = std::max(anchor < 0 ? viewRow : anchor, viewRow);
    const int field = m_dataset.requireColumn(checkField());
    // Taken before the first change: a view sorted by the check column reorders while it runs.
    for (int i = first; i <= last && i < rows.size(); ++i)
        m_dataset.setValue(rows[i], field, db::Value(qint64(1)));
    // The clicked row becomes the new anchor, so further Shift+clicks carry on from it.
    m_anchorRow = row;
    // eventFilter swallows the click, so the table does not move by itself; the dataset's signal
    // moves it through datasetCurrentChanged.
    m_dataset.setCurrentRow(row);
}

// Sees events before the table does. Returning true swallows the event, so the table does not act
// on it a second time.
bool DatasetGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && m_model->checkColumn() >= 0) {
            toggleCurrentRow();
            return true;
        }
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton && m_model->checkColumn() >= 0) {
            // Shift alone; with Ctrl held as well the click goes on to the table.
            if (mouse->modifiers() == Qt::ShiftModifier) {
                tickRangeTo(index.row());
                return true;
            }
            // A click on a check box sets where the next range starts.
            if (m_proxy->mapToSource(index).column() == m_model->checkColumn()) {
                const int row = m_proxy->datasetRow(index.row());
                const int field = m_dataset.isOpen() ? m_dataset.columnIndex(checkField()) : -1;
                // The press comes before the table flips the box, so a stored 0 means the row is
                // about to be ticked and can start a range. Otherwise it is being unticked and the
                // anchor is cleared.
                m_anchorRow = field >= 0 && m_dataset.value(row, field).toInt() == 0 ? row : -1;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Widths and sort are kept by field name rather than column number, so they survive a change in
// column order. The sort keys are left out when no column is sorted.
QVariantMap DatasetGrid::viewState() const
{
    QVariantMap widths;
    for (auto it = m_savedWidths.cbegin(); it != m_savedWidths.cend(); ++it)
        widths.insert(it.key(), it.value());
    QVariantMap state{{QStringLiteral("larguras"), widths}};
    const QHeaderView* header = m_view->horizontalHeader();
    const int sorted = header->sortIndicatorSection();
    if (sorted >= 0 && sorted < m_model->columnCount()) {
        state.insert(QStringLiteral("ordem"), m_model->column(sorted).field);
        state.insert(QStringLiteral("decrescente"), header->sortIndicatorOrder() == Qt::DescendingOrder);
    }
    return state;
}

void DatasetGrid::restoreViewState(const QVariantMap& state)
{
    const QVariantMap widths = state.value(QStringLiteral("larguras")).toMap();
    // Widths of zero or less are dropped, and names are put in upper case because applySavedWidths
    // looks them up that way.
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        if (it.value().toInt() > 0)
            m_savedWidths.insert(it.key().toUpper(), it.value().toInt());
    applySavedWidths();
    const int sorted = m_model->columnOf(state.value(QStringLiteral("ordem")).toString());
    // A sort field that no longer has a column leaves the present order alone.
    if (sorted >= 0)
        m_view->sortByColumn(sorted, state.value(QStringLiteral("decrescente")).toBool() ? Qt::DescendingOrder
                                                                                         : Qt::AscendingOrder);
}

void DatasetGrid::applySavedWidths()
{
    // setColumnWidth fires sectionResized; without the guard its handler would write to
    // m_savedWidths while this loop reads it.
    const QScopedValueRollback fitting(m_fitting, true);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const auto saved = m_savedWidths.constFind(m_model->column(column).field.toUpper());
        if (saved != m_savedWidths.constEnd())
            m_view->setColumnWidth(column, *saved);
    }
}

void DatasetGrid::viewCurrentChanged(const QModelIndex& current)
{
    if (m_syncingCurrent || !current.isValid())
        return;
    const int row = m_proxy->datasetRow(current.row());
    if (row < 0)
        return;
    // Setting the dataset's row makes it signal back; the flag turns that echo away in
    // datasetCurrentChanged.
    m_syncingCurrent = true;
    m_dataset.setCurrentRow(row);
    m_syncingCurrent = false;
}

void DatasetGrid::datasetCurrentChanged(int row)
{
    // The row is checked against the model's count, not the dataset's, because the index below is
    // made by the model.
    if (m_syncingCurrent || row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    // Uses the first column shown, so the current cell is not in a hidden column; column 0 serves
    // when none is visible.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, visibleViewColumns(*m_view).value(0, 0)));
    // A row hidden by the filter has no place in the table, so the table's current row stays where
    // it was.
    if (!index.isValid())
        return;
    m_syncingCurrent = true;
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    m_syncingCurrent = false;
}

} // namespace platform
