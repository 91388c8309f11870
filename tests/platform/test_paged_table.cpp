#include "ui/PagedTablePainter.h"

#include <QStringList>
#include <gtest/gtest.h>

using platform::PagedTablePainter;

namespace {

// Pages apart by " | ", slices as row:firstLine+lineCount@top.
QString described(const std::vector<PagedTablePainter::Page>& pages)
{
    QStringList texts;
    for (const auto& page : pages) {
        QStringList slices;
        for (const auto& slice : page)
            slices << QStringLiteral("%1:%2+%3@%4").arg(slice.row).arg(slice.firstLine).arg(slice.lineCount).arg(slice.top);
        texts << slices.join(u' ');
    }
    return texts.join(QStringLiteral(" | "));
}

struct PaginationCase {
    const char* name;
    PagedTablePainter::Geometry geometry;
    std::vector<int> rowLines;
    const char* expected;
};

TEST(PagedTablePainter, RowsKeepTogetherUnlessLongerThanAPage)
{
    // Rows from 10 down to 40: three lines of 10 fit on a page.
    const PagedTablePainter::Geometry threeLines{10, 40, 10, 0};
    // Rows from 0 down to 34, each 2 below its lines: (34 - top - 2) / 10 lines fit.
    const PagedTablePainter::Geometry padded{0, 34, 10, 2};
    const PaginationCase cases[] = {
        {"no rows: one empty page", threeLines, {}, ""},
        {"page filled exactly", threeLines, {1, 1, 1}, "0:0+1@10 1:0+1@20 2:0+1@30"},
        {"one row past a full page", threeLines, {1, 1, 1, 1}, "0:0+1@10 1:0+1@20 2:0+1@30 | 3:0+1@10"},
        {"row that fits a fresh page moves whole", threeLines, {2, 2}, "0:0+2@10 | 1:0+2@10"},
        {"row longer than a page starts a fresh one and continues", threeLines, {1, 7},
         "0:0+1@10 | 1:0+3@10 | 1:3+3@10 | 1:6+1@10"},
        {"row longer than a page at the top of the first", threeLines, {4, 1}, "0:0+3@10 | 0:3+1@10 1:0+1@20"},
        {"a row without lines takes one", threeLines, {0, 0}, "0:0+1@10 1:0+1@20"},
        {"padding below every row", padded, {1, 1, 1, 2}, "0:0+1@0 1:0+1@12 | 2:0+1@0 3:0+2@12"},
        {"line taller than the page: one per page, none empty", {10, 15, 10, 0}, {1, 2},
         "0:0+1@10 | 1:0+1@10 | 1:1+1@10"},
    };
    for (const PaginationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(described(PagedTablePainter::paginate(c.geometry, c.rowLines)), QString::fromUtf8(c.expected));
    }
}

} // namespace
