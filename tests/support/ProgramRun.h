#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// What one of the built programs printed and how it ended.
struct ProgramRun {
    int status = -1; // exit status; -1 when the program crashed or did not end in time
    QString output;  // standard output, with standard error when merged
    QStringList lines; // the output's non-empty lines
    QString errors;  // standard error when not merged
    QStringList errorLines; // its non-empty lines
};

// Runs build/bin/NAME to its end.
ProgramRun runProgram(const QString& name, const QStringList& arguments, bool mergeErrors = false);

// norva-routing against one database: --db CONNINFO, then the arguments.
ProgramRun runRouting(const QString& conninfo, const QStringList& arguments, bool mergeErrors = false);

} // namespace testsupport
