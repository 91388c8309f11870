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
#include <optional>

namespace platform {

struct GridPrinter::Table {
    struct Column {
        QString caption;
        Qt::Alignment alignment;
        double width = 0; // proportion of the page width, by the view's own widths
        bool checkBox = false;
    };
    struct Cell {
        QString text;
        std::optional<QColor> colour;
        bool checked = false;
    };
    QString title;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
};

namespace {

const QColor kHeaderShade(0xD9, 0xD9, 0xD9);
const QColor kGridLine(0x80, 0x80, 0x80);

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

double millimetres(const QPrinter& printer, double mm)
{
    return mm * printer.resolution() / 25.4;
}

// The application's font at 8 points.
QFont printFont(bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(8);
    if (bold)
        font.setBold(true);
    return font;
}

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
        const bool checkBox = model->rowCount() > 0
            && (model->flags(model->index(0, column)) & Qt::ItemIsUserCheckable);
        table->columns.push_back({model->headerData(column, Qt::Horizontal).toString(),
                                  alignmentOf(model->index(0, column).data(Qt::TextAlignmentRole)),
                                  double(viewColumnWidth(grid, column)), checkBox});
    }
    const int rows = model ? model->rowCount() : 0;
    table->rows.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<Table::Cell> cells;
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            Table::Cell cell{index.data(Qt::DisplayRole).toString(), std::nullopt,
                             index.data(Qt::CheckStateRole).toInt() == Qt::Checked};
            const QVariant foreground = index.data(Qt::ForegroundRole);
            if (foreground.canConvert<QBrush>())
                cell.colour = qvariant_cast<QBrush>(foreground).color();
            cells.push_back(std::move(cell));
        }
        table->rows.push_back(std::move(cells));
    }
    m_table = std::move(table);
}

void GridPrinter::applyPageSettings(QPrinter& printer)
{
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

// The measures of one printing of the table on a printer, and how its parts are painted.
class GridPrinter::Sheet {
public:
    Sheet(const Table& table, const QPrinter& printer)
        : m_table(table),
          m_area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()),
          m_font(printFont(false)),
          m_bold(printFont(true)),
          m_metrics(m_font, &printer),
          m_boldMetrics(m_bold, &printer),
          m_topGap(millimetres(printer, kMarginMillimetres - kHeaderFooterMillimetres)),
          m_rowHeight(std::ceil(m_metrics.height() * 1.4)),
          m_padding(m_metrics.averageCharWidth() / 2)
    {
        // Fitted to the page width, keeping the proportions of the view's columns.
        double totalWidth = 0;
        for (const auto& column : table.columns)
            totalWidth += column.width;
        for (const auto& column : table.columns)
            m_widths.push_back(totalWidth > 0 ? m_area.width() * column.width / totalWidth : 0);
    }

    // One line per row, under the captions' row.
    PagedTablePainter::Geometry geometry() const { return {m_rowHeight, m_area.height(), m_rowHeight, 0}; }

    // Header and footer bands sit in the margins, 6.35 mm from the paper's edges.
    void paintHeader(QPainter& painter) const
    {
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, -m_topGap, m_area.width(), m_topGap), Qt::AlignLeft | Qt::AlignVCenter,
                         m_table.title);
        painter.setFont(m_bold);
        double x = 0;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            const QRectF cell(x, 0, m_widths[c], m_rowHeight);
            painter.fillRect(cell, kHeaderShade);
            painter.setPen(QPen(kGridLine, 0));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0), Qt::AlignCenter,
                             m_boldMetrics.elidedText(m_table.columns[c].caption, Qt::ElideRight, textWidth(c)));
            x += m_widths[c];
        }
    }

    void paintFooter(QPainter& painter, int page, int pageCount) const
    {
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, m_area.height(), m_area.width(), m_topGap), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Página %1 de %2").arg(page).arg(pageCount));
    }

    void paintRow(QPainter& painter, int row, double top) const
    {
        painter.setFont(m_font);
        double x = 0;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            const QRectF cell(x, top, m_widths[c], m_rowHeight);
            const Table::Cell& value = m_table.rows[size_t(row)][c];
            painter.setPen(QPen(kGridLine, 0));
            painter.drawRect(cell);
            if (m_table.columns[c].checkBox) {
                paintCheckBox(painter, cell, value.checked);
            } else {
                painter.setPen(value.colour.value_or(QColor(Qt::black)));
                painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0),
                                 int((m_table.columns[c].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                                 m_metrics.elidedText(value.text, Qt::ElideRight, textWidth(c)));
            }
            x += m_widths[c];
        }
    }

private:
    double textWidth(size_t column) const { return std::max(0.0, m_widths[column] - 2 * m_padding); }

    void paintCheckBox(QPainter& painter, const QRectF& cell, bool checked) const
    {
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
    QRectF m_area;
    QFont m_font;
    QFont m_bold;
    QFontMetricsF m_metrics;
    QFontMetricsF m_boldMetrics;
    double m_topGap;
    double m_rowHeight;
    double m_padding;
    std::vector<double> m_widths;
};

int GridPrinter::print(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw norva::Error(QStringLiteral("Não foi possível iniciar a impressão."));
    const Sheet sheet(*m_table, printer);
    PagedTablePainter pages;
    pages.header = [&](QPainter& p, int, int) { sheet.paintHeader(p); };
    pages.footer = [&](QPainter& p, int page, int pageCount) { sheet.paintFooter(p, page, pageCount); };
    pages.slice = [&](QPainter& p, const PagedTablePainter::Slice& slice) { sheet.paintRow(p, slice.row, slice.top); };
    const int count = pages.paint(
        painter, printer, PagedTablePainter::paginate(sheet.geometry(), std::vector<int>(m_table->rows.size(), 1)));
    painter.end();
    return count;
}

int GridPrinter::printToPdf(const QString& path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    applyPageSettings(printer);
    const QString failure = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path);
    int pages = 0;
    try {
        pages = print(printer);
    } catch (const norva::Error&) {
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
    const GridPrinter printer = *this;
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [printer](QPrinter* target) {
        try {
            printer.print(*target);
        } catch (const std::exception&) {
            // A preview that cannot paint stays blank; nothing may leave a slot.
        }
    });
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
