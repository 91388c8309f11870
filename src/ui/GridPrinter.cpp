/*
 * Prints a grid view as a paged table to a printer, a PDF file or a preview dialog. The
 * constructor copies the view's visible columns and the model's rows into a Table, so later
 * changes in the grid do not reach the print. print() builds a Sheet, which measures the fonts on
 * the target printer and fits the columns to its page; PagedTablePainter then calls back into the
 * Sheet for headers and lines. printToPdf() and preview() both end in print(), so the page
 * settings must be on the printer before it runs.
 */
#include "ui/GridPrinter.h"

#include "ui/DatasetGrid.h"
#include "ui/PagedTablePainter.h"
#include "core/Error.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace platform {

// Snapshot of the grid that the printing code works from. Every row holds one cell per entry of
// columns, in the same order, and the painting code indexes them together without checking.
struct GridPrinter::Table {
    struct Column {
        QString caption;
        Qt::Alignment alignment;
        double width = 0; // the view's own width, for columns that must share the page
        bool checkBox = false;
        // Ties a printed column to its model column, since hidden columns make the two positions
        // differ; setTotals() matches on it.
        int modelColumn = -1;
    };
    struct Cell {
        QString text;
        std::optional<QColor> colour;
        bool checked = false;
    };
    QString title;
    QStringList heading;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    std::vector<QString> totals; // one per column when the grid has totals
};

namespace {

const QColor kHeaderShade(0xD9, 0xD9, 0xD9);
const QColor kTotalsShade(0xEE, 0xEE, 0xEE);
const QColor kGridLine(0x80, 0x80, 0x80);
constexpr double kFontPoints = 8;
// Type shrinks no further than this; what still does not fit is cut with an ellipsis.
constexpr double kSmallestFontPoints = 6;

// Never returns zero or less: the widths serve as weights in Sheet::fitted(), where a zero would
// leave a wide column no space. Views that are neither table nor tree get 100 for each column.
int viewColumnWidth(const QAbstractItemView& view, int column)
{
    int width = 0;
    if (auto* table = qobject_cast<const QTableView*>(&view))
        width = table->columnWidth(column);
    else if (auto* tree = qobject_cast<const QTreeView*>(&view))
        width = tree->columnWidth(column);
    return width > 0 ? width : 100;
}

// Models answer the alignment either as Qt::Alignment or as a plain int.
Qt::Alignment alignmentOf(const QVariant& value)
{
    if (!value.isValid())
        return Qt::AlignLeft;
    if (value.metaType() == QMetaType::fromType<Qt::Alignment>())
        return value.value<Qt::Alignment>();
    return Qt::Alignment(value.toInt());
}

// The application's font at the size given.
QFont printFont(double points, bool bold)
{
    // Only bold is forced, so an application font that is already bold stays so when bold is
    // false.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    if (bold)
        font.setBold(true);
    return font;
}

// QPrinter is not a QObject; this wrapper gives it a parent, so that it is deleted along with the
// preview dialog.
class PrinterHolder : public QObject {
public:
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace

GridPrinter::GridPrinter(const QAbstractItemView& grid, const QString& title)
{
    auto table = std::make_shared<Table>();
    table->title = title;
    const QAbstractItemModel* model = grid.model();
    const QList<int> columns = visibleViewColumns(grid);
    for (int column : columns) {
        // The first row decides for the whole column. An empty model therefore yields no check-box
        // columns, and with no rows there is nothing to tick.
        const bool checkBox = model->rowCount() > 0
            && (model->flags(model->index(0, column)) & Qt::ItemIsUserCheckable);
        table->columns.push_back({model->headerData(column, Qt::Horizontal).toString(),
                                  alignmentOf(model->index(0, column).data(Qt::TextAlignmentRole)),
                                  double(viewColumnWidth(grid, column)), checkBox, column});
    }
    const int rows = model ? model->rowCount() : 0;
    table->rows.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<Table::Cell> cells;
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            // A cell without a check state reads as 0, unchecked; a partially checked one also
            // prints as an empty box.
            Table::Cell cell{index.data(Qt::DisplayRole).toString(), std::nullopt,
                             index.data(Qt::CheckStateRole).toInt() == Qt::Checked};
            // Models may answer with a colour or a brush, and a QColor converts to QBrush, so one
            // test covers both. Without an answer the colour stays unset and paintRow() uses
            // black.
            const QVariant foreground = index.data(Qt::ForegroundRole);
            if (foreground.canConvert<QBrush>())
                cell.colour = qvariant_cast<QBrush>(foreground).color();
            cells.push_back(std::move(cell));
        }
        table->rows.push_back(std::move(cells));
    }
    m_table = std::move(table);
}

