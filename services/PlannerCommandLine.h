#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What the substitute planners' programs share: "--name value" options and whole input files.
namespace planner_command_line {

// The options, or nothing when an argument is not "--name value" or names an option not in `known`.
std::optional<QMap<QString, QString>> options(const QStringList& arguments, const QStringList& known);

// The whole file; std::runtime_error naming the file when it cannot be read.
QByteArray readFile(const QString& path);
// Writes the file whole; std::runtime_error naming the file when it cannot be written.
void writeFile(const QString& path, const QByteArray& contents);

} // namespace planner_command_line
