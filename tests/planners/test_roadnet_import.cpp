/*
 * Imports Roadnet return files into the test database and also reads single lines without one. In
 * the fixture, import() writes the given bytes to a file and runs a new RoadnetReturnImport on it;
 * the tests then judge the returned number, the last dialog and the rows in the database. A
 * positive result is the ID of the run, 0 means inconsistencies and -1 a refused file. Tests that
 * import the same orders repeatedly undo each successful run before the next one. The line tests
 * construct RoadnetReturnLine directly, which either yields values or throws an error with the
 * line number.
 */
#include "ReturnImportTest.h"
#include "core/Error.h"
#include "db/Query.h"
#include "planners/FileImportRun.h"
#include "planners/roadnet/RoadnetReturnImport.h"
#include "planners/roadnet/RoadnetReturnLine.h"
#include "support/Mutations.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace returnimport {
namespace {

const QByteArray kHeading = "PLACA;KM;POSICAO;DATA;PEDIDO;ROTA;TEMPO;CUSTO;\r\n";

// The date is the last argument but the fourth field, so the file's order differs from the
// argument order. The call with "ABC-1234", "187.5", "2", "9100001", "7" gives
// "ABC-1234;187.5;2;2026-12-14;9100001;7;35;12.50;" and CR LF.
QByteArray orderLine(const char* plate, const char* km, const char* position, const char* order, const char* route,
                     const char* date = "2026-12-14")
{
    // Starting from a QByteArray makes each + join text; a plain char pointer plus ';' would move
    // the pointer instead.
    return QByteArray(plate) + ';' + km + ';' + position + ';' + date + ';' + order + ';' + route + ";35;12.50;\r\n";
}

class RoadnetImportTest : public ReturnImportTest {
protected:
    // May be called repeatedly in one test: the file is overwritten, and the dialogs and the
    // importer start afresh, so what they hold afterwards belongs to the latest run.
    double import(const QByteArray& contents)
    {
        const QString path = m_folder.filePath(QStringLiteral("retorno_roadnet.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        // Closed before the run so that the buffered bytes are on disk when the importer opens the
        // file.
        file.close();
        m_dialogs.clear();
        m_import = std::make_unique<RoadnetReturnImport>(session(), m_dialogs);
        return m_import->processaRetorno(path, 3);
    }

    // An order without a loading position shows as '-'. Without coalesce its whole entry would be
    // null, and string_agg would drop the order from the text.
    QString positions()
    {
        return scalarText(QStringLiteral("SELECT string_agg(sequencial_pedido || ':' || coalesce(ordem_carregamento::text, '-'), ','"
                                         " ORDER BY sequencial_pedido) FROM norva_ven.pedido"
                                         " WHERE sequencial_pedido BETWEEN 9100001 AND 9100003"));
    }

    // Reaches the manifests through the orders registered for the run, so manifests of other runs
    // do not count. The ID arrives as a double and is cast to be written into the SQL as a whole
    // number.
    double manifestsOfRun(double id)
    {
        return scalarNumber(QStringLiteral("SELECT count(DISTINCT p.sequencial_romaneio) FROM norva_ven.pedido p"
                                           " JOIN norva_ven.retorno_roteirizador_pedido r ON r.sequencial_pedido = p.sequencial_pedido"
                                           " WHERE r.id_retorno_roteirizador = %1").arg(qint64(id)));
    }

    QTemporaryDir m_folder;
    platform::ScriptedDialogs m_dialogs;
    // Kept after the run so that a test can still ask for its inconsistencies. Declared after
    // m_dialogs, it is destroyed before the dialogs it was given.
    std::unique_ptr<RoadnetReturnImport> m_import;
};

TEST_F(RoadnetImportTest, RoutesBecomeManifestsAndOrdersTakeTheirPositions)
{
    // Counted before the import; the last check of the test needs it to show that no expense sheet
    // was added.
    const double sheets = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.lancamento_despesa"));
    const double id = import(kHeading + orderLine("ABC-1234", "187.5", "2", "9100001", "7")
                             + orderLine("ABC-1234", "187.5", "1", "9100002", "7")
                             + orderLine("DEF 5678", "92", "1", "9100003", "8"));
    ASSERT_GT(id, 0) << qPrintable(m_dialogs.last());
    EXPECT_EQ(m_dialogs.last(), FileImportRun::MensagemSucesso);
    EXPECT_EQ(manifestsOfRun(id), 2);
    // The positions are those in the file, not the order of its lines: 9100001 comes first but
    // carries position 2.
    EXPECT_EQ(positions(), QStringLiteral("9100001:2,9100002:1,9100003:1"));
    // The distance is taken once per route and not added up: both lines of route 7 say 187.5 and
    // the manifest has 187.500, not 375.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(r.km_final::text || '/' || r.valor_pedagio::text || '/' || r.tipo_transporte, ','"
                                        " ORDER BY r.sequencial_romaneio) FROM norva_ven.romaneio r WHERE r.sequencial_romaneio IN"
                                        " (SELECT sequencial_romaneio FROM norva_ven.pedido WHERE sequencial_pedido BETWEEN 9100001 AND 9100003)")),
              QStringLiteral("187.500/0.00/PR,92.000/0.00/PR"));
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.lancamento_despesa")), sheets); // no toll
}