void GridPrinter::setHeading(const QStringList& lines) { m_table->heading = lines; }

void GridPrinter::setTotals(const std::vector<std::pair<int, QString>>& totals)
{
    // Starts from blanks, so each call replaces the earlier totals. Even an empty list turns the
    // totals row on, with blank cells, as long as there are columns. A total for a model column
    // that is not printed is dropped.
    m_table->totals.assign(m_table->columns.size(), QString());
    for (const auto& [modelColumn, text] : totals)
        for (size_t c = 0; c < m_table->columns.size(); ++c)
            if (m_table->columns[c].modelColumn == modelColumn)
                m_table->totals[c] = text;
}

void GridPrinter::applyPageSettings(QPrinter& printer)
{
    // Without full page the painter's origin is the corner inside the margins, which is why Sheet
    // can lay everything out from (0, 0).
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                                      QPageLayout::Millimeter));
}

int GridPrinter::rowCount() const { return int(m_table->rows.size()); }
int GridPrinter::columnCount() const { return int(m_table->columns.size()); }
QString GridPrinter::caption(int column) const { return m_table->columns.at(size_t(column)).caption; }
Qt::Alignment GridPrinter::alignment(int column) const { return m_table->columns.at(size_t(column)).alignment; }
QString GridPrinter::text(int row, int column) const { return m_table->rows.at(size_t(row)).at(size_t(column)).text; }
QStringList GridPrinter::heading() const { return m_table->heading; }
QString GridPrinter::totalText(int column) const
{
    // Covers a table without totals; a negative column becomes a huge size_t and gives an empty
    // text too.
    return size_t(column) < m_table->totals.size() ? m_table->totals[size_t(column)] : QString();
}

// The measures of one printing of the table on a printer, and how its parts are painted.
class GridPrinter::Sheet {
public:
    // Holds references to both arguments, so a Sheet must not outlive them. The area is in the
    // printer's own pixels, the same unit as the font metrics.
    Sheet(const Table& table, const QPrinter& printer)
        : m_table(table),
          m_printer(printer),
          m_area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size())
    {
        // Natural widths at the usual size; a narrower type when they do not fit the page.
        std::vector<double> natural = naturalWidths(kFontPoints);
        const double needed = std::accumulate(natural.begin(), natural.end(), 0.0);
        double points = kFontPoints;
        if (needed > m_area.width()) {
            // Scales the type by the overflow and rounds down to a quarter point: 1000 needed on
            // 850 gives 6.8, then 6.75. With 2000 needed on 1000 the result would be 4 and is held
            // at 6, leaving fitted() to cut the rest.
            points = std::max(kSmallestFontPoints, std::floor(kFontPoints * m_area.width() / needed * 4) / 4);
            natural = naturalWidths(points);
        }
        // Must come before any painting or height: it fills the fonts, metrics, row height and
        // padding that the other methods read.
        setFont(points);
        m_widths = fitted(natural);
    }

    // The rows, then the totals row, under the heading and the captions' row.
    PagedTablePainter::Geometry geometry() const
    {
        // The space above the rows must match what paintHeader() uses: title, heading lines and
        // the captions' row.
        return {headingHeight() + m_rowHeight, m_area.height(), m_rowHeight, 0};
    }
    // The totals take the index just after the last data row; -1 matches no line. lineCount() must
    // count that same extra line, or it would not be paginated.
    int totalsRow() const { return m_table.totals.empty() ? -1 : int(m_table.rows.size()); }
    size_t lineCount() const { return m_table.rows.size() + (m_table.totals.empty() ? 0 : 1); }

    void paintHeader(QPainter& painter, int page, int pageCount) const
    {
        painter.setPen(Qt::black);
        painter.setFont(m_titleFont);
        const double titleHeight = m_titleMetrics->height();
        painter.drawText(QRectF(0, 0, m_area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_table.title);
        painter.setFont(m_font);
        // Shares the title's line, at its right end, so headingHeight() reserves no line for it.
        painter.drawText(QRectF(0, 0, m_area.width(), titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Página %1 de %2").arg(page).arg(pageCount));
        double y = titleHeight;
        for (const QString& line : m_table.heading) {
            painter.drawText(QRectF(0, y, m_area.width(), m_metrics->height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += m_metrics->height();
        }
        const double top = headingHeight();
        painter.setFont(m_bold);
        double x = 0;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            const QRectF cell(x, top, m_widths[c], m_rowHeight);
            painter.fillRect(cell, kHeaderShade);
            // Pen width 0 is cosmetic in Qt: one device pixel at any resolution.
            painter.setPen(QPen(kGridLine, 0));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0), Qt::AlignCenter,
                             m_boldMetrics->elidedText(m_table.columns[c].caption, Qt::ElideRight, textWidth(c)));
            x += m_widths[c];
        }
    }

    void paintRow(QPainter& painter, int row, double top) const
    {
        // Has to be known before the rows are read, because the totals index lies one past the end
        // of m_table.rows.
        const bool totals = row == totalsRow();
        painter.setFont(totals ? m_bold : m_font);
        const QFontMetricsF& metrics = totals ? *m_boldMetrics : *m_metrics;
        double x = 0;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            const QRectF cell(x, top, m_widths[c], m_rowHeight);
            if (totals)
                painter.fillRect(cell, kTotalsShade);
            painter.setPen(QPen(kGridLine, 0));
            painter.drawRect(cell);
            if (totals) {
                painter.setPen(Qt::black);
                // Cutting on the left keeps the last digits of a total that is too long, next to
                // the right edge where it is aligned.
                painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0), Qt::AlignRight | Qt::AlignVCenter,
                                 metrics.elidedText(m_table.totals[c], Qt::ElideLeft, textWidth(c)));
            } else if (m_table.columns[c].checkBox) {
                paintCheckBox(painter, cell, m_table.rows[size_t(row)][c].checked);
            } else {
                const Table::Cell& value = m_table.rows[size_t(row)][c];
                painter.setPen(value.colour.value_or(QColor(Qt::black)));
                painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0),
                                 int((m_table.columns[c].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                                 metrics.elidedText(value.text, Qt::ElideRight, textWidth(c)));
            }
            x += m_widths[c];
        }
    }

