/*
 * Calls the module's exported C functions the way a host program does, over a libpq connection
 * that the test opens and closes itself. DBSync takes over the connection and the hand-over rows,
 * the routing window opens on top of that, and LibExit releases what the module holds. The order
 * matters: DBSync comes before the window, and LibExit before the host closes its connection. Two
 * smaller tables check the language fallback and the clock comparison without a window.
 */
#include "db/Query.h"
#include "db/HostSession.h"
#include "module/ModuleObjects.h"
#include "db/U_Datamodule_Library.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <gtest/gtest.h>
#include <libpq-fe.h>

extern "C" {
// Declared by hand with C linkage, so the tests depend on the exported names and parameter lists
// alone.
void DBSync(void* reserved1, void* hostConnection, void* reserved3);
void Ex_F_IntegracaoPedidosRoteirizacao(void* reserved, unsigned char modal);
void LibExit(void);
}

namespace {

// A host of our own: its own libpq connection to a fresh database, like the ERP's.
class EntryPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_database = std::make_unique<testsupport::ScratchDatabase>();
        const QByteArray conninfo = m_database->conninfo().toUtf8();
        m_host = PQconnectdb(conninfo.constData());
        ASSERT_EQ(PQstatus(m_host), CONNECTION_OK);
    }
    void TearDown() override
    {
        // The module lets go of the connection before it is closed, and the connection is closed
        // before the database goes. Some tests have called LibExit already, so a second call must
        // do no harm.
        LibExit();
        PQfinish(m_host);
        m_database.reset();
    }
    void hostSql(const char* sql)
    {
        PGresult* result = PQexec(m_host, sql);
        ASSERT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(result);
        PQclear(result);
    }
    // Gives the first column of the first row as text. No rows, and also a failed query, give a
    // null string.
    QString hostScalar(const char* sql)
    {
        PGresult* result = PQexec(m_host, sql);
        const QString value = PQntuples(result) ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
        PQclear(result);
        return value;
    }

    std::unique_ptr<testsupport::ScratchDatabase> m_database;
    PGconn* m_host = nullptr;
};

TEST_F(EntryPointsTest, DBSyncConsumesTheHandOverRowsInOrder)
{
    // The n_value column sets the order, not the insertion: PASSWORD has 1, LANGUAGE 2 and USER
    // NAME 3, and the parameters must come out that way without their prefix.
    hostSql("insert into norva.norva_session(name, c_value, n_value) values "
            "('*BDE*USER NAME', 'norva', 3), ('*BDE*PASSWORD', 'segredo', 1), ('*BDE*LANGUAGE', '2', 2), ('OTHER', 'x', 0)");
    DBSync(nullptr, m_host, nullptr);
    ASSERT_NE(DataModule_Library(), nullptr);
    EXPECT_EQ(DataModule_Library()->Database1.parameters(),
              QStringList({QStringLiteral("PASSWORD=segredo"), QStringLiteral("LANGUAGE=2"), QStringLiteral("USER NAME=norva")}));
    EXPECT_EQ(DataModule_Library()->activeLanguage(), 2);
    // An asterisk is an ordinary character in LIKE, so this counts the hand-over rows alone; the
    // row named OTHER must survive.
    EXPECT_EQ(hostScalar("select count(*) from norva.norva_session where name like '*BDE*%'"), QStringLiteral("0"));
    EXPECT_EQ(hostScalar("select count(*) from norva.norva_session"), QStringLiteral("1"));
    // Every statement now runs in the host's own session.
    hostSql("select set_config('norva.probe', 'host', false)");
    // The setting was made on the host's connection for that session alone. Reading it back
    // through the module's query shows that both use the same session.
    db::Query probe(DataModule_Library()->Database1, QStringLiteral("select current_setting('norva.probe', true)"));
    EXPECT_EQ(probe.scalar().toString(), QStringLiteral("host"));
}

