// What every command of norva-routing promises whoever runs it: exit status 0 done, 1 refused or failed,
// 2 wrong usage; results on standard output, erro:/aviso: lines and the usage after a mistake on standard
// error, help asked for on standard output.
#include "core/ConsoleDialogs.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Nothing listens on port 1 of the loopback: every connection is refused at once.
const QString kNoDatabase = QStringLiteral("host=127.0.0.1 port=1 connect_timeout=2");

// The two output streams of the program under test.
enum class Stream { Out, Err };

// One run of the program and the answer it must give.
struct ContractCase {
    QString name;
    QStringList arguments; // after --db
    // When false, the run gets the connection string on which every connection is refused, so a
    // usage error shows that the arguments were judged without a database.
    bool workingDatabase;
    int status;
    Stream stream;           // the stream that carries the answer; the other one stays empty
    // Searched for within the first line, not matched against all of it, so each pattern brings
    // its own ^ and, where the whole line counts, $.
    QString expectedFirstLine; // regular expression
};

// One command with arguments that it accepts, the key option they name first.
struct CommandCase {
    const char* name;
    // Written without its leading dashes, which contractCases adds.
    const char* key;
    QStringList rest; // valid arguments besides the key
};

// Supplies m_database, whose connection string is passed to the cases that need a working
// database.
class CommandLineContractTest : public testsupport::DatabaseTest {};

