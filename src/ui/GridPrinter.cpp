#include "ui/GridPrinter.h"

#include "ui/DatasetGrid.h"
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

int GridPrinter::print(QPrinter& printer) const
{
    const Table& table = *m_table;
    QPainter painter;
    if (!painter.begin(&printer))
        throw norva::Error(QStringLiteral("Não foi possível iniciar a impressão."));

    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    QFont font = QGuiApplication::font();
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF metrics(font, &printer);
    const double rowHeight = std::ceil(metrics.height() * 1.4);
    const double padding = metrics.averageCharWidth() / 2;
    const double topGap = millimetres(printer, kMarginMillimetres - kHeaderFooterMillimetres);

    // Fitted to the page width, keeping the proportions of the view's columns.
    double totalWidth = 0;
    for (const auto& column : table.columns)
        totalWidth += column.width;
    std::vector<double> widths;
    for (const auto& column : table.columns)
        widths.push_back(totalWidth > 0 ? area.width() * column.width / totalWidth : 0);

    const int rowsPerPage = std::max(1, int((area.height() - rowHeight) / rowHeight));
    const int rows = int(table.rows.size());
    const int pages = std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
    const QPen gridPen(kGridLine, 0);

    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            throw norva::Error(QStringLiteral("Não foi possível iniciar uma nova página."));
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Header and footer bands sit in the margins, 6.35 mm from the paper's edges.
        painter.drawText(QRectF(0, -topGap, area.width(), topGap), Qt::AlignLeft | Qt::AlignVCenter, table.title);
        painter.drawText(QRectF(0, area.height(), area.width(), topGap), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages));

        double x = 0;
        painter.setFont(bold);
        for (size_t c = 0; c < table.columns.size(); ++c) {
            const QRectF cell(x, 0, widths[c], rowHeight);
            painter.fillRect(cell, kHeaderShade);
            painter.setPen(gridPen);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), Qt::AlignCenter,
                             QFontMetricsF(bold, &printer).elidedText(table.columns[c].caption, Qt::ElideRight,
                                                                      std::max(0.0, widths[c] - 2 * padding)));
            x += widths[c];
        }
        painter.setFont(font);
        const int first = page * rowsPerPage;
        const int last = std::min(rows, first + rowsPerPage);
        for (int row = first; row < last; ++row) {
            const double y = rowHeight * (row - first + 1);
            x = 0;
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const QRectF cell(x, y, widths[c], rowHeight);
                const auto& value = table.rows[size_t(row)][c];
                painter.setPen(gridPen);
                painter.drawRect(cell);
                if (table.columns[c].checkBox) {
                    const double side = std::min(rowHeight, widths[c]) * 0.55;
                    const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
                    painter.setPen(QPen(Qt::black, 0));
                    painter.drawRect(box);
                    if (value.checked) {
                        painter.drawLine(box.topLeft(), box.bottomRight());
                        painter.drawLine(box.topRight(), box.bottomLeft());
                    }
                } else {
                    painter.setPen(value.colour.value_or(QColor(Qt::black)));
                    painter.drawText(cell.adjusted(padding, 0, -padding, 0),
                                     int((table.columns[c].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                                     metrics.elidedText(value.text, Qt::ElideRight, std::max(0.0, widths[c] - 2 * padding)));
                }
                x += widths[c];
            }
        }
    }
    painter.end();
    return pages;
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
