/*
 * Binds doubles as query parameters and reads them back as bigint and as text. Whole numbers must
 * arrive as plain digits, and a number with a fraction must keep it.
 */
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class WholeNumberParameterTest : public testsupport::DatabaseTest {};

// Codes travel as doubles (manifests, orders); the server must read them as the whole numbers they are.
TEST_F(WholeNumberParameterTest, CodesHeldAsDoublesReachBigintColumnsAsTheirDigits)
{
    struct Case {
        double code;
        qint64 expected;
    };
    // The last value is 2^53 - 1, at the edge of the range where a double holds each whole number
    // exactly. The text column would expose an exponent form such as 1e+06.
    const Case cases[] = {{1000000.0, 1000000}, {1000000000000.0, 1000000000000}, {-2000000.0, -2000000}, {9007199254740991.0, 9007199254740991}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        db::Query query(session(), QStringLiteral("select CAST(:code AS bigint) code, CAST(:code AS text) text"));
        query.bind(QStringLiteral("code"), c.code);
        query.open();
        EXPECT_EQ(query.value(0, QStringLiteral("code")).toInt(), c.expected);
        EXPECT_EQ(query.value(0, QStringLiteral("text")).toString(), QString::number(c.expected));
    }
    db::Query fraction(session(), QStringLiteral("select CAST(:n AS float8) n"));
    fraction.bind(QStringLiteral("n"), 1234567.25);
    fraction.open();
    EXPECT_DOUBLE_EQ(fraction.value(0, QStringLiteral("n")).toDouble(), 1234567.25);
}

} // namespace
