#include "ui/InconsistencyReport.h"

#include "db/Dataset.h"
#include "ui/DatasetModel.h"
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

const std::array<ReportColumn, 6> kColumns{{
    {"Empresa", "CODIGO_EMPRESA", 48},
    {"Data", "DATA", 76},
    {"Chave", "CHAVE", 90},
    {"Espécie", "ESPECIE", 48},
    {"Documento", "DOCUMENTO", 72},
    {"Descrição", "DESCRICAO_ERRO", 0},
}};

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
    plain.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(plain, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = plain.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines << part;
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

struct InconsistencyReport::Layout {
    double width = 0;
    double height = 0;
    double headerBottom = 0;
    double footerTop = 0;
    double lineHeight = 0;
    double ascent = 0;
    std::array<double, kColumns.size()> left{};
    std::array<double, kColumns.size()> widths{};
    QFont title = reportFont(14, true);
    QFont label = reportFont(9, true);
    QFont text = reportFont(8);
};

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

int InconsistencyReport::render(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw norva::Error(QStringLiteral("Não foi possível iniciar a impressão do relatório."));
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);

    Layout layout;
    const QRectF paper = device.pageLayout().paintRect(QPageLayout::Point);
    layout.width = paper.width();
    layout.height = paper.height();
    layout.headerBottom = 68;
    layout.footerTop = layout.height - 18;
    const QFontMetricsF metrics(layout.text);
    layout.lineHeight = std::ceil(metrics.lineSpacing());
    layout.ascent = metrics.ascent();
    double x = 0;
    for (size_t i = 0; i < kColumns.size(); ++i) {
        layout.left[i] = x;
        layout.widths[i] = kColumns[i].width > 0 ? kColumns[i].width : layout.width - x;
        x += layout.widths[i];
    }
    const size_t description = kColumns.size() - 1;
    std::array<int, kColumns.size()> fields{};
    for (size_t i = 0; i < kColumns.size(); ++i)
        fields[i] = m_rows.columnIndex(QString::fromUtf8(kColumns[i].field));

    int page = 1;
    paintHeader(painter, layout);
    double y = layout.headerBottom;
    const auto newPage = [&] {
        paintFooter(painter, layout, page);
        device.newPage();
        ++page;
        paintHeader(painter, layout);
        y = layout.headerBottom;
    };
    const int linesPerPage = std::max(1, int((layout.footerTop - layout.headerBottom - kPadding) / layout.lineHeight));

    painter.setFont(layout.text);
    painter.setPen(Qt::black);
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const db::Value text = fields[description] >= 0 ? m_rows.value(row, fields[description]) : db::Value();
        const QStringList lines = wrappedLines(text.toString(), layout.text, layout.widths[description] - 2 * kPadding);
        const int count = int(lines.size());
        const int fitting = int((layout.footerTop - y - kPadding) / layout.lineHeight);
        // A row that fits on a fresh page is not split; a longer one continues on the next pages.
        if (fitting < std::min(count, linesPerPage))
            newPage();
        int done = 0;
        while (true) {
            const int room = std::max(1, int((layout.footerTop - y - kPadding) / layout.lineHeight));
            const int take = std::min(count - done, room);
            if (done == 0) {
                for (size_t i = 0; i < description; ++i) {
                    const QString cell = fields[i] >= 0
                        ? platform::DatasetModel::displayText(m_rows.value(row, fields[i]), QString()) : QString();
                    painter.drawText(QRectF(layout.left[i] + kPadding, y + kPadding,
                                            layout.widths[i] - 2 * kPadding, layout.lineHeight),
                                     Qt::AlignLeft | Qt::AlignTop, cell);
                }
            }
            for (int line = 0; line < take; ++line)
                painter.drawText(QPointF(layout.left[description] + kPadding,
                                         y + kPadding + line * layout.lineHeight + layout.ascent),
                                 lines[done + line]);
            y += take * layout.lineHeight + kPadding;
            done += take;
            if (done >= count)
                break;
            newPage();
        }
    }
    paintFooter(painter, layout, page);
    painter.end();
    return page;
}

void InconsistencyReport::paintHeader(QPainter& painter, const Layout& layout) const
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(layout.title);
    painter.drawText(QRectF(0, 0, layout.width, 22), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Relação Inconsistências Contabilização"));

    const double half = layout.width / 2;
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

void InconsistencyReport::paintFooter(QPainter& painter, const Layout& layout, int page) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawLine(QPointF(0, layout.footerTop), QPointF(layout.width, layout.footerTop));
    painter.setFont(layout.text);
    const QRectF band(0, layout.footerTop + 3, layout.width, 14);
    const QDate issued = issueDate.isValid() ? issueDate : QDate::currentDate();
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Norva - Sistemas Corporativos - RB"));
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Emissão: ") + issued.toString(QStringLiteral("dd/MM/yyyy")));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pag.: ") + QString::number(page));
    painter.restore();
}
