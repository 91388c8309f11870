#pragma once

#include "planners/OrderLists.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace db {
class Session;
}
namespace platform {
class ConsoleDialogs;
}

namespace cli {

// Everything one command of the command line gets: session, dialogs, output and its arguments. Results
// go to out (standard output), erro:/aviso: lines to err (standard error).
struct Context {
    db::Session& session;
    platform::ConsoleDialogs& dialogs;
    QTextStream& out;
    QTextStream& err;
    QMap<QString, QString> options; // "--company 3" → options["company"] = "3"; flags map to "1"
    QStringList positional;

    QString option(const QString& name) const { return options.value(name); }
    bool flag(const QString& name) const { return options.contains(name); }
    // Required options; a missing or malformed one raises a usage error.
    QString required(const QString& name) const;
    qint64 key(const QString& name) const;
    QList<qint64> keys(const QString& name) const;
    qint64 company() const { return key(QStringLiteral("company")); }
    // --company, refused with a message (exit status 1) unless the company list of the window would
    // offer it to this user.
    qint64 listedCompany() const;
    QDate date(const QString& name) const;
};

// How the value of an option is read; every value is checked before the command runs.
enum class ValueKind {
    None,    // a flag
    Text,
    Key,     // a code: a positive whole number of up to 64 bits, digits only
    KeyList, // codes separated by commas
    Date,    // DD/MM/AAAA
};

struct OptionDeclaration {
    QStringList names; // the long name first
    ValueKind kind;
    QString valueName; // as the usage shows it
    QString description;
};

// The options of the command line, each declared once; null for a name not declared.
const OptionDeclaration* declaredOption(const QString& name);
// The options every command takes, before or after its name: --db, --yes, --help.
const QStringList& globalOptions();

// The value of a code or of a list of codes; nothing when the text is not one.
std::optional<qint64> keyOf(QStringView text);
std::optional<QList<qint64>> keysOf(QStringView text);
QDate dateOf(const QString& text);

// --tab: "pendentes" (the default) or "enviados", and "inconsistentes" where that list is offered.
OrderTab tabOf(const Context& context, bool inconsistentesOffered);

// One line of output: line breaks (CR LF counting as one) and tabs become blanks.
QString singleLine(QString text);

// Stops the command with a message unless the company is one the user may work with.
void requireListedCompany(const Context& context, qint64 company);

// A usage mistake on the command line (exit status 2, message on standard error).
struct UsageError {
    QString message;
};

using Handler = std::function<int(Context&)>;

struct Command {
    QString name;
    QString usage;
    QStringList options; // names of the catalogue, besides the global ones
    int arguments = 0;   // at most this many arguments that are no option
    Handler handler;
};

// Commands register themselves from their own source files.
void registerCommand(const Command& command);
const QList<Command>& commands();
const Command* findCommand(const QString& name);

struct Registrar {
    Registrar(const QString& name, const QString& usage, const QStringList& options, Handler handler, int arguments = 0)
    {
        registerCommand({name, usage, options, arguments, std::move(handler)});
    }
};

} // namespace cli
