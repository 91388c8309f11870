// Mutated argument vectors of every command: the command line never crashes, always ends with 0, 1 or 2,
// and each status comes with what it promises on the right stream.
#include "cli/CommandLine.h"
#include "support/Mutations.h"
#include "support/ProgramRun.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Placed in front of each mutated vector, so a command that gets past the parser stops at the
// connection and no edit can reach a real database. Port 1 on the loopback address normally has no
// listener, and the two second limit bounds an attempt that would otherwise hang one of the many
// rounds.
const QStringList kNoDatabase{QStringLiteral("--db"), QStringLiteral("host=127.0.0.1 port=1 connect_timeout=2")};

// Well-formed seeds covering the different argument shapes: joined and separate option values,
// lists, global options before and after the command, and help. Starting from accepted text keeps
// one small edit close to the border between accepted and refused.
QList<QStringList> validVectors()
{
    // Today serves as both ends of the period. The text therefore changes from day to day, so a
    // failing vector repeated later with the same seed may hold another date.
    const QString day = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString file = QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/pathfind_returns/basico_valido.txt");
    // Splitting at single spaces cannot express a value that contains one. The fixture path is
    // therefore appended as its own element, which keeps it whole even when the source folder has
    // a space in its name.
    const auto split = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    QList<QStringList> vectors = {
        split("check --company 3 --all") + QStringList{QStringLiteral("--from"), day, QStringLiteral("--to"), day},
        split("dispatch --company 3 --orders 90016,90019 --tab enviados") + QStringList{QStringLiteral("--from"), day, QStringLiteral("--to"), day},
        split("--yes dispatch --company 4 --orders 90030"),
        split("import --company 3 --preview") << file,
        split("import --company 2") + QStringList{QStringLiteral("--from"), day, QStringLiteral("--to"), day},
        split("initial-load --company 3 --products 1:2,3:5 --vehicles ABC-1234 --customers --yes") + QStringList{QStringLiteral("--from"), day, QStringLiteral("--to"), day},
        split("initial-load --company 4 --vehicles --all"),
        split("monitor --company 7 --romaneio 105 cancela --yes"),
        split("monitor --company 4 --vehicles pqr7890,1"),
        split("orders --company=3 --tab inconsistentes") + QStringList{QStringLiteral("--from"), day, QStringLiteral("--to"), day},
        split("routed --return 12 --picture rota.png --romaneio 9190001"),
        split("sefaz --company 7 --cnpj 01.234.567/0001-84 --uf SC"),
        split("undo --return 1000000000000"),
        split("help dispatch"),
        split("monitor --help"),
    };
    return vectors;
}

// Arguments that the parser treats specially, or that are valid somewhere else.
QString token(testsupport::Mutator& random)
{
    // Several values sit at an edge: 31/02/2024 is no calendar date, 99999999999999999999 exceeds
    // 64 bits, "1,,2" has an empty item, and the empty string is an argument that is present but
    // blank.
    static const QStringList tokens = {
        QStringLiteral("--company"), QStringLiteral("--orders"), QStringLiteral("--romaneio"), QStringLiteral("--return"),
        QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--all"), QStringLiteral("--vehicles"),
        QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("help"), QStringLiteral("--yes"), QStringLiteral("--yes=1"),
        QStringLiteral("--"), QStringLiteral("-"), QString(), QStringLiteral("="), QStringLiteral("--company="),
        QStringLiteral("--db"), QStringLiteral("--bogus"), QStringLiteral("-xyz"), QStringLiteral("0"), QStringLiteral("-1"),
        QStringLiteral("1000000000000"), QStringLiteral("99999999999999999999"), QStringLiteral("1,,2"), QStringLiteral(","),
        QStringLiteral("31/02/2024"), QStringLiteral("01/01/2024"), QStringLiteral("dispatch"), QStringLiteral("cancela"),
        QStringLiteral("--picture"), QStringLiteral("--preview"), QStringLiteral("ç"), QStringLiteral(" 7 ")};
    return tokens[random.next(quint32(tokens.size()))];
}