// Builds six cases for each command in the table, then adds single cases for the general options,
// value formats and lookups in the database.
QList<ContractCase> contractCases()
{
    // Start and end of the period are both today, written in the day/month/year form the options
    // demand, so the period is valid whenever the tests run.
    const QString day = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList period{QStringLiteral("--from"), day, QStringLiteral("--to"), day};
    // Built from the source directory given at compile time, so the path does not depend on where
    // the tests are started.
    const QString file = QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/pathfind_returns/basico_valido.txt");
    // A command added here gets all six general cases. Its remaining arguments must be valid,
    // because each case is meant to contain a single mistake. For monitor the company belongs to
    // those arguments, since its key is the romaneio.
    const CommandCase commands[] = {
        {"check", "company", period + QStringList{QStringLiteral("--all")}},
        {"dispatch", "company", period + QStringList{QStringLiteral("--all")}},
        {"import", "company", {file}},
        {"initial-load", "company", {QStringLiteral("--products"), QStringLiteral("1:1")}},
        {"monitor", "romaneio", {QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("envia")}},
        {"orders", "company", period},
        {"routed", "company", period},
        {"sefaz", "company", {QStringLiteral("--cnpj"), QStringLiteral("01.234.567/0001-84"), QStringLiteral("--uf"), QStringLiteral("SC")}},
        {"undo", "return", {}},
    };
    QList<ContractCase> cases;
    for (const CommandCase& c : commands) {
        const QString name = QString::fromLatin1(c.name);
        const QString key = QStringLiteral("--") + QLatin1String(c.key);
        // The closing space ends the command name, so the usage of a command whose name merely
        // starts the same way does not match.
        const QString usage = QStringLiteral("^uso: ") + name + u' ';
        const QStringList command{name};
        // The key goes last without a value, as in "undo --return", so nothing is left to be taken
        // as its value. The unknown option and the key 7x must end in status 2 even though the
        // database is unreachable, and both forms of help in status 0. The last case has no
        // mistake in its arguments: it must get as far as the connection and fail there with
        // status 1, which also proves that the arguments in the table are accepted.
        cases << ContractCase{name + QStringLiteral(" without the value of its last option"), command + c.rest + QStringList{key},
                              false, 2, Stream::Err, QStringLiteral("^erro: falta o valor da opção ") + key + u'$'}
              << ContractCase{name + QStringLiteral(" with an option it does not know"),
                              command + QStringList{key, QStringLiteral("7")} + c.rest + QStringList{QStringLiteral("--bogus")}, false,
                              2, Stream::Err, QStringLiteral("^erro: opção desconhecida: --bogus$")}
              << ContractCase{name + QStringLiteral(" --help"), command + QStringList{QStringLiteral("--help")}, false, 0, Stream::Out, usage}
              << ContractCase{QStringLiteral("help ") + name, QStringList{QStringLiteral("help")} + command, false, 0, Stream::Out, usage}
              << ContractCase{name + QStringLiteral(" with a key that is no number"),
                              command + QStringList{key, QStringLiteral("7x")} + c.rest, false, 2, Stream::Err,
                              QStringLiteral("^erro: ") + key + QStringLiteral(" deve ser um número inteiro positivo$")}
              << ContractCase{name + QStringLiteral(" without a database"), command + QStringList{key, QStringLiteral("7")} + c.rest,
                              false, 1, Stream::Err, QStringLiteral("^erro: Não foi possível conectar ao banco de dados: ")};
    }
    // The brackets are escaped because the text is used as a regular expression. Both ways of
    // asking for general help must give this exact line.
    const QString synopsis = QStringLiteral("^uso: norva-routing \\[--db CONNINFO\\] \\[--yes\\] COMANDO \\[opções\\]$");
    // Starts from the valid line "orders --company 3 --from day --to day" and replaces the value
    // of one option. An option that is not in the line changes nothing, which is how orders({},
    // {}) yields the plain valid line.
    const auto orders = [&](const QString& option, const QString& value) {
        QStringList arguments{QStringLiteral("orders"), QStringLiteral("--company"), QStringLiteral("3")};
        arguments += period;
        // Options stand at the odd positions 1, 3 and 5, each followed by its value: for --to the
        // match is at 5 and position 6 is replaced. The line has seven entries, so i + 1 stays in
        // range.
        for (qsizetype i = 1; i < arguments.size(); i += 2)
            if (arguments[i] == option)
                arguments[i + 1] = value;
        return arguments;
    };
    // A value that must be refused as wrong usage. The message is escaped and anchored at both
    // ends, so the line has to match it exactly. Dates are tried both in another notation and as
    // 31/02/2024, which has the right form but is no day of the calendar.
    const auto malformed = [&](const QString& option, const QString& value, const QString& message) {
        return ContractCase{option + u' ' + value, orders(option, value), false, 2, Stream::Err,
                            QStringLiteral("^erro: ") + QRegularExpression::escape(message) + u'$'};
    };
    // A value that must pass the argument checks. With no database to reach, the sign of
    // acceptance is the connection error and status 1 in place of status 2.
    const auto accepted = [&](const QString& option, const QString& value) {
        return ContractCase{option + u' ' + value + QStringLiteral(" reaches the database"), orders(option, value), false, 1,
                            Stream::Err, QStringLiteral("^erro: Não foi possível conectar")};
    };
    // Expected for zero, signs, a decimal point, an exponent, an empty value and
    // 9223372036854775808, one more than a signed 64-bit integer holds. The largest such integer,
    // 9223372036854775807, is accepted, and so are leading zeros as in 0003.
    const QString notKey = QStringLiteral("--company deve ser um número inteiro positivo");
    // Every element has to be a positive integer: an empty element in the middle, a comma at the
    // end and a word are each refused with this same message.
    const QString notList = QStringLiteral("--orders deve listar números inteiros positivos separados por vírgula");
    // A valid check command apart from the list under test.
    const auto check = [&](const QString& list) {
        return QStringList{QStringLiteral("check"), QStringLiteral("--company"), QStringLiteral("3"), QStringLiteral("--orders"), list} + period;
    };
    // The last cases use a working database. The key 1000000000000 does not fit in 32 bits, so its
    // digits in the message show that it was neither cut nor printed with an exponent. The orders
    // result is recognised by a tab-separated heading with SEQUENCIAL_PEDIDO first or in the
    // middle. The final monitor case ends with status 1 yet answers on standard output: there the
    // failure is the command's result, not an error line.
    cases << ContractCase{QStringLiteral("no command"), {}, false, 2, Stream::Err, QStringLiteral("^erro: informe um comando$")}
          << ContractCase{QStringLiteral("--help"), {QStringLiteral("--help")}, false, 0, Stream::Out, synopsis}
          << ContractCase{QStringLiteral("help"), {QStringLiteral("help")}, false, 0, Stream::Out, synopsis}
          << ContractCase{QStringLiteral("an unknown command"), {QStringLiteral("route")}, false, 2, Stream::Err,
                          QStringLiteral("^erro: comando desconhecido: route$")}
          << ContractCase{QStringLiteral("help of an unknown command"), {QStringLiteral("help"), QStringLiteral("route")}, false, 2,
                          Stream::Err, QStringLiteral("^erro: comando desconhecido: route$")}
          << ContractCase{QStringLiteral("an argument no command takes"), orders({}, {}) << QStringLiteral("extra"), false, 2, Stream::Err,
                          QStringLiteral("^erro: argumento inesperado: extra$")}
          << ContractCase{QStringLiteral("an option given twice"), orders({}, {}) << QStringLiteral("--company") << QStringLiteral("4"),
                          false, 2, Stream::Err, QStringLiteral("^erro: a opção --company foi informada mais de uma vez$")}
          << ContractCase{QStringLiteral("a flag with a value"), orders({}, {}) << QStringLiteral("--yes=1"), false, 2, Stream::Err,
                          QStringLiteral("^erro: a opção --yes não leva valor$")}
          << ContractCase{QStringLiteral("an option as the value of another"),
                          {QStringLiteral("undo"), QStringLiteral("--return"), QStringLiteral("--yes")}, false, 2, Stream::Err,
                          QStringLiteral("^erro: falta o valor da opção --return$")}
          << ContractCase{QStringLiteral("--vehicles --all only where vehicles are taken"),
                          orders({}, {}) << QStringLiteral("--vehicles") << QStringLiteral("--all"), false, 2, Stream::Err,
                          QStringLiteral("^erro: opção desconhecida: --vehicles$")}
          << malformed(QStringLiteral("--company"), QStringLiteral("0"), notKey)
          << malformed(QStringLiteral("--company"), QStringLiteral("-3"), notKey)
          << malformed(QStringLiteral("--company"), QStringLiteral("+3"), notKey)
          << malformed(QStringLiteral("--company"), QStringLiteral("3.0"), notKey)
          << malformed(QStringLiteral("--company"), QStringLiteral("1e3"), notKey)
          << malformed(QStringLiteral("--company"), QString(), notKey)
          << malformed(QStringLiteral("--company"), QStringLiteral("9223372036854775808"), notKey)
          << malformed(QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--from deve estar no formato DD/MM/AAAA"))
          << malformed(QStringLiteral("--to"), QStringLiteral("31/02/2024"), QStringLiteral("--to deve estar no formato DD/MM/AAAA"))
          << accepted(QStringLiteral("--company"), QStringLiteral("9223372036854775807"))
          << accepted(QStringLiteral("--company"), QStringLiteral("0003"))
          << ContractCase{QStringLiteral("an empty element of a list"), check(QStringLiteral("1,,2")), false, 2, Stream::Err,
                          QStringLiteral("^erro: ") + notList + u'$'}
          << ContractCase{QStringLiteral("a list ending in a comma"), check(QStringLiteral("1,2,")), false, 2, Stream::Err,
                          QStringLiteral("^erro: ") + notList + u'$'}
          << ContractCase{QStringLiteral("a list with a word"), check(QStringLiteral("1,dois")), false, 2, Stream::Err,
                          QStringLiteral("^erro: ") + notList + u'$'}
          << ContractCase{QStringLiteral("a big key prints as its digits"),
                          {QStringLiteral("undo"), QStringLiteral("--return"), QStringLiteral("1000000000000")}, true, 1, Stream::Err,
                          QStringLiteral("^erro: retorno 1000000000000 não encontrado$")}
          << ContractCase{QStringLiteral("a big company key is looked up, not cut"),
                          orders(QStringLiteral("--company"), QStringLiteral("1000000000000")), true, 1, Stream::Err,
                          QStringLiteral("^erro: A empresa 1000000000000 não está na lista de empresas do usuário\\.$")}
          << ContractCase{QStringLiteral("a result with a working database"), orders({}, {}), true, 0, Stream::Out,
                          QStringLiteral("^SEQUENCIAL_PEDIDO\\t|\\tSEQUENCIAL_PEDIDO\\t")}
          << ContractCase{QStringLiteral("--yes accepted after the command"),
                          {QStringLiteral("monitor"), QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--romaneio"),
                           QStringLiteral("105"), QStringLiteral("cancela"), QStringLiteral("--yes")},
                          true, 1, Stream::Out, QStringLiteral("^vermelho: ")};
    return cases;
}

// Starts the program once per case and checks the status, the first line of the stream that
// answers and the silence of the other.
TEST_F(CommandLineContractTest, EveryCommandKeepsTheExitStatusAndStreams)
{
    for (const ContractCase& c : contractCases()) {
        // All cases share one test, so a failure would not otherwise tell which command line it
        // belongs to.
        SCOPED_TRACE(c.name.toStdString() + ": " + c.arguments.join(u' ').toStdString());
        // The connection option is placed before the command and its arguments.
        const testsupport::ProgramRun run = testsupport::runProgram(
            QStringLiteral("norva-routing"),
            QStringList{QStringLiteral("--db"), c.workingDatabase ? m_database->conninfo() : kNoDatabase} + c.arguments);
        // Both streams are printed on a mismatch, since the reason for a wrong status may be on
        // either.
        EXPECT_EQ(run.status, c.status) << run.output.toStdString() << run.errors.toStdString();
        // The answering stream is read as lines, while the other is taken as raw text, so that
        // even a stray line break there fails the case.
        const QStringList& carrying = c.stream == Stream::Out ? run.lines : run.errorLines;
        const QString& other = c.stream == Stream::Out ? run.errors : run.output;
        // Asserted, because first() must not be called on an empty list. A failure here ends the
        // test, and the cases after it do not run.
        ASSERT_FALSE(carrying.isEmpty()) << run.output.toStdString() << run.errors.toStdString();
        EXPECT_TRUE(carrying.first().contains(QRegularExpression(c.expectedFirstLine))) << carrying.first().toStdString();
        EXPECT_TRUE(other.isEmpty()) << other.toStdString();
    }
}

// The dialogs answer as the command line's --yes says; a command that treats a question as the
// confirmation of what it was told to do refuses without --yes, on standard error.
TEST(ConsoleDialogsTest, QuestionsFollowYesAndRefusalsGoToStandardError)
{
    // One combination of the two settings, with the answer and the exact text expected on each
    // stream.
    struct Case {
        const char* name;
        bool yes;
        // Whether refuseUnconfirmed is called before the question is asked.
        bool refuseUnconfirmed;
        bool answer;
        QString out;
        QString err;
    };
    const QString question = QStringLiteral("Confirma o cancelamento da viagem do romaneio 105?");
    // Covers all four combinations. With yes the question is echoed with "Sim" whatever the other
    // setting. Without it the result is an echoed "Não" or, when unconfirmed questions are
    // refused, no echo at all and an error line ending in the hint passed to refuseUnconfirmed.
    const Case cases[] = {
        {"yes", true, false, true, QStringLiteral("pergunta: %1 Sim\n").arg(question), {}},
        {"no", false, false, false, QStringLiteral("pergunta: %1 Não\n").arg(question), {}},
        {"confirmed", true, true, true, QStringLiteral("pergunta: %1 Sim\n").arg(question), {}},
        {"refused", false, true, false, {}, QStringLiteral("erro: %1 Use --yes para confirmar.\n").arg(question)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New strings, streams and dialogs for each case, so no text or refusal carries over from
        // the one before.
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        platform::ConsoleDialogs dialogs(outStream, errStream, c.yes);
        // Has to come before the question, whose handling it changes.
        if (c.refuseUnconfirmed)
            dialogs.refuseUnconfirmed(QStringLiteral("Use --yes para confirmar."));
        EXPECT_EQ(dialogs.question(question), c.answer);
        // Read after the question. A plain "Não" does not count as a refusal: of the four cases
        // only the last one reports it.
        EXPECT_EQ(dialogs.refused(), c.refuseUnconfirmed && !c.yes);
        // Compared whole, including the line break at the end, so extra output on either stream
        // fails the case.
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

} // namespace
