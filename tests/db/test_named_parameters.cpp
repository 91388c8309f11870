/*
 * Checks that :name placeholders become PostgreSQL's $1, $2 and so on, while colons in literals,
 * quoted identifiers, comments, dollar-quoted bodies and :: casts stay as they are. One test body
 * runs over a table of statements.
 */
#include "db/NamedParameters.h"

#include <gtest/gtest.h>

namespace {

struct PlaceholderCase {
    const char* statement;
    const char* expected;
    QStringList names;
};

class NamedParametersTest : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(NamedParametersTest, RewritesPlaceholdersOnly)
{
    const auto& c = GetParam();
    const auto parsed = db::NamedParameters::parse(QString::fromUtf8(c.statement));
    EXPECT_EQ(parsed.sql.toStdString(), c.expected);
    // names[0] belongs to $1, names[1] to $2. Names are upper-cased and repeats share a number, so
    // ":x, :X, :y" gives $1, $1, $2 with just X and Y.
    EXPECT_EQ(parsed.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, NamedParametersTest,
    ::testing::Values(
        PlaceholderCase{"select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "B"}},
        PlaceholderCase{"select :x, :X, :y", "select $1, $1, $2", {"X", "Y"}},
        PlaceholderCase{"select a::numeric, :p::text", "select a::numeric, $1::text", {"P"}},
        PlaceholderCase{"select ':not' , \"q:x\" from t where c = :c", "select ':not' , \"q:x\" from t where c = $1", {"C"}},
        PlaceholderCase{"select 'it''s :no' , :yes", "select 'it''s :no' , $1", {"YES"}},
        PlaceholderCase{"select /*PRG #9001 :no*/ 1 -- :no\n, :yes", "select /*PRG #9001 :no*/ 1 -- :no\n, $1", {"YES"}},
        PlaceholderCase{"do $$begin x := :no; end$$", "do $$begin x := :no; end$$", {}},
        PlaceholderCase{"select mensagem_erro(:1) from dual", "select mensagem_erro($1) from dual", {"1"}},
        PlaceholderCase{"f(p_id => :p_id)", "f(p_id => $1)", {"P_ID"}}));

} // namespace