TEST_F(RoadnetImportTest, EveryKindOfLineEndEndsALine)
{
    const QByteArray crLf = kHeading + orderLine("ABC-1234", "187.5", "2", "9100001", "7")
                            + orderLine("ABC-1234", "187.5", "1", "9100002", "7") + orderLine("DEF 5678", "92", "1", "9100003", "8");
    struct Case {
        const char* name;
        QByteArray contents;
    };
    // In the mixed case the heading and the first order line end with CR, the second order line
    // ends with LF, and chopped(2) takes the CR LF off the third. The copies are needed because
    // replace() changes the array it is called on.
    const Case cases[] = {
        {"CR alone", QByteArray(crLf).replace("\r\n", "\r")},
        {"LF alone", QByteArray(crLf).replace("\r\n", "\n")},
        {"mixed, last line unended", QByteArray(crLf).replace(";\r\nABC", ";\rABC").replace(";\r\nDEF", ";\nDEF").chopped(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double id = import(c.contents);
        ASSERT_GT(id, 0) << qPrintable(m_dialogs.last());
        EXPECT_EQ(manifestsOfRun(id), 2);
        EXPECT_EQ(positions(), QStringLiteral("9100001:2,9100002:1,9100003:1"));
        // Undone so that the next case finds the same three orders free.
        exec(QStringLiteral("SELECT pkg_romaneio.desfazer_roteirizados(%1)").arg(qint64(id)));
    }
}

TEST_F(RoadnetImportTest, RouteNumbersCountAgainstTheLineBeforeAndTheFirstLineAlwaysBegins)
{
    struct Case {
        const char* name;
        const char* routes[3];
        double manifests;
    };
    // A route number is compared only with that of the line before. In "1, 2, 1" the last line
    // therefore opens a third manifest instead of joining the first, and a leading route 0 opens
    // one like any other number.
    const Case cases[] = {
        {"1, 2, 1", {"1", "2", "1"}, 3},
        {"route 0 first", {"0", "0", "5"}, 2},
        {"one route", {"4", "4", "4"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third line has another plate, yet "one route" expects a single manifest: the route
        // number, not the plate, separates manifests.
        const double id = import(kHeading + orderLine("ABC-1234", "10", "1", "9100001", c.routes[0])
                                 + orderLine("ABC-1234", "10", "2", "9100002", c.routes[1])
                                 + orderLine("DEF 5678", "10", "3", "9100003", c.routes[2]));
        ASSERT_GT(id, 0) << qPrintable(m_dialogs.last());
        EXPECT_EQ(manifestsOfRun(id), c.manifests);
        exec(QStringLiteral("SELECT pkg_romaneio.desfazer_roteirizados(%1)").arg(qint64(id)));
    }
}

TEST_F(RoadnetImportTest, BadFilesAreRefusedAndLeaveNothing)
{
    const QString erro = FileImportRun::MensagemErro;
    const QString inconsistencias = FileImportRun::MensagemInconsistencias;
    struct Case {
        const char* name;
        QByteArray contents;
        double result;
        QString message; // start of the last box
    };
    // A result of 1 stands here for any positive ID. Fields count only when a ';' ends them, so
    // both the line with seven fields and the one whose eighth is left open are reported with 7.
    // Unknown orders and plates are well-formed text, and so end with 0 and inconsistencies
    // instead of -1.
    const Case cases[] = {
        {"only the heading", kHeading, 1, FileImportRun::MensagemSucesso},
        {"empty file", QByteArray(), -1, erro + QStringLiteral("O arquivo está vazio")},
        {"seven fields", kHeading + "ABC-1234;10;1;2026-12-14;9100001;1;35;\r\n", -1,
         erro + QStringLiteral("Linha 2: a linha tem 7 campo(s) terminado(s) por \";\"")},
        {"eighth field not ended", kHeading + "ABC-1234;10;1;2026-12-14;9100001;1;35;12.5\r\n", -1,
         erro + QStringLiteral("Linha 2: a linha tem 7 campo(s)")},
        {"invalid date", kHeading + orderLine("ABC-1234", "10", "1", "9100001", "1", "2026-02-30"), -1,
         erro + QStringLiteral("Linha 2: '2026-02-30' não é uma data válida (campo 4).")},
        {"position not a number", kHeading + orderLine("ABC-1234", "10", "x", "9100001", "1"), -1,
         erro + QStringLiteral("Linha 2: 'x' não é um número válido (campo 3).")},
        {"signed distance", kHeading + orderLine("ABC-1234", "-10", "1", "9100001", "1"), -1,
         erro + QStringLiteral("Linha 2: '-10' não é um número válido (campo 2).")},
        {"a PathFind file", fixtureBytes(QStringLiteral("basico_valido.txt")), -1, erro + QStringLiteral("Linha 2: a linha tem 0 campo(s)")},
        {"unknown order", kHeading + orderLine("ABC-1234", "10", "1", "9199998", "1"), 0, inconsistencias},
        {"unknown plate", kHeading + orderLine("ZZZ9Z99", "10", "1", "9100001", "1"), 0, inconsistencias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, since a case that succeeds is not undone and may leave rows
        // behind.
        const DatabaseState before = state();
        const double result = import(c.contents);
        // The ID of a successful run is not known beforehand, so any positive value is turned into
        // 1 before comparing.
        EXPECT_EQ(result > 0 ? 1 : result, c.result);
        EXPECT_TRUE(m_dialogs.last().startsWith(c.message)) << qPrintable(m_dialogs.last());
        if (result <= 0) {
            EXPECT_EQ(state(), before);
        }
        EXPECT_FALSE(session().inTransaction());
    }
    // m_import still holds the run of the last case, the unknown plate. A case added at the end of
    // the table would change what is expected here.
    EXPECT_EQ(listLines(m_import->inconsistencias()),
              QStringList{QStringLiteral("0|ZZZ9Z99|Veículo não cadastrado.")});
}

TEST(RoadnetReturnLine, DatesMayWriteMonthAndDayWithOneDigit)
{
    struct Case {
        const char* text;
        QDate date; // invalid: the line is refused
    };
    // Month and day may have one or two digits, but the year needs four and nothing may follow the
    // day. The day must also exist: 2028 is a leap year, so 2028-2-29 is read while 2026-2-29 is
    // refused. An empty {} is an invalid QDate.
    const Case cases[] = {
        {"2026-12-14", QDate(2026, 12, 14)}, {"2026-1-5", QDate(2026, 1, 5)},   {"2026-01-5", QDate(2026, 1, 5)},
        {"2026-1-05", QDate(2026, 1, 5)},    {"2028-2-29", QDate(2028, 2, 29)}, {"2026-2-29", {}},
        {"2026-13-1", {}},                   {"2026-0-1", {}},                  {"2026-1-", {}},
        {"26-1-5", {}},                      {"2026-001-5", {}},                {"2026/1/5", {}},
        {"2026-1-5 10:00", {}},              {"+2026-1-5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text still has its CR LF here, unlike a line that was split from a file; the reader
        // accepts it after the eighth ';'.
        const QString line = QString::fromLatin1(orderLine("ABC-1234", "10", "1", "9100001", "1", c.text));
        if (c.date.isValid()) {
            EXPECT_EQ(RoadnetReturnLine(line, 2).data, c.date);
            continue;
        }
        try {
            // The constructor does the reading, so a refusal has to throw here. Reaching the next
            // statement means that a bad date was accepted.
            RoadnetReturnLine refused(line, 2);
            ADD_FAILURE() << "read as " << qPrintable(refused.data.toString(Qt::ISODate));
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Linha 2: '%1' não é uma data válida (campo 4).").arg(QLatin1String(c.text)));
        }
    }
}

TEST(RoadnetReturnLineFuzz, MutatedLinesGiveValuesOrReasons)
{
    testsupport::Mutator mutator(2026);
    // The two lines differ only in how the date is written, and the rounds alternate between them,
    // so mutations start from both accepted forms.
    const QByteArray valid[] = {orderLine("ABC-1234", "187.5", "2", "9100001", "7"),
                                orderLine("ABC-1234", "187.5", "2", "9100001", "7", "2026-1-5")};
    for (int round = 0; round < 5000; ++round) {
        // Latin-1 turns each byte into one character, so a mutated byte reaches the reader as it
        // is and is not replaced as invalid UTF-8 would be.
        const QString text = QString::fromLatin1(mutator.mutate(valid[round % 2]));
        try {
            const RoadnetReturnLine line(text, 2);
            // Positions start at 1, so a mutated 0 has to be refused, while a distance of 0 is
            // allowed.
            EXPECT_GE(line.posicao, 1);
            EXPECT_GE(line.km, 0);
            EXPECT_TRUE(line.data.isValid());
        } catch (const norva::Error& error) {
            // Whatever is wrong with the text, the message has to begin with the line number
            // passed to the constructor.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Linha 2: ")));
        }
    }
}

} // namespace
} // namespace returnimport
