/*
 * Turns the rows of a dataset into a paginated A4 list. print sets up a printer or PDF and passes
 * it to render, which measures first and paints second: it builds one Layout, wraps each row's
 * description and gives the line counts to PagedTablePainter, whose callbacks paint header, footer
 * and row slices. These callbacks take their column positions from the same Layout, so
 * descriptions are drawn at the width they were wrapped for. Cells are read from the dataset again
 * during painting, so its rows must not change while render runs.
 */
#include "ui/InconsistencyReport.h"

#include "db/Dataset.h"
#include "ui/DatasetModel.h"
#include "ui/PagedTablePainter.h"
#include "core/Error.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// All measures in points (1/72 inch); the painter is scaled from device pixels to points.
constexpr double kMargin = 28.0;
constexpr double kPadding = 2.0;

struct ReportColumn {
    const char* caption;
    const char* field;
    double width; // 0: the rest of the line
};

// Entries are printed left to right in this order. The fixed widths add up to 334, so on A4 (595
// points less two margins of 28, or 539) the description gets 205. The entry with width 0 must
// stay last, because it takes everything up to the right edge and Layout::description is the last
// index.
const std::array<ReportColumn, 6> kColumns{{
    {"Empresa", "CODIGO_EMPRESA", 48},
    {"Data", "DATA", 76},
    {"Chave", "CHAVE", 90},
    {"Espécie", "ESPECIE", 48},
    {"Documento", "DOCUMENTO", 72},
    {"Descrição", "DESCRICAO_ERRO", 0},
}};

// A size in points would be converted by the device's resolution and then enlarged again by the
// painter's scale, hence the pixel size. The cast drops fractions: 8.5 would give 8.
QFont reportFont(double size, bool bold = false)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(size)); // pixels of the scaled painter are points on paper
    font.setBold(bold);
    return font;
}

// The lines a text breaks into within a width, at word boundaries where it can.
QStringList wrappedLines(const QString& text, const QFont& font, double width)
{
    QString plain = text;
    plain.remove(u'\r');
    // One character replaces one character, so the line positions reported by the layout still
    // index into plain. QTextLayout breaks at this separator, which makes "a\r\nb" two lines, "a"
    // and "b".
    plain.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(plain, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line is queried: it decides how much text the line
        // takes and where the next one starts.
        line.setLineWidth(width);
        QString part = plain.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines << part;
    }
    // The result has at least one entry even for empty text, so a row without a description still
    // takes up a line and its other columns get printed.
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

// Measures shared by wrapping, pagination and painting. Only the size of the paper rectangle is
// used, not its offset, since the painter's origin already lies inside the margins. On A4 that is
// 539 by 786 points, which puts footerTop at 768.
struct InconsistencyReport::Layout {
    Layout(const QRectF& paper, const db::Dataset& rows)
        : width(paper.width()), height(paper.height()), footerTop(height - 18)
    {
        // The fonts have default initialisers, so they are ready when the constructor body runs.
        // Rounding the line height up keeps successive lines from overlapping.
        const QFontMetricsF metrics(text);
        lineHeight = std::ceil(metrics.lineSpacing());
        ascent = metrics.ascent();
        double x = 0;
        for (size_t i = 0; i < kColumns.size(); ++i) {
            left[i] = x;
            widths[i] = kColumns[i].width > 0 ? kColumns[i].width : width - x;
            x += widths[i];
            fields[i] = rows.columnIndex(QString::fromUtf8(kColumns[i].field));
        }
    }

    static constexpr size_t description = kColumns.size() - 1;
    double width = 0;
    double height = 0;
    double headerBottom = 68;
    double footerTop = 0;
    double lineHeight = 0;
    double ascent = 0;
    std::array<double, kColumns.size()> left{};
    std::array<double, kColumns.size()> widths{};
    std::array<int, kColumns.size()> fields{}; // of the dataset, -1 when absent
    QFont title = reportFont(14, true);
    QFont label = reportFont(9, true);
    QFont text = reportFont(8);
};

// The hook runs first because it may fill the labels that the header reads while painting; calling
// render directly skips it. With an output file the printer check is bypassed, so a PDF can be
// made on a machine without printers.
int InconsistencyReport::print()
{
    if (beforePrint)
        beforePrint();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Relação Inconsistências Contabilização"));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
    if (!m_outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFileName);
    } else if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        throw norva::Error(QStringLiteral("Nenhuma impressora disponível para imprimir o relatório."));
    }
    return render(printer);
}

