/*
 * Turns an argument list into one command run and an exit status. The arguments are parsed twice:
 * first with the global options alone, up to the command's name, then the rest with the options
 * that command accepts. Both results are merged and handed to the command's handler, which runs
 * against a data module installed for that run only. Mistakes travel as UsageError: those found
 * while parsing are reported by the entry point, those raised by a handler by the function that
 * runs it, and both end in status 2.
 */
#include "cli/CommandLine.h"

#include "cli/CliCommand.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "db/U_Datamodule_Library.h"

#include <QCommandLineParser>

namespace cli {

namespace {

const QString kProgram = QStringLiteral("norva-routing");
const QString kSynopsis = QStringLiteral("uso: norva-routing [--db CONNINFO] [--yes] COMANDO [opções]");

// What one parse found. Keys are the names the caller asked for, whichever spelling was typed, and
// an option not given has no entry, so contains() tells whether it was set.
struct Arguments {
    QMap<QString, QString> options;
    QStringList positional;
};

// A one-letter name takes one dash and a longer one two: "h" gives "-h", "help" gives "--help".
QString spelled(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

QString valueMistake(const OptionDeclaration& declared)
{
    const QString name = declared.names.first();
    switch (declared.kind) {
    case ValueKind::Key: return QStringLiteral("--%1 deve ser um número inteiro positivo").arg(name);
    case ValueKind::KeyList: return QStringLiteral("--%1 deve listar números inteiros positivos separados por vírgula").arg(name);
    case ValueKind::Date: return QStringLiteral("--%1 deve estar no formato DD/MM/AAAA").arg(name);
    default: return QStringLiteral("valor inválido para --%1").arg(name);
    }
}

// Flags and text pass unchecked; the other kinds must be readable by the same functions that are
// declared for reading them, so a handler never starts with a malformed code, list or date.
bool valueFits(const OptionDeclaration& declared, const QString& value)
{
    switch (declared.kind) {
    case ValueKind::Key: return keyOf(value).has_value();
    case ValueKind::KeyList: return keysOf(value).has_value();
    case ValueKind::Date: return dateOf(value).isValid();
    default: return true;
    }
}

// The parser's own messages are English and do not always name the option: the message is made from
// what failed. A value can only be missing after the last argument.
QString failure(const QCommandLineParser& parser, const QStringList& arguments, const QStringList& names)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("opção desconhecida: %1").arg(spelled(unknown.first()));
    // With no arguments the index is -1, for which value() returns an empty string instead of
    // failing as an index access would.
    const QString last = arguments.value(arguments.size() - 1);
    if (last.startsWith(QStringLiteral("--")) && names.contains(last.mid(2)))
        return QStringLiteral("falta o valor da opção %1").arg(last);
    for (const QString& argument : arguments) {
        // Looks for a flag written with a value: in "--yes=1" the equals sign is at 5, the name
        // between is "yes", and a flag of that name gives the message. Requiring a position above
        // 2 leaves out "--=", which has no name.
        const qsizetype equals = argument.indexOf(u'=');
        const OptionDeclaration* declared =
            argument.startsWith(QStringLiteral("--")) && equals > 2 ? declaredOption(argument.mid(2, equals - 2)) : nullptr;
        if (declared && declared->kind == ValueKind::None)
            return QStringLiteral("a opção %1 não leva valor").arg(argument.left(equals));
    }
    // Last resort, when none of the known causes matched: the parser's own text is better than no
    // reason at all.
    return QStringLiteral("argumentos inválidos: %1").arg(parser.errorText());
}

// Reads the options NAMES from ARGUMENTS; with untilCommand everything from the first argument that is
// no option on is left as positional, for the command to read.
Arguments parse(QStringList arguments, const QStringList& names, bool untilCommand)
{
    // "--vehicles --all" is how every vehicle has always been asked for: it means --all.
    if (names.contains(QStringLiteral("vehicles")) && names.contains(QStringLiteral("all")))
        for (qsizetype i = arguments.indexOf(QStringLiteral("--vehicles")); i >= 0 && i + 1 < arguments.size();
             i = arguments.indexOf(QStringLiteral("--vehicles"), i + 1))
            if (arguments[i + 1] == QLatin1String("--all"))
                arguments.remove(i);

    QCommandLineParser parser;
    // Stops option parsing at the command's name. In "--yes check --company 3" the words after
    // "check" stay untouched for the second parse; without this mode "--company" would be refused
    // here as unknown.
    if (untilCommand)
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // Every spelling of the options that need a value; failure() uses it to recognise one left
    // without its value at the end of the line.
    QStringList valueOptions;
    for (const QString& name : names) {
        // Dereferenced without a test, so each name a command registers must be declared in the
        // catalogue; an undeclared one yields null.
        const OptionDeclaration& declared = *declaredOption(name);
        parser.addOption(declared.kind == ValueKind::None
                             ? QCommandLineOption(declared.names, declared.description)
                             : QCommandLineOption(declared.names, declared.description, declared.valueName));
        if (declared.kind != ValueKind::None)
            valueOptions << declared.names;
    }
    // The parser skips the first element as the program's name, so one is put in front; otherwise
    // the first real argument would be lost.
    if (!parser.parse(QStringList{kProgram} + arguments))
        throw UsageError{failure(parser, arguments, valueOptions)};

    Arguments parsed;
    for (const QString& name : names) {
        if (!parser.isSet(name))
            continue;
        const OptionDeclaration& declared = *declaredOption(name);
        if (declared.kind == ValueKind::None) {
            parsed.options[name] = QStringLiteral("1");
            continue;
        }
        // Only options with a value get here, so a repeated flag is harmless while "--company 1
        // --company 2" is refused rather than one of them being picked silently.
        const QStringList values = parser.values(name);
        if (values.size() > 1)
            throw UsageError{QStringLiteral("a opção --%1 foi informada mais de uma vez").arg(name)};
        // The parser takes the next argument whatever it is: "--company --yes" is a --company without value.
        if (values.first().startsWith(QStringLiteral("--")))
            throw UsageError{QStringLiteral("falta o valor da opção --%1").arg(name)};
        // Comes after the test for a missing value, so "--company --yes" is reported as lacking a
        // value and not as a malformed number.
        if (!valueFits(declared, values.first()))
            throw UsageError{valueMistake(declared)};
        parsed.options[name] = values.first();
    }
    parsed.positional = parser.positionalArguments();
    return parsed;
}

void printUsage(QTextStream& stream)
{
    stream << kSynopsis << Qt::endl;
    for (const Command& command : commands())
        stream << "  " << command.usage << Qt::endl;
    // help is handled by run() itself and is not looked up among the registered commands, so its
    // line is added by hand.
    stream << "  help [COMANDO]" << Qt::endl;
}

void printCommandHelp(QTextStream& stream, const Command& command)
{
    stream << "uso: " << command.usage << Qt::endl << "opções:" << Qt::endl;
    for (const QString& name : command.options + globalOptions()) {
        const OptionDeclaration& declared = *declaredOption(name);
        QStringList spellings;
        // The long name is declared first and shown last: names "help", "h" print as "-h, --help".
        for (auto it = declared.names.crbegin(); it != declared.names.crend(); ++it)
            spellings << spelled(*it);
        QString left = spellings.join(QStringLiteral(", "));
        if (!declared.valueName.isEmpty())
            left += u' ' + declared.valueName;
        // Padding to 26 columns aligns the descriptions; a longer left side is kept whole and only
        // pushes its description to the right.
        stream << "  " << left.leftJustified(26) << ' ' << declared.description << Qt::endl;
    }
}

const Command& commandNamed(const QString& name)
{
    const Command* command = findCommand(name);
    if (!command)
        throw UsageError{QStringLiteral("comando desconhecido: %1").arg(name)};
    return *command;
}

// Runs the handler with its own data module and turns whatever it throws into a status. No
// exception leaves the handlers below, so the flushing, closing and restoring at the end happen
// after failures too.
int execute(const Command& command, const Arguments& arguments, QTextStream& out, QTextStream& err)
{
    // Kept so that the caller's data module can be put back; the one installed below is a local
    // object and must not stay registered after the return.
    TDataModule_Library* const outer = DataModule_Library();
    TDataModule_Library dataModule;
    setDataModule_Library(&dataModule);
    dataModule.Database1.setConninfo(arguments.options.value(QStringLiteral("db")));
    platform::ConsoleDialogs dialogs(out, err, arguments.options.contains(QStringLiteral("yes")));
    Context context{dataModule.Database1, dialogs, out, err, arguments.options, arguments.positional};
    int status = 1;
    try {
        status = command.handler(context);
    } catch (const UsageError& usage) {
        err << "erro: " << singleLine(usage.message) << Qt::endl << "uso: " << command.usage << Qt::endl;
        status = 2;
    } catch (const norva::Abort&) {
        // Nothing is printed: whoever throws Abort shows the message first, as listedOrders of the
        // dispatch command does. Standing before the general handler keeps an Abort from printing
        // a second line.
        status = 1;
    } catch (const std::exception& error) {
        // A failure of the database, a service or a file: the run failed, the usage was right.
        err << "erro: " << singleLine(norva::messageOf(error)).trimmed() << Qt::endl;
        status = 1;
    } catch (...) {
        err << "erro: falha inesperada" << Qt::endl;
        status = 1;
    }
    out.flush();
    err.flush();
    dataModule.Database1.close();
    setDataModule_Library(outer);
    return status;
}

} // namespace

// The command pointer stays null until a name is recognised, and the catch block uses it to choose
// between one command's usage and the full list.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const Command* command = nullptr;
    try {
        Arguments global = parse(arguments, globalOptions(), true);
        const bool help = global.options.contains(QStringLiteral("help"));
        // Without a command, --help alone prints the usage with status 0; anything else is a
        // mistake.
        if (global.positional.isEmpty()) {
            if (!help)
                throw UsageError{QStringLiteral("informe um comando")};
            printUsage(out);
            return 0;
        }
        // Taking the name out leaves exactly the command's own arguments for the second parse.
        const QString name = global.positional.takeFirst();
        if (name == QLatin1String("help")) {
            if (global.positional.isEmpty()) {
                printUsage(out);
                return 0;
            }
            if (global.positional.size() > 1)
                throw UsageError{QStringLiteral("help mostra o uso de um comando só")};
            printCommandHelp(out, commandNamed(global.positional.first()));
            return 0;
        }
        command = &commandNamed(name);
        // The global options are accepted again here, so "--yes check" and "check --yes" mean the
        // same.
        Arguments own = parse(global.positional, command->options + globalOptions(), false);
        // Merges the options given before the name. One with a value may stand on one side only:
        // "--db A check --db B" is refused, while a flag on both sides is simply set.
        for (auto it = global.options.cbegin(); it != global.options.cend(); ++it) {
            if (declaredOption(it.key())->kind != ValueKind::None && own.options.contains(it.key()))
                throw UsageError{QStringLiteral("a opção --%1 foi informada mais de uma vez").arg(it.key())};
            own.options.insert(it.key(), it.value());
        }
        // Asked before the surplus arguments are counted and before anything runs, so help works
        // without the command's required options.
        if (own.options.contains(QStringLiteral("help"))) {
            printCommandHelp(out, *command);
            return 0;
        }
        // The index names the first surplus argument: with 0 allowed and "x y" given, the message
        // quotes "x".
        if (own.positional.size() > command->arguments)
            throw UsageError{QStringLiteral("argumento inesperado: %1").arg(own.positional.at(command->arguments))};
        return execute(*command, own, out, err);
    } catch (const UsageError& usage) {
        // The message may quote an argument: one line whatever the argument holds.
        err << "erro: " << singleLine(usage.message) << Qt::endl;
        if (command)
            err << "uso: " << command->usage << Qt::endl;
        else
            printUsage(err);
        return 2;
    }
}

} // namespace cli
