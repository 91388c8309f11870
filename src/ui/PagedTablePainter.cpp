/*
 * Splits table rows of varying line counts into pages as plain data, then paints those pages
 * through callbacks. Pagination needs no painter and comes first, so the total page count is known
 * when the first header is painted. The caller's slice callback must draw with the same line
 * height that the geometry was given.
 */
#include "ui/PagedTablePainter.h"

#include "core/Error.h"

#include <QPagedPaintDevice>

#include <algorithm>

namespace platform {

std::vector<PagedTablePainter::Page> PagedTablePainter::paginate(const Geometry& geometry,
                                                                 const std::vector<int>& rowLines)
{
    std::vector<Page> pages(1);
    double y = geometry.bodyTop;
    // Reads y by reference, so it follows the current position; near the bottom it can reach zero
    // or less.
    const auto room = [&] { return int((geometry.bodyBottom - y - geometry.rowPadding) / geometry.lineHeight); };
    const int linesPerPage = std::max(1, int((geometry.bodyBottom - geometry.bodyTop - geometry.rowPadding)
                                             / geometry.lineHeight));
    const auto newPage = [&] {
        pages.emplace_back();
        y = geometry.bodyTop;
    };
    for (int row = 0; row < int(rowLines.size()); ++row) {
        const int count = std::max(1, rowLines[size_t(row)]);
        // A fresh page is never left empty: a row that fits nowhere starts where it is.
        if (y > geometry.bodyTop && room() < std::min(count, linesPerPage))
            newPage();
        int done = 0;
        while (true) {
            // Taking at least one line keeps the loop advancing. With a body from 0 to 100, lines
            // of 10 and no padding, a row of 25 lines becomes slices of 10, 10 and 5.
            const int take = std::min(count - done, std::max(1, room()));
            pages.back().push_back({row, done, take, y});
            y += take * geometry.lineHeight + geometry.rowPadding;
            done += take;
            if (done >= count)
                break;
            newPage();
        }
    }
    return pages;
}

int PagedTablePainter::paint(QPainter& painter, QPagedPaintDevice& device, const std::vector<Page>& pages) const
{
    const int count = int(pages.size());
    for (int page = 0; page < count; ++page) {
        // The device already stands on its first page, so a new one is requested just between
        // pages.
        if (page > 0 && !device.newPage())
            throw norva::Error(QStringLiteral("Não foi possível iniciar uma nova página."));
        if (header)
            header(painter, page + 1, count);
        if (slice)
            for (const Slice& part : pages[size_t(page)])
                slice(painter, part);
        if (footer)
            footer(painter, page + 1, count);
    }
    return count;
}

} // namespace platform