private:
    void setFont(double points)
    {
        m_font = printFont(points, false);
        m_bold = printFont(points, true);
        m_titleFont = printFont(points + 2, true);
        // Metrics are tied to the printer; screen metrics would give widths in another resolution
        // than m_area.
        m_metrics.emplace(m_font, &m_printer);
        m_boldMetrics.emplace(m_bold, &m_printer);
        m_titleMetrics.emplace(m_titleFont, &m_printer);
        m_rowHeight = std::ceil(m_metrics->height() * 1.4);
        m_padding = m_metrics->averageCharWidth() / 2;
    }

    double headingHeight() const
    {
        // The extra half line is the gap above the captions: two heading lines take the title's
        // height plus 2.5 text lines.
        return m_titleMetrics->height() + m_metrics->height() * (m_table.heading.size() + 0.5);
    }

    // Each column as wide as its longest text (captions and totals in bold), with its padding.
    std::vector<double> naturalWidths(double points) const
    {
        const QFontMetricsF plain(printFont(points, false), &m_printer);
        const QFontMetricsF bold(printFont(points, true), &m_printer);
        // One average character on each side, twice the m_padding used when painting. The slack
        // keeps a text from being elided in a column of its natural width.
        const double padding = plain.averageCharWidth();
        std::vector<double> widths;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            double width = bold.horizontalAdvance(m_table.columns[c].caption);
            if (m_table.columns[c].checkBox) {
                width = std::max(width, plain.height() * 1.4);
            } else {
                // Measures every cell, and runs a second time when the type is reduced, so the
                // cost grows with rows times columns.
                for (const auto& row : m_table.rows)
                    width = std::max(width, plain.horizontalAdvance(row[c].text));
            }
            if (!m_table.totals.empty())
                width = std::max(width, bold.horizontalAdvance(m_table.totals[c]));
            widths.push_back(std::ceil(width + 2 * padding));
        }
        return widths;
    }

    // Natural widths spread over the page; when they do not fit, the columns wider than an even share
    // give up what is missing, in proportion to the view's widths, and only their texts are cut.
    std::vector<double> fitted(const std::vector<double>& natural) const
    {
        const double page = m_area.width();
        const double sum = std::accumulate(natural.begin(), natural.end(), 0.0);
        std::vector<double> widths = natural;
        if (natural.empty() || sum <= 0)
            return widths;
        // Spare space is shared in proportion to width: 200 and 300 on a page of 1000 become 400
        // and 600.
        if (sum <= page) {
            for (double& width : widths)
                width += (page - sum) * width / sum;
            return widths;
        }
        // Example: natural widths 200, 600 and 700 on a page of 900 give a share of 300. The first
        // column keeps its 200, and the other two divide the remaining 700; with view widths 100
        // and 250 they get 200 and 500.
        const double share = page / double(natural.size());
        double kept = 0, viewWidths = 0;
        for (size_t c = 0; c < natural.size(); ++c) {
            if (natural[c] <= share)
                kept += natural[c];
            else
                viewWidths += m_table.columns[c].width;
        }
        const double rest = std::max(0.0, page - kept);
        // The cap at the natural width can leave space over: with view widths 650 and 50 in that
        // example, the columns get 600 and 50, so 50 of the page is still free for the step below.
        for (size_t c = 0; c < natural.size(); ++c)
            if (natural[c] > share)
                widths[c] = std::min(natural[c], viewWidths > 0 ? rest * m_table.columns[c].width / viewWidths : share);
        // What a long column does not need goes back to the page, spread as before.
        const double used = std::accumulate(widths.begin(), widths.end(), 0.0);
        if (used < page)
            for (double& width : widths)
                width += (page - used) * width / used;
        return widths;
    }

    // Never negative, even when a squeezed column is narrower than its padding.
    double textWidth(size_t column) const { return std::max(0.0, m_widths[column] - 2 * m_padding); }

    void paintCheckBox(QPainter& painter, const QRectF& cell, bool checked) const
    {
        // Based on the shorter side, so the box stays inside a narrow column: a row 40 high and a
        // cell 100 wide give a box of 22.
        const double side = std::min(m_rowHeight, cell.width()) * 0.55;
        const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(box);
        if (checked) {
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomLeft());
        }
    }

    const Table& m_table;
    const QPrinter& m_printer;
    QRectF m_area;
    QFont m_font;
    QFont m_bold;
    QFont m_titleFont;
    // Optional because QFontMetricsF has no default constructor and the type size is known only
    // after the first measuring.
    std::optional<QFontMetricsF> m_metrics;
    std::optional<QFontMetricsF> m_boldMetrics;
    std::optional<QFontMetricsF> m_titleMetrics;
    double m_rowHeight = 0;
    double m_padding = 0;
    std::vector<double> m_widths;
};