// Takes the vector by value, so the seed stays intact for later rounds. Each edit works on the
// result of the one before.
QStringList mutate(QStringList arguments, testsupport::Mutator& random)
{
    // The draw is 0 to 2, which gives one to three edits.
    const int edits = 1 + int(random.next(3));
    for (int i = 0; i < edits; ++i) {
        // The position is below the size, so an insertion lands before an existing argument,
        // except in an emptied list, where 0 is used and no draw from an empty range is made.
        const qsizetype at = arguments.isEmpty() ? 0 : qsizetype(random.next(quint32(arguments.size())));
        switch (random.next(6)) {
        case 0:
            if (!arguments.isEmpty())
                arguments.remove(at);
            break;
        case 1: arguments.insert(at, token(random)); break;
        case 2:
            if (!arguments.isEmpty())
                arguments[at] = token(random);
            break;
        case 3:
            // False for the last argument and for an empty list, in which case the edit changes
            // nothing and the round may run a seed as it is.
            if (at + 1 < arguments.size())
                arguments.swapItemsAt(at, at + 1);
            break;
        case 4:
            // Doubling an argument produces repeated options and surplus values.
            if (!arguments.isEmpty())
                arguments.insert(at, arguments[at]);
            break;
        default:
            // The mutator works on bytes and may break a UTF-8 sequence; the conversion back puts
            // replacement characters there, so the result is still a usable string.
            if (!arguments.isEmpty())
                arguments[at] = QString::fromUtf8(random.mutate(arguments[at].toUtf8()));
            break;
        }
    }
    return arguments;
}

// Prefixes of messages that belong on the error stream; one such line on standard output fails the
// round.
bool isProblem(const QString& line) { return line.startsWith(QLatin1String("erro:")) || line.startsWith(QLatin1String("aviso:")); }

TEST(CommandLineFuzz, MutatedArgumentsEndInAStatusOfTheContract)
{
    const QList<QStringList> valid = validVectors();
    // A fixed seed repeats the same sequence of choices on each run.
    testsupport::Mutator random(20261218);
    int usage = 0;
    int failed = 0;
    int helped = 0;
    for (int round = 0; round < 4000; ++round) {
        // The unreachable database stays first: a mutation that names another one is a repeated option.
        const QStringList arguments = kNoDatabase + mutate(valid[random.next(quint32(valid.size()))], random);
        // Attaches the full vector to a failure, which is otherwise known only by its round.
        SCOPED_TRACE(arguments.join(QStringLiteral(" | ")).toStdString());
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int status = cli::run(arguments, outStream, errStream);
        outStream.flush();
        errStream.flush();
        const QStringList outLines = out.split(u'\n', Qt::SkipEmptyParts);
        const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : outLines)
            ASSERT_FALSE(isProblem(line)) << line.toStdString();
        switch (status) {
        case 0: // nothing runs without the database: only help ends well
            ++helped;
            // value(0) gives an empty string when nothing was printed, so a silent run fails the
            // assertion instead of indexing past the end.
            ASSERT_TRUE(outLines.value(0).startsWith(QLatin1String("uso: "))) << out.toStdString();
            ASSERT_TRUE(err.isEmpty()) << err.toStdString();
            break;
        case 1:
            // Standard output may already hold text here, since a command can fail after it has
            // begun to print.
            ++failed;
            ASSERT_TRUE(errLines.value(0).startsWith(QLatin1String("erro: "))) << err.toStdString();
            break;
        case 2:
            ++usage;
            ASSERT_TRUE(out.isEmpty()) << out.toStdString();
            ASSERT_TRUE(errLines.value(0).startsWith(QLatin1String("erro: "))) << err.toStdString();
            // Checked before the second line is indexed: a refusal prints its reason first and the
            // usage after it.
            ASSERT_GE(errLines.size(), 2);
            ASSERT_TRUE(errLines[1].startsWith(QLatin1String("uso: "))) << err.toStdString();
            break;
        default: FAIL() << "status " << status;
        }
        // Now and then the same arguments through the program itself, which builds its own application object.
        if (round % 100 == 0) {
            // Rounds 0, 100, up to 3900 give 40 process starts, few enough to keep the test quick.
            // The in-process status is the expected value.
            const testsupport::ProgramRun run = testsupport::runProgram(QStringLiteral("norva-routing"), arguments);
            EXPECT_EQ(run.status, status) << run.errors.toStdString();
        }
    }
    // The mutations reach every outcome, not only the parser's refusals.
    EXPECT_GT(usage, 100);
    EXPECT_GT(failed, 100);
    // The lowest floor, because only two of the fifteen seeds ask for help; other rounds get there
    // only through an inserted help token.
    EXPECT_GT(helped, 10);
}

} // namespace
