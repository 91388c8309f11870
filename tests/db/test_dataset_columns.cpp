/*
 * Checks how a dataset turns column names into indexes, and that a new shape or a close forgets
 * the old names. The columns are defined directly, so no database is needed.
 */
#include "db/Dataset.h"

#include <gtest/gtest.h>

namespace {

struct LookupCase {
    const char* name;
    int expected;
};

TEST(DatasetColumns, FindsTheFirstColumnOfAnySpellingAndNoneForAnAbsentName)
{
    db::Dataset rows;
    // Names are kept in upper case, so "Valor" and "VALOR" are the same column: the first one wins.
    rows.defineColumns({QStringLiteral("codigo"), QStringLiteral("Valor"), QStringLiteral("VALOR"),
                        QStringLiteral("Razão_Social"), QStringLiteral("")},
                       {});
    // The second "VALOR" still occupies index 2, which puts the accented name at 3. An empty name
    // is found because a column has one, and "CODIGO " is not, because names are not trimmed.
    const LookupCase cases[] = {
        {"CODIGO", 0},       {"codigo", 0},  {"CoDiGo", 0}, {"VALOR", 1}, {"valor", 1},
        {"RAZÃO_SOCIAL", 3}, {"razão_social", 3}, {"", 4}, {"CODIGO ", -1}, {"ausente", -1},
    };
    for (const LookupCase& lookup : cases)
        EXPECT_EQ(rows.columnIndex(QString::fromUtf8(lookup.name)), lookup.expected) << lookup.name;
}

TEST(DatasetColumns, ForgetsTheColumnsOfAnEarlierShape)
{
    db::Dataset rows;
    rows.defineColumns({QStringLiteral("A"), QStringLiteral("B")}, {});
    ASSERT_EQ(rows.columnIndex(QStringLiteral("B")), 1);
    rows.defineColumns({QStringLiteral("B"), QStringLiteral("C")}, {});
    EXPECT_EQ(rows.columnIndex(QStringLiteral("A")), -1);
    // B moved from index 1 to 0; an index remembered from the earlier shape would read the wrong
    // column.
    EXPECT_EQ(rows.columnIndex(QStringLiteral("B")), 0);
    EXPECT_EQ(rows.columnIndex(QStringLiteral("c")), 1);
    rows.close();
    EXPECT_EQ(rows.columnIndex(QStringLiteral("B")), -1);
    EXPECT_THROW(rows.requireColumn(QStringLiteral("C")), std::exception);
}

} // namespace
