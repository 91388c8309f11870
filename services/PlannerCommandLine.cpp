/*
 * Turns an argument list into a map of option values and moves whole files in and out, raising
 * std::runtime_error with Qt's reason when a file cannot be opened or written.
 */
#include "PlannerCommandLine.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace planner_command_line {

// An empty list gives an empty map, and a repeated name keeps its last value.
std::optional<QMap<QString, QString>> options(const QStringList& arguments, const QStringList& known)
{
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        if (!arguments[i].startsWith(QStringLiteral("--")) || i + 1 >= arguments.size())
            return std::nullopt;
        const QString name = arguments[i].mid(2);
        if (!known.contains(name))
            return std::nullopt;
        found[name] = arguments[i + 1];
    }
    return found;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the old contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace planner_command_line
