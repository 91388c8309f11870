#include "cli/CliCommand.h"
#include "db/DatabaseError.h"
#include "db/U_Datamodule_Library.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"

#include "cli/RoutedPicture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

void printUsage(QTextStream& out)
{
    out << "uso: norva-routing [--db CONNINFO] [--yes] COMANDO [opções]" << Qt::endl;
    for (const cli::Command& command : cli::commands())
        out << "  " << command.usage << Qt::endl;
}

// Splits "--name value" options, bare flags and positional arguments.
void parseArguments(const QStringList& arguments, QMap<QString, QString>& options, QStringList& positional)
{
    static const QStringList flags = {QStringLiteral("yes"), QStringLiteral("all"), QStringLiteral("help"),
                                     QStringLiteral("customers"), QStringLiteral("preview")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QStringLiteral("--"))) {
            positional << argument;
            continue;
        }
        QString name = argument.mid(2);
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) {
            options[name.left(equals)] = name.mid(equals + 1);
        } else if (flags.contains(name) || i + 1 >= arguments.size()) {
            options[name] = QStringLiteral("1");
        } else {
            options[name] = arguments[++i];
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing a route picture needs fonts, hence a graphical application object; it needs no screen.
    std::unique_ptr<QCoreApplication> owned;
    if (cli::wantsPicture(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        owned = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        owned = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& application = *owned;
    QTextStream out(stdout);
    QMap<QString, QString> options;
    QStringList positional;
    parseArguments(application.arguments().mid(1), options, positional);
    if (positional.isEmpty() || options.contains(QStringLiteral("help"))) {
        printUsage(out);
        return positional.isEmpty() ? 2 : 0;
    }
    const QString name = positional.takeFirst();
    const cli::Command* command = nullptr;
    for (const cli::Command& candidate : cli::commands())
        if (candidate.name == name)
            command = &candidate;
    if (!command) {
        out << "erro: comando desconhecido: " << name << Qt::endl;
        printUsage(out);
        return 2;
    }

    TDataModule_Library dataModule;
    setDataModule_Library(&dataModule);
    dataModule.Database1.setConninfo(options.value(QStringLiteral("db")));
    platform::ConsoleDialogs dialogs(out, options.contains(QStringLiteral("yes")));
    cli::Context context{dataModule.Database1, dialogs, out, options, positional};
    int status = 2;
    try {
        status = command->handler(context);
    } catch (const cli::UsageError& usage) {
        out << "erro: " << usage.message << Qt::endl << "uso: " << command->usage << Qt::endl;
        status = 2;
    } catch (const norva::Abort&) {
        status = 1;
    } catch (const std::exception& error) {
        out << "erro: " << norva::messageOf(error) << Qt::endl;
        status = 2;
    }
    out.flush();
    dataModule.Database1.close();
    setDataModule_Library(nullptr);
    return status;
}
