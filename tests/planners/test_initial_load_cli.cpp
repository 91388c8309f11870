/*
 * Drives the `initial-load` command through `runRouting` against the test database and checks its
 * exit status, its printed lines and the files left in the export folder. Each row of the
 * parameter table is one run, and a single test body interprets it: it may obstruct the folder,
 * fills in the dates, runs the command and compares. The refused requests expect no file at all,
 * so one bad part must hold back the good parts named beside it.
 */
#include "test_dispatch_support.h"

#include "support/ProgramRun.h"

#include <QRegularExpression>

namespace {

using namespace dispatchtest;

struct InitialLoadCliCase {
    const char* name;
    // TODAY and YEAR_AGO are placeholders; the test replaces them with real dates at run time, as
    // the table itself holds only fixed text.
    QStringList arguments; // after "initial-load"
    bool blockFolder;      // the export folder lies under a regular file
    int exitCode;
    const char* expectedLine; // a line the output must hold (regular expression)
    int files;                // "arquivo:" lines, each naming a file that exists
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InitialLoadCliCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InitialLoadCliCase& c, std::ostream* out) { *out << c.name; }

class InitialLoadCliTest : public DispatchTest, public ::testing::WithParamInterface<InitialLoadCliCase> {};

TEST_P(InitialLoadCliTest, ExportsWhatIsNamedOrNothing)
{
    const InitialLoadCliCase& c = GetParam();
    // A directory cannot be created beneath a regular file, so the export fails here whatever
    // rights the user running the test has.
    if (c.blockFolder) {
        QFile blocker(m_dir.path() + QStringLiteral("/comum"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setFolder(blocker.fileName() + QStringLiteral("/remessa"));
    }
    QStringList arguments{QStringLiteral("initial-load")};
    const QDate today = QDate::currentDate();
    for (const QString& argument : c.arguments)
        arguments << (argument == QLatin1String("TODAY") ? today.toString(QStringLiteral("dd/MM/yyyy"))
                      : argument == QLatin1String("YEAR_AGO") ? today.addYears(-1).toString(QStringLiteral("dd/MM/yyyy"))
                                                              : argument);
    const testsupport::ProgramRun result = testsupport::runRouting(m_database->conninfo(), arguments, true);
    EXPECT_EQ(result.status, c.exitCode) << result.output.toStdString();
    const QStringList lines = result.output.split(u'\n', Qt::SkipEmptyParts);
    // The output is split first, so `^` and `$` in a pattern anchor to one printed line. The
    // patterns hold accented letters, hence fromUtf8.
    EXPECT_FALSE(lines.filter(QRegularExpression(QString::fromUtf8(c.expectedLine))).isEmpty()) << result.output.toStdString();
    const QStringList written = lines.filter(QRegularExpression(QStringLiteral("^arquivo: ")));
    EXPECT_EQ(written.size(), c.files) << result.output.toStdString();
    // The prefix "arquivo: " is nine characters long, so mid(9) leaves just the path.
    for (const QString& line : written)
        EXPECT_TRUE(QFileInfo::exists(line.mid(9))) << line.toStdString();
    // Counting the folder as well as the printed lines catches a file that was written but not
    // announced.
    EXPECT_EQ(files().size(), c.files) << files().join(u' ').toStdString();
    // The selection rows must be gone after every run, whether it exported, was declined or
    // failed.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in_sessao")), 0);
}

// Status 0 covers a finished export and also a question answered no, which writes nothing. Status
// 1 is a well-formed request that the data, the layout or the folder refuses, and 2 is a command
// line that is itself wrong. PlatesAndAll names an unknown plate yet expects 2, so the arguments
// must be checked before plates are looked up. UnknownPlate pairs a good product group and a good
// plate with a bad one and still expects no file.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialLoadCliTest,
    ::testing::Values(
        InitialLoadCliCase{"PathFindAll", {"--company", "3", "--products", "1:2,3:5", "--vehicles", "ABC-1234,JKL1M23",
                                           "--customers", "--from", "YEAR_AGO", "--to", "TODAY", "--yes"},
                           false, 0, "^arquivo: .*/REMESSA_CLIENTE-", 3},
        InitialLoadCliCase{"RoadnetProducts", {"--company", "5", "--products", "2:1", "--yes"}, false, 0,
                           "^informação: Arquivo gerado com sucesso!$", 1},
        InitialLoadCliCase{"AllVehicles", {"--company", "3", "--vehicles", "--all", "--yes"}, false, 0,
                           "^arquivo: .*/REMESSA_VEICULO-", 1},
        InitialLoadCliCase{"QuestionAnsweredNo", {"--company", "3", "--products", "1:1"}, false, 0,
                           "^pergunta: Deseja gerar a carga inicial dos produtos selecionados\\? Não$", 0},
        InitialLoadCliCase{"UnknownPlate", {"--company", "3", "--products", "1:1", "--vehicles", "ABC-1234,ZZZ-0000", "--yes"},
                           false, 1, "^erro: A placa ZZZ-0000 não está na lista de veículos ativos.$", 0},
        InitialLoadCliCase{"InactiveGroup", {"--company", "3", "--products", "2:3", "--yes"}, false, 1,
                           "^erro: O grupo 3 da família 2 não está na lista de grupos ativos.$", 0},
        InitialLoadCliCase{"FolderCannotBeWritten", {"--company", "3", "--products", "1:1", "--yes"}, true, 1,
                           "^erro: Não foi possível gerar o arquivo de remessa para produtos!", 0},
        InitialLoadCliCase{"RavexUnknownPlate", {"--company", "4", "--vehicles", "ZZZ-0000", "--yes"}, false, 1,
                           "^erro: A placa ZZZ-0000 não está na lista de veículos ativos.$", 0},
        InitialLoadCliCase{"NotOfferedForTheLayout", {"--company", "5", "--all", "--yes"}, false, 1,
                           "^erro: A carga inicial pedida não está disponível", 0},
        InitialLoadCliCase{"NothingNamed", {"--company", "3", "--yes"}, false, 2, "^erro: informe --products", 0},
        InitialLoadCliCase{"PlatesAndAll", {"--company", "3", "--vehicles", "ZZZ-0000", "--all", "--yes"}, false, 2,
                           "^erro: informe --vehicles com placas ou --all", 0},
        InitialLoadCliCase{"MalformedPair", {"--company", "3", "--products", "1-2", "--yes"}, false, 2,
                           "^erro: --products deve listar pares", 0},
        InitialLoadCliCase{"CustomersWithoutPeriod", {"--company", "3", "--customers", "--yes"}, false, 2,
                           "^erro: falta a opção --from$", 0}),
    [](const ::testing::TestParamInfo<InitialLoadCliCase>& info) { return std::string(info.param.name); });

} // namespace
