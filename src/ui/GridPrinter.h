#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <memory>
#include <utility>
#include <vector>

class QAbstractItemView;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace platform {

// Prints what a grid shows: its visible columns with their captions over the rows of its current
// view, on landscape A4 with columns fitted to the page width. Every page starts with the title, the
// heading lines and its page number; the grid's totals end the table. Columns get the width of their
// longest text, in a smaller type when the page is narrow; only when even that does not fit are the
// longest texts cut. The rows are read once, when the printer is made, so a preview stays valid while
// the grid changes or goes away.
class GridPrinter {
public:
    explicit GridPrinter(const QAbstractItemView& grid, const QString& title = {});

    static constexpr double kMarginMillimetres = 12.7;
    static constexpr double kHeaderFooterMillimetres = 6.35;
    // A4, landscape, 12.7 mm margins on all sides.
    static void applyPageSettings(QPrinter& printer);

    // Lines under the title on every page: company, period, date of printing.
    void setHeading(const QStringList& lines);
    // Footer texts of the grid by column of the view's model, printed as a last row.
    void setTotals(const std::vector<std::pair<int, QString>>& totals);

    int rowCount() const;
    int columnCount() const;
    QString caption(int column) const;
    Qt::Alignment alignment(int column) const;
    QString text(int row, int column) const;
    QStringList heading() const;
    // Text of the totals row under a printed column, empty when none.
    QString totalText(int column) const;

    // Paints every page on a printer that is set up already; returns the number of pages.
    int print(QPrinter& printer) const;
    // Throws norva::Error naming the path when the file cannot be written.
    int printToPdf(const QString& path) const;
    // Non-modal previews are shown and delete themselves when closed; modal ones run and return null.
    QPrintPreviewDialog* preview(QWidget* parent, bool modal) const;

private:
    struct Table;
    class Sheet;
    std::shared_ptr<Table> m_table;
};

} // namespace platform