int GridPrinter::print(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw norva::Error(QStringLiteral("Não foi possível iniciar a impressão."));
    // Built anew for each printing, since the measures hold only for this printer's resolution and
    // page layout.
    const Sheet sheet(*m_table, printer);
    PagedTablePainter pages;
    pages.header = [&](QPainter& p, int page, int pageCount) { sheet.paintHeader(p, page, pageCount); };
    pages.slice = [&](QPainter& p, const PagedTablePainter::Slice& slice) { sheet.paintRow(p, slice.row, slice.top); };
    // Pagination is finished before painting starts, because the header on the first page already
    // shows the page count. The list has one entry per line, the totals row included.
    const int count = pages.paint(painter, printer,
                                  PagedTablePainter::paginate(sheet.geometry(), std::vector<int>(sheet.lineCount(), 1)));
    // Finishes the document, so printToPdf() looks for the file only after the output is closed.
    painter.end();
    return count;
}

int GridPrinter::printToPdf(const QString& path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Must precede print(), whose Sheet reads the page size and margins from the printer.
    applyPageSettings(printer);
    const QString failure = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path);
    int pages = 0;
    try {
        pages = print(printer);
    } catch (const norva::Error&) {
        // Replaces the general printing error with one that names the file.
        throw norva::Error(failure);
    }
    if (!QFileInfo::exists(path))
        throw norva::Error(failure);
    return pages;
}

QPrintPreviewDialog* GridPrinter::preview(QWidget* parent, bool modal) const
{
    // The printer outlives the preview widgets: a child added after them is deleted after them.
    auto* holder = new PrinterHolder;
    applyPageSettings(holder->printer);
    auto* dialog = new QPrintPreviewDialog(&holder->printer, parent);
    holder->setParent(dialog);
    // The slot may run long after this object is gone, so it keeps its own copy instead of
    // capturing this.
    const GridPrinter printer = *this;
    // Each request prints the whole table again on the target, so a changed page size or
    // orientation in the dialog gets newly fitted columns.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [printer](QPrinter* target) {
        try {
            printer.print(*target);
        } catch (const std::exception&) {
            // A preview that cannot paint stays blank; nothing may leave a slot.
        }
    });
    // A modal preview is already deleted on return, hence the null result. Otherwise the dialog
    // deletes itself when closed, and a caller that keeps the pointer must allow for that.
    if (modal) {
        dialog->exec();
        delete dialog;
        return nullptr;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace platform
