/*
 * Runs a built program in a child process, waits for its end and returns its exit status and what
 * it printed, as whole text and as lines.
 */
#include "support/ProgramRun.h"

#include <QProcess>

namespace testsupport {

ProgramRun runProgram(const QString& name, const QStringList& arguments, bool mergeErrors)
{
    QProcess process;
    process.setProgram(QStringLiteral(NORVA_BINARY_DIR "/bin/") + name);
    process.setArguments(arguments);
    if (mergeErrors)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    ProgramRun run;
    // A program that cannot start, crashes or runs longer than three minutes keeps the status -1,
    // but what it printed until then is still read below.
    if (process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.lines = run.output.split(u'\n', Qt::SkipEmptyParts);
    if (!mergeErrors) {
        run.errors = QString::fromUtf8(process.readAllStandardError());
        run.errorLines = run.errors.split(u'\n', Qt::SkipEmptyParts);
    }
    return run;
}

ProgramRun runRouting(const QString& conninfo, const QStringList& arguments, bool mergeErrors)
{
    return runProgram(QStringLiteral("norva-routing"), QStringList{QStringLiteral("--db"), conninfo} + arguments,
                      mergeErrors);
}

} // namespace testsupport
