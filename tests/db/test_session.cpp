/*
 * Exercises sessions and queries against a live PostgreSQL database: typed values both ways,
 * errors, cached rows and who owns the connection. A session either opens its own connection,
 * running its after-connect step on it, or borrows a host's handle through attach(). A borrowed
 * handle must still work after the session lets go of it, whichever way that happens. Queries are
 * built on a session and read their rows from memory once opened.
 */
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>
#include <memory>

using testsupport::DatabaseTest;

namespace {

class SessionTest : public DatabaseTest {};

TEST_F(SessionTest, BindsEveryValueKindAndReadsItBackTyped)
{
    // The casts tell the server the type of each parameter, and so decide the kind that comes
    // back: float8 as Number, bigint as Integer.
    db::Query query(session(), QStringLiteral(
        "select :n::float8 n, :i::bigint i, :t::text t, :d::timestamp d, :b::bytea b, :z::text z, 1.5::numeric num"));
    const QDateTime moment(QDate(2026, 12, 14), QTime(9, 5, 3));
    query.bind(QStringLiteral("n"), 12.25).bind(QStringLiteral("i"), qint64(7)).bind(QStringLiteral("t"), QStringLiteral("JOSÉ & FILHOS"));
    // The length is given because the first byte is zero; read as a C string the array would be
    // empty. The default Value stands for SQL NULL.
    query.bind(QStringLiteral("d"), moment).bind(QStringLiteral("b"), QByteArray("\x00\x01\xff", 3)).bind(QStringLiteral("z"), db::Value());
    query.open();
    ASSERT_EQ(query.rowCount(), 1);
    EXPECT_EQ(query.value(0, QStringLiteral("n")).kind(), db::Value::Kind::Number);
    EXPECT_DOUBLE_EQ(query.value(0, QStringLiteral("N")).toDouble(), 12.25);
    EXPECT_EQ(query.value(0, QStringLiteral("i")).kind(), db::Value::Kind::Integer);
    EXPECT_EQ(query.value(0, QStringLiteral("i")).toInt(), 7);
    EXPECT_EQ(query.value(0, QStringLiteral("t")).toString(), QStringLiteral("JOSÉ & FILHOS"));
    EXPECT_EQ(query.value(0, QStringLiteral("d")).toDateTime(), moment);
    EXPECT_EQ(query.value(0, QStringLiteral("b")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(query.value(0, QStringLiteral("z")).isNull());
    EXPECT_DOUBLE_EQ(query.value(0, QStringLiteral("num")).toDouble(), 1.5);
    // Lookup ignores case, and num is the seventh column, so its index is 6.
    EXPECT_EQ(query.columnIndex(QStringLiteral("NuM")), 6);
    EXPECT_EQ(query.columnIndex(QStringLiteral("absent")), -1);
}

struct MomentCase {
    const char* sql; // a literal the server sends back as text
    // An invalid QDateTime marks a moment that is not expected to be representable.
    QDateTime expected;
};

TEST_F(SessionTest, ReadsDatesAndTimestampsOfEveryShapeTheServerSends)
{
    // Fractions are cut to milliseconds, so .123456 becomes 123 and .25 becomes 250. A five-digit
    // year and infinity give an invalid moment. BC years turn negative, 44 BC being -44, as QDate
    // has no year 0.
    const MomentCase cases[] = {
        {"'2026-12-14 09:05:03'::timestamp", QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3))},
        {"'2026-12-14 00:00:00'::timestamp", QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
        {"'2024-02-29 23:59:59.25'::timestamp", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 250))},
        {"'2024-02-29 23:59:59.123456'::timestamp", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 123))},
        {"'2026-12-14'::date", QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
        {"'0999-01-02 03:04:05'::timestamp", QDateTime(QDate(999, 1, 2), QTime(3, 4, 5))},
        {"'12345-01-02 03:04:05'::timestamp", QDateTime()},
        {"'infinity'::timestamp", QDateTime()},
        {"'2044-03-15 10:00:00 BC'::timestamp", QDateTime(QDate(-2044, 3, 15), QTime(10, 0))},
        {"'0044-03-15 BC'::date", QDateTime(QDate(-44, 3, 15), QTime(0, 0))},
    };
    for (const MomentCase& row : cases) {
        db::Query query(session(), QStringLiteral("select %1 d").arg(QString::fromUtf8(row.sql)));
        query.open();
        const db::Value value = query.value(0, 0);
        // The kind stays DateTime even when the moment itself is invalid, so infinity can be told
        // from NULL.
        EXPECT_EQ(value.kind(), db::Value::Kind::DateTime) << row.sql;
        EXPECT_EQ(value.toDateTime(), row.expected) << row.sql;
        EXPECT_EQ(value.toDateTime().isValid(), row.expected.isValid()) << row.sql;
    }
}

TEST_F(SessionTest, ValuesNeverChangeTheStatement)
{
    // A temporary table exists only on the connection that made it, so the insert and the read
    // must use the same session.
    exec(QStringLiteral("create temp table probe(t text)"));
    db::Query insert(session(), QStringLiteral("insert into probe values (:t)"));
    insert.bind(QStringLiteral("t"), QStringLiteral("x'); drop table probe; --"));
    // One row is inserted, and reading the table afterwards also proves that the drop inside the
    // text was never run.
    EXPECT_EQ(insert.execute(), 1);
    EXPECT_EQ(scalarText(QStringLiteral("select t from probe")), QStringLiteral("x'); drop table probe; --"));
}

