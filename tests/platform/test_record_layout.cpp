/*
 * Exercises fixed-width record formatting from one field up to whole file bytes. A single field
 * transforms its text and then pads or cuts it to a width, and a formatter binds a layout to the
 * columns of a row table. With a second layout and table, the rows that share a key value are
 * appended to the line of their main row. Lines come back as text, while line ranges and whole
 * files come back as Windows-1252 bytes with CR LF after each line. Column binding happens in the
 * constructor, so a missing column fails before a line is asked for.
 */
#include "core/Error.h"
#include "formats/RecordLayout.h"

#include <gtest/gtest.h>

namespace {

using platform::RecordField;
using Align = RecordField::Align;

struct FieldCase {
    const char* name;
    RecordField field;
    const char* value;
    const char* expected;
};

TEST(RecordField, TransformsThenFitsToTheWidth)
{
    // Right alignment decides only where padding goes, not which end is cut: "120.00" at width 3
    // becomes "120". Uncut lifts the cut, and width 0 neither pads nor cuts. A field with an empty
    // column name ignores the value passed in, so "99" yields four filler zeros.
    const FieldCase cases[] = {
        {"left_blanks", {"C", Align::Left, 6, RecordField::None, {}}, "AB", "AB    "},
        {"right_blanks", {"C", Align::Right, 6, RecordField::None, {}}, "AB", "    AB"},
        {"right_zeros", {"C", Align::Right, 6, RecordField::ZeroFill, {}}, "12", "000012"},
        {"longer_keeps_its_left_end", {"C", Align::Right, 3, RecordField::ZeroFill, {}}, "120.00", "120"},
        {"uncut_keeps_its_length", {"C", Align::Right, 3, RecordField::Uncut, {}}, "-2,50", "-2,50"},
        {"untrimmed_blanks_count", {"C", Align::Left, 4, RecordField::None, {}}, " A ", " A  "},
        {"trimmed_before_filling", {"C", Align::Left, 4, RecordField::Trim, {}}, "\t A \r", "A   "},
        // Normalising runs before trimming: a removed character can uncover blanks at an end.
        {"normalized_then_trimmed", {"C", Align::Left, 8, RecordField::Normalize | RecordField::Trim, {}}, "(JOSÉ) &", "JOSE    "},
        {"decimal_comma", {"C", Align::Left, 10, RecordField::DecimalComma | RecordField::Trim, {}}, "-23.5505", "-23,5505  "},
        {"width_zero_as_it_is", {"C", Align::Left, 0, RecordField::None, {}}, " x ", " x "},
        {"filler_of_zeros", {{}, Align::Right, 4, RecordField::ZeroFill, {}}, "99", "0000"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.field.format(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected)) << c.name;
}

platform::TextRows rowsOf(const QStringList& columns, const std::vector<QStringList>& values)
{
    platform::TextRows rows(columns);
    for (const QStringList& row : values)
        rows.append(row);
    return rows;
}

// The second field has no column, only a literal "|" at width 0, so it closes the order part
// whether or not items follow.
const platform::RecordLayout kOrder{{{"NUMERO", Align::Right, 3, RecordField::ZeroFill, {}},
                                     {{}, Align::Left, 0, RecordField::None, QStringLiteral("|")}}, {}, {}};
const platform::RecordLayout kItem{{{"PRODUTO", Align::Left, 2, RecordField::None, {}}}, {}, {}};

TEST(RecordFormatter, DetailRowsContinueTheLineOfTheirRow)
{
    const platform::TextRows orders = rowsOf({QStringLiteral("NUMERO")}, {{"7"}, {"8"}, {"9"}});
    // Out of order on purpose: each order gets its own items in item-row order.
    const platform::TextRows items = rowsOf({QStringLiteral("produto"), QStringLiteral("NUMERO")},
                                            {{"A", "9"}, {"B", "7"}, {"C", "9"}, {"D", "5"}});
    const platform::RecordFormatter formatter(kOrder, orders, kItem, items, QStringLiteral("NUMERO"));
    EXPECT_EQ(formatter.line(0), QStringLiteral("007|B "));
    EXPECT_EQ(formatter.line(1), QStringLiteral("008|")); // no items: the line still ends on its own
    EXPECT_EQ(formatter.line(2), QStringLiteral("009|A C "));
    // The second argument is an exclusive end, not a count: (1, 2) below yields row 1 alone.
    EXPECT_EQ(formatter.lines(0, 3), QByteArray("007|B \r\n008|\r\n009|A C \r\n"));
    EXPECT_EQ(formatter.lines(1, 2), QByteArray("008|\r\n"));
}

TEST(RecordFormatter, FileBytesAreWindows1252WithCrLf)
{
    // The second row has no values at all; its missing NOME formats as twelve blanks instead of
    // failing.
    const platform::TextRows rows = rowsOf({QStringLiteral("NOME")}, {{QStringLiteral("SÃO JOÃO Ł")}, {}});
    EXPECT_EQ(platform::formatRecords({{{"NOME", Align::Left, 12, RecordField::None, {}}}, {}, {}}, rows),
              QByteArray("S\xC3O JO\xC3O ?  \r\n            \r\n"));
    EXPECT_EQ(platform::formatRecords(kItem, rowsOf({QStringLiteral("PRODUTO")}, {})), QByteArray());
}

TEST(RecordFormatter, MissingColumnIsNamedBeforeAnythingIsFormatted)
{
    const platform::TextRows orders = rowsOf({QStringLiteral("PEDIDO")}, {{"7"}});
    try {
        // The constructor must throw by itself, since no line is requested here.
        platform::RecordFormatter formatter(kOrder, orders);
        FAIL() << "a layout over a missing column was bound";
    } catch (const norva::Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Campo 'NUMERO' não encontrado."));
    }
}

} // namespace
