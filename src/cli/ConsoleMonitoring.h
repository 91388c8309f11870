#pragma once

#include "planners/ravex/MonitoringHandOff.h"
#include "monitoring/MonitoringLog.h"

#include <QTextStream>

namespace db {
class Session;
}

namespace cli {

// The monitoring log as "COLOUR: text", one line each, as the line is written.
class ConsoleMonitoringLog : public trip_monitoring::MonitoringLog {
public:
    explicit ConsoleMonitoringLog(QTextStream& out) : m_out(out) {}
    void line(const QString& text, trip_monitoring::LogColour colour) override;

private:
    QTextStream& m_out;
};

// The command line's hand-off to the monitoring console: the runs of one command share one console,
// as they share one window on the screen, and their log goes to the output.
class ConsoleMonitoringHandOff : public MonitoringHandOff {
public:
    ConsoleMonitoringHandOff(db::Session& session, QTextStream& out) : m_session(session), m_log(out) {}

    bool enviaPedidos(qint64 company, const QList<double>& orders) override;
    // The same by exact keys, as the command line reads them.
    bool registerOrders(qint64 company, const QList<qint64>& orders);
    bool enviaCarga(qint64 company, const QList<qint64>& vehicles) override;
    bool processaRetorno(qint64 company) override;

private:
    db::Session& m_session;
    ConsoleMonitoringLog m_log;
};

} // namespace cli