TEST_F(SessionTest, ErrorsCarrySqlStateAndStatement)
{
    db::Query query(session(), QStringLiteral("select * from no_such_table"));
    try {
        query.open();
        FAIL() << "expected an error";
    } catch (const db::DatabaseError& error) {
        // 42P01 is PostgreSQL's code for an undefined table. Unlike the message, it does not
        // depend on the server's language.
        EXPECT_EQ(error.sqlState(), QStringLiteral("42P01"));
        EXPECT_EQ(error.statement(), QStringLiteral("select * from no_such_table"));
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST_F(SessionTest, ClosingTheSessionClosesEveryDataset)
{
    db::Query first(session(), QStringLiteral("select 1 a"));
    db::Query second(session(), QStringLiteral("select 2 b"));
    first.open();
    second.open();
    session().closeAllDatasets();
    EXPECT_FALSE(first.isOpen());
    EXPECT_FALSE(second.isOpen());
}

struct LetGoCase {
    const char* name;
    // The pointer is passed by reference so that a case can destroy the session itself. The host
    // handle is there to compare with or to attach again.
    std::function<void(std::unique_ptr<db::Session>&, PGconn* host)> letGo;
};

TEST_F(SessionTest, AttachedHandleIsHandedBackNeverClosed)
{
    // Each case ends the session's hold differently, including attaching the handle it already
    // has. A second detach() has nothing left to give and returns null.
    const LetGoCase cases[] = {
        {"close", [](auto& session, PGconn*) { session->close(); }},
        {"detach hands the same handle back", [](auto& session, PGconn* host) {
             EXPECT_EQ(session->detach(), host);
             EXPECT_FALSE(session->isAttached());
             EXPECT_FALSE(session->isActive());
             EXPECT_EQ(session->detach(), nullptr);
         }},
        {"destroyed while attached", [](auto& session, PGconn*) { session.reset(); }},
        {"attached again", [](auto& session, PGconn* host) { session->attach(host); session->close(); }},
    };
    const QByteArray conninfo = m_database->conninfo().toUtf8();
    for (const LetGoCase& c : cases) {
        SCOPED_TRACE(c.name);
        PGconn* host = PQconnectdb(conninfo.constData());
        ASSERT_EQ(PQstatus(host), CONNECTION_OK);
        auto attached = std::make_unique<db::Session>();
        attached->attach(host);
        EXPECT_TRUE(attached->isAttached());
        {
            // The inner block ends the query before the session is let go, so it never outlives
            // the session in the case that destroys it.
            db::Query query(*attached, QStringLiteral("select 42"));
            EXPECT_EQ(query.scalar().toInt(), 42);
        }
        c.letGo(attached, host);
        EXPECT_EQ(PQstatus(host), CONNECTION_OK);
        // PQstatus only reports what libpq last noted, so a statement is sent to find out whether
        // the connection still answers.
        PQclear(PQexec(host, "select 1"));
        EXPECT_EQ(PQstatus(host), CONNECTION_OK);
        // The test opened this handle and is the one to close it.
        PQfinish(host);
    }
}

TEST_F(SessionTest, OwnConnectionIsDroppedWhenItsAfterConnectStepFails)
{
    db::Session own;
    own.setConninfo(m_database->conninfo());
    own.setAfterConnect([](db::Session& session) { session.executeDirect(QStringLiteral("select no_such_function()")); });
    // The connection itself succeeds and only the step fails, yet the session must not stay active
    // on a half-prepared connection.
    EXPECT_THROW(own.connect(), db::DatabaseError);
    EXPECT_FALSE(own.isActive());
    own.setAfterConnect({});
    db::Query query(own, QStringLiteral("select 7"));
    // There is no connect() after the failure, so this query has to open the connection itself,
    // now without the failing step.
    EXPECT_EQ(query.scalar().toInt(), 7);
}

TEST_F(SessionTest, OwnConnectionRunsTheAfterConnectSteps)
{
    // The module's own connection sets the role and the DEFAULT COMPANY of its parameter list.
    session().setParameters({QStringLiteral("DEFAULT COMPANY=7")});
    // The answers come from the server rather than the session object, which shows that the
    // settings reached the connection.
    db::Query query(session(), QStringLiteral("select pkg_norva.get_empresa() e, current_user u"));
    query.open();
    EXPECT_EQ(query.value(0, QStringLiteral("e")).toInt(), 7);
    EXPECT_EQ(query.value(0, QStringLiteral("u")).toString(), QStringLiteral("norva_user"));
}

TEST_F(SessionTest, EditsStayInTheCachedRows)
{
    db::Query query(session(), QStringLiteral("select 0 selecionado, 5 pedido"));
    query.open();
    // This SELECT has no table behind it, so the new value can only live in the fetched row. The
    // neighbouring column must not change.
    query.setValue(0, QStringLiteral("SELECIONADO"), 1);
    EXPECT_EQ(query.value(0, QStringLiteral("selecionado")).toInt(), 1);
    EXPECT_EQ(query.value(0, QStringLiteral("pedido")).toInt(), 5);
}

} // namespace
