/*
 * Checks the shared database routines against a live test database, covering company names, login
 * and server time, sequences, single-field lookups and the key lists read through
 * norva.clausula_in. The database tests get their session and query helpers from the fixture, and
 * several confirm a routine's effect with a second query on the same session. That matters because
 * temp tables, the role taken on and the key lists belong to one session. The last test covers
 * plain text replacement and needs no database.
 */
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/SharedRoutines.h"
#include "core/Error.h"
#include "support/TestDatabase.h"

#include <QThread>
#include <gtest/gtest.h>

using testsupport::DatabaseTest;

namespace {

class SharedRoutinesTest : public DatabaseTest {};

TEST_F(SharedRoutinesTest, CompanyNameAllCompaniesWithoutQuery)
{
    // With the session closed and its conninfo naming a database that does not exist, there is
    // nothing to read from, so 0 and -1 must be answered from the code alone.
    session().close();
    session().setConninfo(QStringLiteral("dbname=no_such_database_at_all"));
    EXPECT_EQ(NomeEmpresa(session(), 0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(session(), -1), QStringLiteral("<Todas>"));
}

TEST_F(SharedRoutinesTest, CompanyNameUpperCaseOrEmpty)
{
    // The stored name is mixed case with accents: ã and é must become Ã and É, which an ASCII-only
    // conversion would leave alone.
    exec(QStringLiteral("update norva_fis.empresa set razao_social = 'Distribuidora São José' where codigo_empresa = 1"));
    EXPECT_EQ(NomeEmpresa(session(), 1), QStringLiteral("DISTRIBUIDORA SÃO JOSÉ"));
    // An unknown code gives an empty text, not an error. QString equality does not tell null from
    // empty, so either would pass.
    EXPECT_EQ(NomeEmpresa(session(), 987654), QString());
}

TEST_F(SharedRoutinesTest, CurrentCompanyUserAndServerTime)
{
    session().setParameters({QStringLiteral("DEFAULT COMPANY=3")});
    EXPECT_EQ(EmpresaAtual(session()), 3);
    EXPECT_FALSE(UsuarioAtual(session()).isEmpty());
    const QDateTime server = DataHoraServidor(session());
    // secsTo is signed, so qAbs accepts a server clock on either side of the local one. The limit
    // of 5 seconds assumes both clocks and time zones agree.
    EXPECT_LT(qAbs(server.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(SharedRoutinesTest, ServerTimeIsTheClockCutToTheSecond)
{
    // Read between two readings of the server's clock that fall in one second past its half, where
    // rounding would show.
    bool compared = false;
    // Pausing 37 ms between attempts moves the reading through the second in about 27 steps, so a
    // few rounds normally reach its second half.
    for (int attempt = 0; attempt < 100 && !compared; ++attempt) {
        const QString clock = QStringLiteral("SELECT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.US')");
        const QString before = scalarText(clock);
        const QDateTime server = DataHoraServidor(session());
        const QString after = scalarText(clock);
        // For "2026-01-02 10:20:30.712345", left(19) ends at the 30 and mid(20) is 712345. With
        // both outer readings in the same second and the first past its half, the one between is
        // too, and rounding would give 31.
        if (before.left(19) != after.left(19) || before.mid(20).toInt() < 500000) {
            QThread::msleep(37);
            continue;
        }
        EXPECT_EQ(server.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), before.left(19));
        compared = true;
    }
    // GTEST_SKIP returns from the test, so the transaction check below is skipped as well.
    if (!compared)
        GTEST_SKIP() << "no reading past the half second";

    // Inside a transaction the clock goes on: a long import names its moments as they happen.
    db::Transaction transaction(session());
    const QDateTime first = DataHoraServidor(session());
    // The pause must exceed one second because readings are cut to the second: 10:00:00.0 and
    // 10:00:01.1 still differ, while a shorter pause could give two equal values.
    QThread::msleep(1100);
    EXPECT_GT(DataHoraServidor(session()), first);
}

TEST_F(SharedRoutinesTest, UserIsTheLoginNotTheRoleTakenOn)
{
    // In PostgreSQL SET ROLE changes current_user and leaves session_user alone. The second check
    // below needs a login other than norva_user.
    exec(QStringLiteral("SET ROLE norva_user"));
    EXPECT_EQ(UsuarioAtual(session()), scalarText(QStringLiteral("SELECT session_user::text")));
    EXPECT_NE(UsuarioAtual(session()), QStringLiteral("norva_user"));
}

TEST_F(SharedRoutinesTest, NextSequenceTrimsAndNamesTheMissingOne)
{
    const double first = ProximoSequencial(session(), QStringLiteral("  NORVA_VEN.SQ_ROMANEIO  "));
    // Holds only if the sequence steps by 1 and nobody else draws from it between the two calls.
    EXPECT_EQ(ProximoSequencial(session(), QStringLiteral("NORVA_VEN.SQ_ROMANEIO")), first + 1);
    try {
        ProximoSequencial(session(), QStringLiteral(" NORVA_VEN.SQ_ROMANEI "));
        // Reached only if nothing was thrown. The message expected below carries the trimmed name,
        // without the blanks passed in.
        FAIL();
    } catch (const norva::Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Sequence NORVA_VEN.SQ_ROMANEI não existe!"));
    }
    EXPECT_THROW(ProximoSequencial(session(), QStringLiteral("x; drop table y")), norva::Error);
}

TEST_F(SharedRoutinesTest, LookUpAFieldBoundAsText)
{
    // Key 'a' has two rows so that the extra condition has something to decide between.
    exec(QStringLiteral("create temp table probe(k text, v int); insert into probe values ('a', 1), ('a', 2), ('b', 3)"));
    EXPECT_TRUE(ConsultaCampo(session(), QStringLiteral("probe"), QStringLiteral("v"), QStringLiteral("k"), QStringLiteral("zz")).isNull());
    EXPECT_EQ(ConsultaCampo(session(), QStringLiteral("probe"), QStringLiteral("v"), QStringLiteral("k"), QStringLiteral("b")).toInt(), 3);
    // Key 'a' alone matches the values 1 and 2; the added "v > 1" leaves only 2.
    EXPECT_EQ(ConsultaCampo(session(), QStringLiteral("probe"), QStringLiteral("v"), QStringLiteral("k"), QStringLiteral("a"),
                            QStringLiteral("v > 1")).toInt(), 2);
    // Spliced into the SQL, this key would make the condition true for all three rows. Null shows
    // it was compared as an ordinary value.
    EXPECT_TRUE(ConsultaCampo(session(), QStringLiteral("probe"), QStringLiteral("v"), QStringLiteral("k"),
                              QStringLiteral("' or '1'='1")).isNull());
    // A table name cannot be a bound parameter, so text that is more than a name has to be refused
    // with an error.
    EXPECT_THROW(ConsultaCampo(session(), QStringLiteral("probe; drop table probe"), QStringLiteral("v"), QStringLiteral("k"), 1),
                 norva::Error);
}

TEST_F(SharedRoutinesTest, KeyListsTakeNumbersDatesAndTexts)
{
    ApagaClausulaIn(session(), 9);
    InsereClausulaIn(session(), 9, QVariant(12345.0));
    InsereClausulaIn(session(), 9, QVariant(int(7)));
    InsereClausulaIn(session(), 9, QVariant(0.1)); // stored as it compares: 0.1, not 0.10000000000000001
    InsereClausulaIn(session(), 9, QVariant(QDate(2026, 12, 14)));
    InsereClausulaIn(session(), 9, QVariant(QStringLiteral("ABC")));
    // 12345 + 7 + 0.1 = 12352.1; sum() passes over the date and text rows, whose numero is null.
    EXPECT_EQ(scalarText(QStringLiteral("select sum(numero)::text from norva.clausula_in where chave = 9")),
              QStringLiteral("12352.1"));
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva.clausula_in where chave = 9 and numero = 0.1")), 1);
    EXPECT_EQ(scalarText(QStringLiteral("select to_char(data, 'dd/mm/yyyy') from norva.clausula_in where chave = 9 and data is not null")),
              QStringLiteral("14/12/2026"));
    EXPECT_EQ(scalarText(QStringLiteral("select caracter from norva.clausula_in where chave = 9 and caracter is not null")),
              QStringLiteral("ABC"));
    // The variant's type decides, not its value: int 7 was taken above, while a qint64 5 is
    // refused.
    for (const QVariant& refused : {QVariant(true), QVariant(qint64(5))}) {
        try {
            InsereClausulaIn(session(), 9, refused);
            FAIL();
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    // Three numbers, one date and one text; the two refused values left no row behind.
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva.clausula_in where chave = 9")), 5);
    ApagaClausulaIn(session(), 9);
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva.clausula_in where chave = 9")), 0);
}

TEST_F(SharedRoutinesTest, KeyListsAreKeptApartPerSession)
{
    InsereClausulaIn(session(), 1, QVariant(1.0));
    db::Session other;
    other.setConninfo(m_database->conninfo());
    InsereClausulaIn(other, 1, QVariant(2.0));
    InsereClausulaIn(other, 1, QVariant(3.0));
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva.clausula_in where chave = 1")), 1);
    ApagaClausulaIn(session(), 1);
    // Asked through the other session, key 1 still holds its two rows, although the first session
    // has just cleared its own key 1.
    db::Query count(other, QStringLiteral("select count(*) from norva.clausula_in where chave = 1"));
    EXPECT_EQ(count.scalar().toInt(), 2);
}

TEST_F(SharedRoutinesTest, KeyListsOfAnEndedSessionWithTheSameNumberAreNotSeen)
{
    // This session has its tag once it wrote a list.
    InsereClausulaIn(session(), 9, QVariant(1.0));
    // Key 9 must be empty again because the last check lists every key this session can see.
    ApagaClausulaIn(session(), 9);
    // Rows an earlier backend of the same number left behind, as after a session that ended abruptly.
    testsupport::runSql(m_database->name(), QStringLiteral(
        "INSERT INTO norva.clausula_in_sessao (sessao, chave, numero)"
        " SELECT pid || '@19990101000000000000', 1, 7 FROM pg_stat_activity WHERE datname = current_database()"));
    // The inserted rows include one with this session's own pid but another suffix after the @, so
    // matching by pid alone would count 1 here.
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva.clausula_in where chave = 1")), 0);

    // Lists in use are cleared when the work that filled them ends.
    {
        // The lists are cleared when this object is destroyed at the closing brace, so it needs a
        // name: a temporary would end with its own statement. Key 6 is not among those given and
        // stays.
        const KeyListsInUse lists(session(), {1, 5});
        InsereClausulaIn(session(), 1, QVariant(1.0));
        InsereClausulaIn(session(), 5, QVariant(QStringLiteral("x")));
        InsereClausulaIn(session(), 6, QVariant(2.0));
    }
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(chave::text, ',') from norva.clausula_in")), QStringLiteral("6"));
}

TEST(SubstituiTexto, ReplacesLeftToRightWithoutRescanning)
{
    struct Case { const char* text; const char* find; const char* replacement; const char* expected; };
    // "aaa" becomes "aa" because the first two letters turn into "a" and the third is kept;
    // scanning the result again would shrink it to "a". An empty search text changes nothing, and
    // case counts.
    const Case cases[] = {
        {"aaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"},
        {"Abc abc", "abc", "x", "Abc x"},
        {"a.b.c", ".", "..", "a..b..c"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.text), QString::fromUtf8(c.find), QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
