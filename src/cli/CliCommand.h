#pragma once

#include "routing_export/OrderLists.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace db {
class Session;
}
namespace platform {
class ConsoleDialogs;
}

namespace cli {

// Everything one command of the command line gets: session, dialogs, output and its arguments.
struct Context {
    db::Session& session;
    platform::ConsoleDialogs& dialogs;
    QTextStream& out;
    QMap<QString, QString> options; // "--company 3" → options["company"] = "3"; flags map to "1"
    QStringList positional;

    QString option(const QString& name) const { return options.value(name); }
    bool flag(const QString& name) const { return options.contains(name); }
    // Required options; a missing or malformed one raises a usage error.
    QString required(const QString& name) const;
    qint64 company() const;
    // --company, refused with a message (exit status 1) unless the company list of the window would
    // offer it to this user.
    qint64 listedCompany() const;
    QDate date(const QString& name) const;
};

// --tab: "pendentes" (the default) or "enviados", and "inconsistentes" where that list is offered.
OrderTab tabOf(const Context& context, bool inconsistentesOffered);

// One line of output: line breaks (CR LF counting as one) and tabs become blanks.
QString singleLine(QString text);

// Stops the command with a message unless the company is one the user may work with.
void requireListedCompany(const Context& context, qint64 company);

// A usage mistake on the command line (exit status 2, message on standard output).
struct UsageError {
    QString message;
};

using Handler = std::function<int(Context&)>;

struct Command {
    QString name;
    QString usage;
    Handler handler;
};

// Commands register themselves from their own source files.
void registerCommand(const Command& command);
const QList<Command>& commands();

struct Registrar {
    Registrar(const QString& name, const QString& usage, Handler handler) { registerCommand({name, usage, std::move(handler)}); }
};

} // namespace cli