TEST_F(EntryPointsTest, LanguageFallsBackToPortuguese)
{
    struct Case { QStringList lines; int language; };
    // Text that is not a number and a missing line both give 1, while blanks around the number are
    // ignored.
    const Case cases[] = {
        {{QStringLiteral("LANGUAGE=x")}, 1},
        {{}, 1},
        {{QStringLiteral("LANGUAGE=3")}, 3},
        {{QStringLiteral("USER NAME=a"), QStringLiteral("LANGUAGE= 2 ")}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostSession::languageOf(c.lines), c.language) << c.lines.join(u',').toStdString();
}

TEST_F(EntryPointsTest, BadHandlesLeaveTheModuleUsable)
{
    DBSync(nullptr, nullptr, nullptr);
    // PQconnectdb returns an object even when the connection fails, so the module gets a handle
    // that is not null but unusable, and it still has to be freed.
    PGconn* broken = PQconnectdb("host=127.0.0.1 port=1 connect_timeout=1");
    DBSync(nullptr, broken, nullptr);
    PQfinish(broken);
    hostSql("insert into norva.norva_session(name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
    DBSync(nullptr, m_host, nullptr);
    ASSERT_NE(DataModule_Library(), nullptr);
    EXPECT_EQ(DataModule_Library()->activeLanguage(), 3);
    EXPECT_TRUE(DataModule_Library()->Database1.isAttached());
}

TEST_F(EntryPointsTest, SecondDBSyncClosesOpenDatasetsAndKeepsTheHostConnection)
{
    DBSync(nullptr, m_host, nullptr);
    {
        db::Query open(DataModule_Library()->Database1, QStringLiteral("select 1"));
        open.open();
        // The query is still open at this point, and the second hand-over has to close it. No rows
        // were inserted, so the parameters end up empty.
        DBSync(nullptr, m_host, nullptr);
        EXPECT_FALSE(open.isOpen());
        EXPECT_TRUE(DataModule_Library()->Database1.parameters().isEmpty());
    }
    LibExit();
    EXPECT_EQ(DataModule_Library(), nullptr);
    // The connection belongs to the host, so LibExit must leave it open.
    EXPECT_EQ(PQstatus(m_host), CONNECTION_OK);
}

TEST(ClockCheck, ThreeHoursIsTheLimitInBothDirections)
{
    const QDateTime server(QDate(2026, 12, 14), QTime(12, 0, 0));
    struct Case { qint64 offsetSeconds; bool agree; };
    // The limit itself still agrees: 3 * 3600 = 10800 seconds passes and 10801 does not, whichever
    // clock is ahead.
    const Case cases[] = {{0, true}, {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}, {86400, false}};
    for (const Case& c : cases)
        EXPECT_EQ(clocksAgree(server, server.addSecs(c.offsetSeconds)), c.agree) << c.offsetSeconds;
}

TEST_F(EntryPointsTest, NonModalWindowOpensWithoutClockCheckAndLibExitReleasesIt)
{
    DBSync(nullptr, m_host, nullptr);
    // A modal value of 0 makes the call return while the window stays open, so the test can
    // inspect it.
    Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 0);
    ASSERT_FALSE(F_IntegracaoPedidosRoteirizacao.isNull());
    EXPECT_TRUE(F_IntegracaoPedidosRoteirizacao->isVisible());
    LibExit();
    EXPECT_TRUE(F_IntegracaoPedidosRoteirizacao.isNull());
}

} // namespace

namespace {

// Qt's standard texts follow the hand-over's interface language once the routing window opens.
TEST_F(EntryPointsTest, QtDialogsSpeakTheInterfaceLanguage)
{
    struct Case { const char* language; const char* cancel; const char* open; };
    const Case cases[] = {{"1", "Cancelar", "&Abrir"}, {"2", "Cancelar", "&Abrir"}, {"3", "Cancel", "&Open"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        hostSql(QStringLiteral("insert into norva.norva_session(name, c_value, n_value) values ('*BDE*LANGUAGE', '%1', 1)")
                    .arg(QString::fromLatin1(c.language)).toUtf8().constData());
        // Has to come before the window opens, because it reads the language row. It also consumes
        // that row, so the next round finds just its own.
        DBSync(nullptr, m_host, nullptr);
        Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 0);
        ASSERT_FALSE(F_IntegracaoPedidosRoteirizacao.isNull());
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QString::fromUtf8(c.open));
        LibExit();
    }
    // With no translation installed, translate() hands back its source text.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
