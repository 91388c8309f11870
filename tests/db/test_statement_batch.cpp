#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/StatementBatch.h"
#include "support/TestDatabase.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

using testsupport::EmptyDatabaseTest;

namespace {

const char* const kCreateTable = "create temp table lote(id int primary key, texto text not null)";
const char* const kRows = "select coalesce(string_agg(id || '=' || texto, ',' order by id), '') from lote";

class StatementBatchTest : public EmptyDatabaseTest {
protected:
    void SetUp() override
    {
        EmptyDatabaseTest::SetUp();
        exec(QString::fromLatin1(kCreateTable));
    }

    // Inserts id, then sets its text; `divisor` 0 makes the update fail.
    static void insertThenUpdate(db::Session& session, int id, int divisor = 1)
    {
        db::StatementBatch batch(session);
        batch.add(QStringLiteral("insert into lote (id, texto) values (:id, 'novo')")).bind(QStringLiteral("id"), id);
        db::Query& update = batch.add(QStringLiteral("update lote set texto = 'lido ' || (:id / :divisor) where id = :id"));
        update.bind(QStringLiteral("id"), id).bind(QStringLiteral("divisor"), divisor);
        batch.execute();
    }

    QString rows() { return scalarText(QString::fromLatin1(kRows)); }

    // Row 1 written; with an owner, its transaction open and row 2 written in it.
    void start(bool ownerOpen)
    {
        exec(QStringLiteral("delete from lote"));
        insertThenUpdate(session(), 1);
        if (ownerOpen) {
            session().startTransaction();
            exec(QStringLiteral("insert into lote values (2, 'do dono')"));
        }
    }
};

// Repeated runs go from plain statements to prepared ones on the way; the answers stay the same, and
// a run whose statement was to be prepared but was skipped after a failure leaves the next run sound.
TEST_F(StatementBatchTest, RunsItsCommandsInOrderRunAfterRun)
{
    for (int id = 1; id <= 3; ++id)
        insertThenUpdate(session(), id);
    EXPECT_EQ(rows(), QLatin1String("1=lido 1,2=lido 2,3=lido 3"));
    EXPECT_GT(scalarNumber(QStringLiteral("select count(*) from pg_prepared_statements where statement like 'update lote%'")), 0);

    EXPECT_THROW(insertThenUpdate(session(), 1), db::DatabaseError); // the insert fails, the update is skipped
    insertThenUpdate(session(), 4);
    EXPECT_EQ(rows(), QLatin1String("1=lido 1,2=lido 2,3=lido 3,4=lido 4"));
    EXPECT_FALSE(session().inTransaction());
}

TEST_F(StatementBatchTest, AFailureUndoesTheWholeUnitAndIsTheStatementsOwn)
{
    struct Case {
        const char* name;
        bool ownerOpen; // the session is inside a transaction of its own already
        int id;
        int divisor;
        const char* sqlState;
        const char* failedStatement;
    };
    const Case cases[] = {
        {"first command fails", false, 1, 1, "23505", "insert into lote"},
        {"last command fails", false, 7, 0, "22012", "update lote"},
        {"first command fails inside a transaction", true, 1, 1, "23505", "insert into lote"},
        {"last command fails inside a transaction", true, 7, 0, "22012", "update lote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.ownerOpen);
        try {
            insertThenUpdate(session(), c.id, c.divisor);
            ADD_FAILURE() << "the batch should fail";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.sqlState(), QLatin1String(c.sqlState));
            EXPECT_TRUE(error.statement().startsWith(QLatin1String(c.failedStatement))) << error.statement().toStdString();
        }
        EXPECT_EQ(session().inTransaction(), c.ownerOpen);
        if (c.ownerOpen) {
            // The owner's transaction is usable and keeps its own work.
            exec(QStringLiteral("insert into lote values (3, 'depois')"));
            session().commit();
        }
        EXPECT_EQ(rows(), QLatin1String(c.ownerOpen ? "1=lido 1,2=do dono,3=depois" : "1=lido 1"));
    }
}

// The kept part of a batch (a record's new id) stays when only what follows it (its log row) fails.
TEST_F(StatementBatchTest, AKeptPartStaysWhenOnlyTheLaterPartFails)
{
    struct Case {
        const char* name;
        bool ownerOpen;
        int keptId;     // 1 already exists: the kept part fails
        int laterDivisor; // 0: the later part fails
        const char* sqlState;
        bool keptWritten;
        const char* rows;
    };
    const Case cases[] = {
        {"later part fails", false, 5, 0, "22012", true, "1=lido 1,5=novo"},
        {"kept part fails", false, 1, 1, "23505", false, "1=lido 1"},
        {"later part fails inside a transaction", true, 5, 0, "22012", true, "1=lido 1,2=do dono,5=novo"},
        {"kept part fails inside a transaction", true, 1, 1, "23505", false, "1=lido 1,2=do dono"},
        {"nothing fails", false, 5, 1, "", false, "1=lido 1,5=novo,6=lido 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.ownerOpen);
        db::StatementBatch batch(session());
        batch.add(QStringLiteral("insert into lote (id, texto) values (:id, 'novo')")).bind(QStringLiteral("id"), c.keptId);
        batch.keepWhatCameBefore();
        batch.add(QStringLiteral("insert into lote (id, texto) values (6, 'x')"));
        batch.add(QStringLiteral("update lote set texto = 'lido ' || (6 / :divisor) where id = 6")).bind(QStringLiteral("divisor"), c.laterDivisor);
        try {
            batch.execute();
            EXPECT_STREQ(c.sqlState, "");
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.sqlState(), QLatin1String(c.sqlState));
            EXPECT_EQ(batch.keptPartWritten(), c.keptWritten);
        }
        EXPECT_EQ(session().inTransaction(), c.ownerOpen);
        if (c.ownerOpen)
            session().commit();
        EXPECT_EQ(rows(), QLatin1String(c.rows));
    }
}

// A host's connection gets no prepared statements, batch or not.
TEST_F(StatementBatchTest, RunsOnTheHostsConnectionWithoutPreparing)
{
    const QByteArray conninfo = m_database->conninfo().toUtf8();
    PGconn* host = PQconnectdb(conninfo.constData());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    {
        db::Session attached;
        attached.attach(host);
        db::Query(attached, QString::fromLatin1(kCreateTable)).execute();
        for (int id = 1; id <= 3; ++id)
            insertThenUpdate(attached, id);
        EXPECT_THROW(insertThenUpdate(attached, 9, 0), db::DatabaseError);
        db::Query prepared(attached, QStringLiteral("select count(*) from pg_prepared_statements"));
        EXPECT_EQ(prepared.scalar().toInt(), 0);
        EXPECT_FALSE(attached.inTransaction());
        EXPECT_EQ(db::Query(attached, QString::fromLatin1(kRows)).scalar().toString(), QLatin1String("1=lido 1,2=lido 2,3=lido 3"));
        attached.detach();
    }
    PQfinish(host);
}

} // namespace
