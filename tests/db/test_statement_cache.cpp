/*
 * Checks when a session switches repeated statements to server-side prepared ones, and that the
 * answers stay the same. Each statement carries an SQL comment as a marker; rowsOf() runs it and
 * preparedLike() looks for the marker in pg_prepared_statements. That view lists only the current
 * connection's statements, so both helpers must share one session.
 */
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "support/TestDatabase.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

using testsupport::EmptyDatabaseTest;

namespace {

class StatementCacheTest : public EmptyDatabaseTest {
protected:
    // The rows of a statement run through a query, joined with ','.
    QString rowsOf(const QString& sql, int n, bool ordered = false)
    {
        // A new query is made for each call, so whatever is remembered between runs has to be held
        // outside the query.
        db::Query query(session(), sql);
        if (ordered)
            query.setOrdered();
        query.bind(QStringLiteral("n"), n);
        query.open();
        QStringList rows;
        for (int row = 0; row < query.rowCount(); ++row)
            rows << query.value(row, 0).toString();
        return rows.join(u',');
    }
    int preparedLike(const QString& marker)
    {
        // The marker is bound, not written into the text, so this statement never contains it and
        // cannot count itself. strpos also avoids the wildcards that LIKE would see in a marker.
        db::Query count(session(), QStringLiteral("select count(*) from pg_prepared_statements where strpos(statement, :m) > 0"));
        count.bind(QStringLiteral("m"), marker);
        count.open();
        return count.value(0, 0).toInt();
    }
};

TEST_F(StatementCacheTest, PreparesOnlyRepeatedOneRowStatementsAndAnswersAsBefore)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* marker;
        const char* firstAnswer;  // n = 2
        const char* secondAnswer; // n = 3
        int prepared;
        bool ordered = false; // said to order its rows completely
    };
    // Several rows are prepared only after setOrdered(), since SQL promises no row order without a
    // complete ORDER BY. A result without rows counts like a single row.
    const Case cases[] = {
        {"one row", "select /*um*/ :n::int * 10", "/*um*/", "20", "30", 1},
        {"no row", "select /*nenhum*/ 1 where :n::int < 0", "/*nenhum*/", "", "", 1},
        {"several rows, never prepared", "select /*varios*/ generate_series(1, :n::int)", "/*varios*/", "1,2", "1,2,3", 0},
        {"several rows in a complete order", "select /*ordenados*/ g from generate_series(1, :n::int) g order by g", "/*ordenados*/",
         "1,2", "1,2,3", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(QString::fromLatin1(c.sql), 2, c.ordered), QLatin1String(c.firstAnswer));
        // After a single run nothing may be prepared yet; only repeats earn it.
        EXPECT_EQ(preparedLike(QString::fromLatin1(c.marker)), 0);
        // The repeats bind 3 where the first run bound 2, so "one row" must go from 20 to 30. An
        // answer tied to the first value would show up here.
        for (int run = 0; run < 3; ++run)
            EXPECT_EQ(rowsOf(QString::fromLatin1(c.sql), 3, c.ordered), QLatin1String(c.secondAnswer));
        EXPECT_EQ(preparedLike(QString::fromLatin1(c.marker)), c.prepared);
    }
}

TEST_F(StatementCacheTest, PreparedStatementFailsWithItsOwnErrorAndSurvivesADeallocate)
{
    const QString sql = QStringLiteral("select /*divide*/ 10 / :n::int");
    // Two good runs come first, so the failing one is a repeat of a known statement: 10 / 2 is 5
    // and 10 / 5 is 2.
    EXPECT_EQ(rowsOf(sql, 2), QLatin1String("5"));
    EXPECT_EQ(rowsOf(sql, 5), QLatin1String("2"));
    try {
        rowsOf(sql, 0);
        ADD_FAILURE() << "division by zero expected";
    } catch (const db::DatabaseError& error) {
        // 22012 is PostgreSQL's division by zero, so the caller sees the statement's own error and
        // not one about preparing.
        EXPECT_EQ(error.sqlState(), QLatin1String("22012"));
    }
    // Drops the prepared statements on the server by plain SQL. The next run must still answer,
    // and the second shows that the recovery lasts.
    exec(QStringLiteral("deallocate all"));
    EXPECT_EQ(rowsOf(sql, 1), QLatin1String("10"));
    EXPECT_EQ(rowsOf(sql, 1), QLatin1String("10"));
}

} // namespace

namespace {

// The host's connection is the host's: the module prepares nothing on it, however often it repeats.
TEST_F(StatementCacheTest, NothingIsPreparedOnTheHostsConnection)
{
    const QByteArray conninfo = m_database->conninfo().toUtf8();
    PGconn* host = PQconnectdb(conninfo.constData());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    {
        db::Session attached;
        attached.attach(host);
        for (int run = 0; run < 3; ++run) {
            db::Query query(attached, QStringLiteral("select /*anfitriao*/ :n::int + 1"));
            query.bind(QStringLiteral("n"), run);
            EXPECT_EQ(query.scalar().toInt(), run + 1);
        }
        db::Query prepared(attached, QStringLiteral("select count(*) from pg_prepared_statements"));
        // No marker is needed: the test has just opened this connection, so the total must be 0
        // after three runs answering 1, 2 and 3.
        EXPECT_EQ(prepared.scalar().toInt(), 0);
        // The handle is given back before PQfinish closes it, so the session holds no freed
        // connection.
        attached.detach();
    }
    PQfinish(host);
}

} // namespace
