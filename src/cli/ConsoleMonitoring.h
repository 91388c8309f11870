#pragma once

#include "planners/MonitoringLogView.h"
#include "monitoring/MonitoringLog.h"

#include <QTextStream>

namespace cli {

// The monitoring log as "COLOUR: text", one line each, as the line is written.
class ConsoleMonitoringLog : public monitoring::MonitoringLog {
public:
    explicit ConsoleMonitoringLog(QTextStream& out) : m_out(out) {}
    void line(const QString& text, monitoring::LogColour colour) override;

private:
    QTextStream& m_out;
};

// The command line's view of the monitoring log: the runs of one request write straight to the output.
class ConsoleMonitoringLogView : public MonitoringLogView {
public:
    explicit ConsoleMonitoringLogView(QTextStream& out) : m_log(out) {}
    bool show(qint64 company, const Runs& runs) override;

private:
    ConsoleMonitoringLog m_log;
};

} // namespace cli
