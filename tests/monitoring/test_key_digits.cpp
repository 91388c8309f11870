/*
 * Follows numeric keys that arrive as doubles through each place where they become text: a value,
 * a bound parameter, an inserted list entry and a call's URL. Each must show plain digits, never
 * an exponent. A second test renumbers one manifest to each key and opens it in the monitoring
 * console.
 */
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Value.h"
#include "support/RecordingMonitoringLog.h"
#include "support/TestDatabase.h"
#include "monitoring/CallLog.h"
#include "monitoring/MonitoringCall.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

namespace {

using testsupport::DatabaseTest;

// Keys whose shortest double form has an exponent ("5e+05", "1e+06", "1e+12") and one that has none.
struct KeyCase {
    qint64 key;
    const char* digits;
};
const KeyCase kKeys[] = {
    {100000, "100000"},
    {500000, "500000"},
    {1000000, "1000000"},
    {1000000000000, "1000000000000"},
};

// Adds nothing to DatabaseTest; it gives these tests their own suite name.
class KeyDigitsTest : public DatabaseTest {};

TEST_F(KeyDigitsTest, KeysTravelAsTheirExactDigits)
{
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.digits);
        const QString digits = QString::fromLatin1(c.digits);
        const double asNumber = double(c.key);

        EXPECT_EQ(db::Value(asNumber).toString(), digits);
        EXPECT_EQ(db::Value(asNumber).toParameterText(), digits.toLatin1());

        // One bind feeds both uses of :chave. The BIGINT cast is the strict one, since PostgreSQL
        // refuses a text such as "1e+06" as an integer but accepts it as NUMERIC.
        db::Query bound(session(), QStringLiteral("SELECT CAST(:chave AS BIGINT) AS chave, CAST(:chave AS NUMERIC) AS texto"));
        bound.bind(QStringLiteral("chave"), asNumber);
        bound.open();
        // For 1000000000000 this holds only if toInt keeps more than 32 bits.
        EXPECT_EQ(bound.value(0, 0).toInt(), c.key);
        EXPECT_EQ(bound.value(0, 1).toString(), digits);

        // Runs before the insert because every round reuses key 901; a row left by the previous
        // key could be the one scalarText reads.
        ApagaClausulaIn(session(), 901);
        InsereClausulaIn(session(), 901, QVariant(asNumber));
        EXPECT_EQ(scalarText(QStringLiteral("SELECT CAST(CAST(numero AS BIGINT) AS TEXT) FROM norva.clausula_in WHERE chave = 901")), digits);

        monitoring::MonitoringCall call;
        // Covers both ways a key enters a URL: 500000 must give /api/500000/x?c=500000.
        call.placeholders = {{QStringLiteral(":id"), db::Value(asNumber).toString()}};
        call.appendedKey = db::Value(asNumber).toString();
        EXPECT_EQ(monitoring::callUrl(QStringLiteral("http://127.0.0.1/api/:id/x?c="), call),
                  QStringLiteral("http://127.0.0.1/api/%1/x?c=%1").arg(digits));

        EXPECT_EQ(monitoring::keyText(c.key), digits);
    }
}

TEST_F(KeyDigitsTest, AManifestNumberedFromTheSequenceStartIsFoundByTheMonitoringConsole)
{
    // Manifest 105 of company 7 (three orders on a PathFind route) renumbered to each key in turn.
    qint64 previous = 105;
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.digits);
        // The four tables change together so that they keep naming the same manifest.
        for (const char* table : {"norva_ven.romaneio", "norva_ven.pedido", "norva_mat.nota_saida", "norva_fis.cte_viagem"}) {
            db::Query renumber(session(), QStringLiteral("UPDATE %1 SET sequencial_romaneio = :novo WHERE sequencial_romaneio = :antigo")
                                              .arg(QString::fromLatin1(table)));
            renumber.bind(QStringLiteral("novo"), c.key);
            renumber.bind(QStringLiteral("antigo"), previous);
            renumber.execute();
        }
        // The next round searches for this number; without the step its updates would match no
        // row.
        previous = c.key;

        testsupport::RecordingMonitoringLog log;
        monitoring::MonitoringConsole console(session(), log);
        ASSERT_NO_THROW(console.open({7, c.key, {}, 0}));
        EXPECT_EQ(console.manifestOrders().size(), 3);
    }
}

} // namespace
