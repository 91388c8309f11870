/*
 * Runs two tables of cases against a PostgreSQL session to pin down what db::Transaction and
 * db::runRecoverable keep and what they undo. A case empties a temporary table, may open an
 * owner's transaction first, lets the work under test write to it, and finally compares the
 * surviving numbers as one string. The numbers tell who wrote them: 1 is the work under test, 2 to
 * 4 come from inner levels, 10 and 11 from the owner before and after.
 */
#include "db/DatabaseError.h"
#include "db/Session.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::DatabaseTest;

namespace {

// The cases' steps reach the session through the fixture they are handed.
class TransactionTest : public DatabaseTest {
public:
    using DatabaseTest::exec;
    using DatabaseTest::session;

    void SetUp() override
    {
        // The base set-up comes first because exec works on the fixture's session. A temporary
        // table belongs to that session and disappears with it.
        DatabaseTest::SetUp();
        exec(QStringLiteral("create temp table probe(n int)"));
    }

    void insert(int n) { exec(QStringLiteral("insert into probe values (%1)").arg(n)); }
    // Fails on the server with a division by zero.
    void divideByZero() { exec(QStringLiteral("insert into probe values (1 / 0)")); }
    // Swallows the exception, so the case carries on inside a transaction that PostgreSQL has
    // marked as failed and in which it refuses further statements until a rollback.
    void failingStatement() { EXPECT_THROW(divideByZero(), db::DatabaseError); }
    // A clean slate; with an owner, its transaction open and 10 written in it.
    void start(bool ownerOpen)
    {
        // Must run before the owner's transaction opens. Inside it, an owner's rollback would
        // bring back the rows of the previous case.
        exec(QStringLiteral("delete from probe"));
        if (ownerOpen) {
            session().startTransaction();
            insert(10);
        }
    }
    // Sorting as numbers makes the text independent of the writing order: 10, 1, 11 reads
    // "1,10,11". string_agg yields null over no rows, which coalesce turns into an empty string.
    QString kept() { return scalarText(QStringLiteral("select coalesce(string_agg(n::text, ',' order by n), '') from probe")); }
};

// Destroy calls neither commit nor rollback and leaves the ending to the destructor.
enum class Ending { Commit, Rollback, Destroy };

struct Case {
    const char* name;
    bool ownerOpen;                                // somebody else's transaction is already running
    std::function<void(TransactionTest&)> inside;  // after the transaction under test wrote 1
    Ending ending;
    // commit() has to throw, because a statement failed earlier and its exception was swallowed.
    bool commitRefused;
    bool ownerCommits;                             // the owner's end, after writing 11
    const char* kept;
};

void nothing(TransactionTest&) {}
void failing(TransactionTest& t) { t.failingStatement(); }

TEST_F(TransactionTest, RollsBackExactlyItsOwnWork)
{
    const auto innerRolledBack = [](TransactionTest& t) {
        db::Transaction inner(t.session());
        t.insert(2);
        inner.rollback();
    };
    const auto innerCommitted = [](TransactionTest& t) {
        db::Transaction inner(t.session());
        t.insert(3);
        inner.commit();
    };
    // The inner level goes out of scope uncommitted after a failed statement. Writing 4 works only
    // if that has already brought the outer transaction back to a usable state.
    const auto innerFailed = [](TransactionTest& t) {
        {
            db::Transaction inner(t.session());
            t.insert(2);
            t.failingStatement();
        }
        t.insert(4);
    };
    const auto innerThenAnother = [=](TransactionTest& t) {
        innerRolledBack(t);
        innerCommitted(t);
    };
    // Two levels under an owner, traced: 10 is written, then 1, then 2 which is undone, then 3,
    // then 11, and the owner commits, leaving "1,3,10,11".
    const Case cases[] = {
        {"owner commits", false, nothing, Ending::Commit, false, false, "1"},
        {"owner rolls back", false, nothing, Ending::Rollback, false, false, ""},
        {"owner destroyed uncommitted", false, nothing, Ending::Destroy, false, false, ""},
        {"failed statement in an owned one that commits", false, failing,
         Ending::Commit, true, false, ""},
        {"nested commits into the owner's work", true, nothing, Ending::Commit, false, true, "1,10,11"},
        {"nested rolls back only its own work", true, nothing, Ending::Rollback, false, true, "10,11"},
        {"nested destroyed uncommitted", true, nothing, Ending::Destroy, false, true, "10,11"},
        {"nested committed, owner rolls back", true, nothing, Ending::Commit, false, false, ""},
        {"failed statement in a nested one rolled back", true, failing,
         Ending::Rollback, false, true, "10,11"},
        {"failed statement in a nested one that commits", true, failing,
         Ending::Commit, true, true, "10,11"},
        {"failed statement in a nested one destroyed", true, failing,
         Ending::Destroy, false, true, "10,11"},
        {"two levels under an owner", true, innerThenAnother, Ending::Commit, false, true, "1,3,10,11"},
        {"two levels, own transaction", false, innerThenAnother, Ending::Commit, false, false, "1,3"},
        {"failed inner level leaves the outer usable", true, innerFailed, Ending::Commit, false, true, "1,4,10,11"},
        {"failed inner level, own transaction", false, innerFailed, Ending::Commit, false, false, "1,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.ownerOpen);
        {
            // Lives in its own block so that the destructor has run before the checks below. For
            // Destroy, and after a refused commit, that is what ends the work.
            db::Transaction transaction(session());
            EXPECT_EQ(transaction.ownsTransaction(), !c.ownerOpen);
            EXPECT_TRUE(session().inTransaction());
            insert(1);
            c.inside(*this);
            if (c.ending == Ending::Commit && c.commitRefused)
                EXPECT_THROW(transaction.commit(), db::DatabaseError);
            else if (c.ending == Ending::Commit)
                transaction.commit();
            else if (c.ending == Ending::Rollback)
                transaction.rollback();
        }
        // A nested transaction must leave the owner's open, while one that owns its transaction
        // must leave none behind.
        EXPECT_EQ(session().inTransaction(), c.ownerOpen);
        if (c.ownerOpen) {
            insert(11);
            if (c.ownerCommits)
                session().commit();
            else
                session().rollback();
        }
        EXPECT_FALSE(session().inTransaction());
        EXPECT_EQ(kept(), QString::fromUtf8(c.kept));
    }
}

struct RecoverableCase {
    const char* name;
    bool ownerOpen;
    std::function<void(TransactionTest&)> work; // writes 1 first
    bool succeeds;
    const char* failureState; // SQLSTATE handed to the failure callback; null when it propagates or succeeds
    const char* kept;         // after the owner wrote 11 and committed
};

TEST_F(TransactionTest, RecoverableWorkFailsAloneAndLeavesTheSessionUsable)
{
    // Lets the exception escape, unlike failingStatement, since runRecoverable has to see it.
    const auto divideByZero = [](TransactionTest& t) { t.divideByZero(); };
    const RecoverableCase cases[] = {
        {"work done", true, nothing, true, nullptr, "1,10,11"},
        {"database failure undone and reported", true, divideByZero, false, "22012", "10,11"},
        {"other failure undone and raised", true, [](TransactionTest&) { throw norva::Error(QStringLiteral("x")); },
         false, nullptr, "10,11"},
        {"database failure without an open transaction", false, divideByZero, false, "22012", "11"},
    };
    for (const RecoverableCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.ownerOpen);
        QStringList reported;
        const auto run = [&] {
            return db::runRecoverable(
                session(), [&] { insert(1); c.work(*this); },
                [&](const db::DatabaseError& error) { reported << error.sqlState(); });
        };
        // A database error becomes a false result plus a call to the failure callback. Another
        // exception passes through to the caller, so there is no result to compare.
        if (c.succeeds || c.failureState) {
            EXPECT_EQ(run(), c.succeeds);
        } else {
            EXPECT_THROW(run(), norva::Error);
        }
        EXPECT_EQ(reported, c.failureState ? QStringList{QString::fromUtf8(c.failureState)} : QStringList{});
        EXPECT_EQ(session().inTransaction(), c.ownerOpen);
        // Proves that the session still takes statements. With an owner, this insert would be
        // refused if the failure had left the transaction broken; without one, it stands alone and
        // gives "11".
        insert(11);
        if (c.ownerOpen)
            session().commit();
        EXPECT_EQ(kept(), QString::fromUtf8(c.kept));
    }
}

} // namespace
