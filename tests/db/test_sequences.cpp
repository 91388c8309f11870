/*
 * Draws values from database sequences singly, in bulk and alongside a query, and checks the
 * numbers as well as the error texts. Drawing moves the sequence for good, so expected numbers are
 * worked out from a fresh draw and never written down as constants. last_value is read back to see
 * how far the sequence really moved.
 */
#include "db/Query.h"
#include "db/Sequences.h"
#include "core/Error.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using testsupport::DatabaseTest;

namespace {

class SequencesTest : public DatabaseTest {
protected:
    // Reads the position without drawing, so measuring does not move the sequence. It is the last
    // drawn value only once something has been drawn.
    qint64 lastDrawn() { return qint64(scalarNumber(QStringLiteral("select last_value from norva_ven.sq_romaneio"))); }
};

struct ManyCase {
    const char* name;
    const char* sequence;
    int count;
};

TEST_F(SequencesTest, ManyValuesFollowOneAnotherFromTheNextValueOn)
{
    const ManyCase cases[] = {
        {"none asked", "NORVA_VEN.SQ_ROMANEIO", 0},
        {"negative count", "NORVA_VEN.SQ_ROMANEIO", -3},
        {"one", "NORVA_VEN.SQ_ROMANEIO", 1},
        {"several, name padded", "  norva_ven.sq_romaneio ", 5},
    };
    for (const ManyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This draw uses up a value itself, hence the + 1. If it returns 41, next is 42, and a
        // count of 5 must give 42 to 46.
        const double next = ProximoSequencial(session(), QStringLiteral("NORVA_VEN.SQ_ROMANEIO")) + 1;
        const QList<qint64> values = ProximosSequenciais(session(), QString::fromUtf8(c.sequence), c.count);
        ASSERT_EQ(values.size(), std::max(0, c.count));
        for (qsizetype i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], qint64(next) + i);
        // With a count of 0 or -3 the list is empty and the position must still be 41 in that
        // example, so nothing was drawn. With 5 values it is 42 - 1 + 5 = 46.
        EXPECT_EQ(lastDrawn(), qint64(next) - 1 + values.size());
    }
}

TEST_F(SequencesTest, AnUnreadableSequenceIsNamedTrimmed)
{
    const char* const names[] = {" NORVA_VEN.SQ_ROMANEI ", "x; drop table y", ""};
    for (const char* name : names) {
        const QString expected = QStringLiteral("Sequence %1 não existe!").arg(QString::fromUtf8(name).trimmed());
        // A count of 1 goes through the single draw and 3 through the bulk one, so both must
        // report the same text.
        for (int count : {1, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 x%2").arg(QString::fromUtf8(name)).arg(count).toStdString());
            try {
                if (count == 1)
                    ProximoSequencial(session(), QString::fromUtf8(name));
                else
                    ProximosSequenciais(session(), QString::fromUtf8(name), count);
                // ADD_FAILURE records the problem and lets the remaining names and counts run,
                // where FAIL would leave the test.
                ADD_FAILURE() << "expected an error";
            } catch (const norva::Error& error) {
                EXPECT_EQ(error.message(), expected);
            }
        }
    }
}

} // namespace

namespace {

// Draws opened with a query name the sequence that failed, though every draw runs the same statement.
TEST_F(SequencesTest, ADrawOpenedWithOthersNamesItsOwnSequence)
{
    db::Query query(session(), QStringLiteral("SELECT 1"));
    SequenceDraw present(session(), QStringLiteral("norva_ven.sq_romaneio"));
    SequenceDraw absent(session(), QStringLiteral("norva_ven.sq_nao_ha"));
    try {
        // The existing sequence is listed first, so naming the first draw, or the query, would be
        // caught.
        SequenceDraw::openWith(query, {&present, &absent});
        ADD_FAILURE() << "expected an error";
    } catch (const norva::Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Sequence norva_ven.sq_nao_ha não existe!"));
    }
    // The same query and session are used again after the failure, which shows that neither was
    // left unusable.
    SequenceDraw again(session(), QStringLiteral("norva_ven.sq_romaneio"));
    SequenceDraw::openWith(query, {&again});
    EXPECT_EQ(again.values().size(), 1);
}

// Only a sequence that is not there reads "não existe"; other failures keep their own words.
TEST_F(SequencesTest, OtherFailuresKeepTheirOwnMessage)
{
    struct Case {
        const char* name;
        QString sequence;
        QString setup;
        bool missing;
    };
    // The REVOKE is not undone within the loop, so a case that needs to draw from this sequence
    // has to come before it.
    const Case cases[] = {
        {"a table, not a sequence", QStringLiteral("NORVA_VEN.ROMANEIO"), QString(), true},
        {"right refused", QStringLiteral("NORVA_VEN.SQ_ROMANEIO"),
         QStringLiteral("REVOKE USAGE, SELECT, UPDATE ON SEQUENCE norva_ven.sq_romaneio FROM norva_user, PUBLIC"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.setup.isEmpty())
            testsupport::runSql(m_database->name(), c.setup);
        try {
            ProximoSequencial(session(), c.sequence);
            ADD_FAILURE() << "expected an error";
        } catch (const norva::Error& error) {
            // Compares two truths: whether the text is exactly the missing-sequence message, and
            // whether it should be. A table counts as missing; a refused right must read
            // differently.
            EXPECT_EQ(error.message() == QStringLiteral("Sequence %1 não existe!").arg(c.sequence), c.missing)
                << qPrintable(error.message());
        }
    }
}

} // namespace