// The line counts of all rows are collected before the first page is painted, because pagination
// needs them to decide where rows are split.
int InconsistencyReport::render(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw norva::Error(QStringLiteral("Não foi possível iniciar a impressão do relatório."));
    // From here on one unit is one point: at 600 dpi the factor is 600 / 72, about 8.33 device
    // pixels.
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    const Layout layout(device.pageLayout().paintRect(QPageLayout::Point), m_rows);

    // The full description wraps to as many lines as it needs.
    const int descriptionField = layout.fields[Layout::description];
    std::vector<QStringList> descriptions;
    std::vector<int> rowLines;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const db::Value text = descriptionField >= 0 ? m_rows.value(row, descriptionField) : db::Value();
        // The width loses the padding on both sides, so 205 points leave 201 for text. paintRow
        // starts the text one padding in, so both must change together.
        descriptions.push_back(
            wrappedLines(text.toString(), layout.text, layout.widths[Layout::description] - 2 * kPadding));
        rowLines.push_back(int(descriptions.back().size()));
    }

    using platform::PagedTablePainter;
    PagedTablePainter pages;
    pages.header = [&](QPainter& p, int, int) { paintHeader(p, layout); };
    pages.footer = [&](QPainter& p, int page, int) { paintFooter(p, layout, page); };
    pages.slice = [&](QPainter& p, const PagedTablePainter::Slice& slice) {
        paintRow(p, layout, slice.row, descriptions[size_t(slice.row)].mid(slice.firstLine, slice.lineCount),
                 slice.firstLine == 0, slice.top);
    };
    const PagedTablePainter::Geometry geometry{layout.headerBottom, layout.footerTop, layout.lineHeight, kPadding};
    const int count = pages.paint(painter, device, PagedTablePainter::paginate(geometry, rowLines));
    painter.end();
    return count;
}

// Sets its own font and pen, so it does not depend on what was painted before it.
void InconsistencyReport::paintRow(QPainter& painter, const Layout& layout, int row, const QStringList& lines,
                                   bool firstPart, double top) const
{
    painter.setFont(layout.text);
    painter.setPen(Qt::black);
    // The other columns are printed once, beside the first line of the description.
    if (firstPart) {
        // These cells get a single line height and no wrapping, so longer text is cut at the
        // cell's edge. A field the dataset lacks leaves its cell blank.
        for (size_t i = 0; i < Layout::description; ++i) {
            const QString cell = layout.fields[i] >= 0
                ? platform::DatasetModel::displayText(m_rows.value(row, layout.fields[i]), QString()) : QString();
            painter.drawText(QRectF(layout.left[i] + kPadding, top + kPadding, layout.widths[i] - 2 * kPadding,
                                    layout.lineHeight),
                             Qt::AlignLeft | Qt::AlignTop, cell);
        }
    }
    // Drawing at a point places the baseline there, while the cells above are placed by their top
    // edge. Adding the ascent brings the first description line level with them.
    const double left = layout.left[Layout::description] + kPadding;
    for (qsizetype line = 0; line < lines.size(); ++line)
        painter.drawText(QPointF(left, top + kPadding + double(line) * layout.lineHeight + layout.ascent), lines[line]);
}

// The fixed heights used here must end above Layout::headerBottom: the lower rule is at 64 and
// rows may start at 68.
void InconsistencyReport::paintHeader(QPainter& painter, const Layout& layout) const
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(layout.title);
    painter.drawText(QRectF(0, 0, layout.width, 22), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Relação Inconsistências Contabilização"));

    const double half = layout.width / 2;
    // The value box starts 52 points in and is half - 60 wide, so it ends 8 points before the next
    // half. With a width of 539 the first value spans 52 to 261.5.
    const auto labelled = [&](double left, const QString& label, const QString& value) {
        painter.setFont(layout.label);
        painter.drawText(QRectF(left, 28, 52, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setFont(layout.text);
        painter.drawText(QRectF(left + 52, 28, half - 60, 14), Qt::AlignLeft | Qt::AlignVCenter, value);
    };
    labelled(0, QStringLiteral("Empresa:"), companyLabel);
    labelled(half, QStringLiteral("Período:"), periodLabel);

    painter.setFont(layout.label);
    for (size_t i = 0; i < kColumns.size(); ++i)
        painter.drawText(QRectF(layout.left[i] + kPadding, 48, layout.widths[i] - 2 * kPadding, 14),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kColumns[i].caption));
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawLine(QPointF(0, 46), QPointF(layout.width, 46));
    painter.drawLine(QPointF(0, 64), QPointF(layout.width, 64));
    painter.restore();
}

// The rule is drawn at footerTop, the same limit the paginator gets for the rows.
void InconsistencyReport::paintFooter(QPainter& painter, const Layout& layout, int page) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawLine(QPointF(0, layout.footerTop), QPointF(layout.width, layout.footerTop));
    painter.setFont(layout.text);
    // Three texts share this band, aligned left, centre and right. It ends 17 points below
    // footerTop, within the 18 that Layout reserves.
    const QRectF band(0, layout.footerTop + 3, layout.width, 14);
    const QDate issued = issueDate.isValid() ? issueDate : QDate::currentDate();
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Norva - Sistemas Corporativos - RB"));
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Emissão: ") + issued.toString(QStringLiteral("dd/MM/yyyy")));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pag.: ") + QString::number(page));
    painter.restore();
}
