#pragma once

#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace platform {

// A table printed over pages: every page gets its header and footer, each row a number of lines of
// one height. A row stays on one page when it fits on a fresh one; a longer row continues on the
// next pages.
class PagedTablePainter {
public:
    struct Geometry {
        double bodyTop = 0;    // where the first row of every page begins
        double bodyBottom = 0; // rows end above this
        double lineHeight = 1;
        double rowPadding = 0; // what a row takes beyond its lines
    };
    // The lines of one row that land on one page.
    struct Slice {
        int row = 0;
        int firstLine = 0;
        int lineCount = 0;
        double top = 0;
    };
    using Page = std::vector<Slice>;

    // Where every row goes, given how many lines each one has; always at least one page.
    static std::vector<Page> paginate(const Geometry& geometry, const std::vector<int>& rowLines);

    // Page numbers count from 1.
    std::function<void(QPainter&, int page, int pageCount)> header;
    std::function<void(QPainter&, int page, int pageCount)> footer;
    std::function<void(QPainter&, const Slice&)> slice;

    // Paints the pages with a painter already active on the device; returns the number of pages.
    int paint(QPainter& painter, QPagedPaintDevice& device, const std::vector<Page>& pages) const;
};

} // namespace platform
