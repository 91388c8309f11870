#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace db {
class Dataset;
}

// The printed list of accounting inconsistencies: A4, one header and footer per page, one detail
// band per row whose full error description wraps to as many lines (and pages) as it needs.
class InconsistencyReport {
public:
    explicit InconsistencyReport(const db::Dataset& rows) : m_rows(rows) {}

    // Header labels next to "Empresa:" and "Período:".
    QString companyLabel;
    QString periodLabel;
    // Date printed after "Emissão:"; today when invalid.
    QDate issueDate;
    // Runs before anything is printed, to fill the header labels.
    std::function<void()> beforePrint;

    // Prints to the default printer, or into a PDF file when an output file is set. Returns the
    // number of pages printed.
    void setOutputFileName(const QString& path) { m_outputFileName = path; }
    QString outputFileName() const { return m_outputFileName; }
    int print();

    // Paints every page on a device that is already A4; returns the number of pages.
    int render(QPagedPaintDevice& device);

private:
    struct Layout;
    void paintHeader(QPainter& painter, const Layout& layout) const;
    void paintFooter(QPainter& painter, const Layout& layout, int page) const;
    // The lines of one row that land on one page, from its top.
    void paintRow(QPainter& painter, const Layout& layout, int row, const QStringList& lines, bool firstPart,
                  double top) const;

    const db::Dataset& m_rows;
    QString m_outputFileName;
};
