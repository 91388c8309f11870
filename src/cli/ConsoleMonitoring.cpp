/*
 * Writes monitoring lines to a text stream and hands that log directly to the runs, returning
 * their result.
 */
#include "cli/ConsoleMonitoring.h"

#include "cli/CliCommand.h"

namespace cli {

void ConsoleMonitoringLog::line(const QString& text, monitoring::LogColour colour)
{
    m_out << monitoring::colourName(colour) << ": " << singleLine(text) << Qt::endl;
}

bool ConsoleMonitoringLogView::show(qint64, const Runs& runs) { return runs(m_log); }

} // namespace cli
