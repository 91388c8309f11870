#include "cli/ConsoleMonitoring.h"

#include "cli/CliCommand.h"
#include "trip_monitoring/TripOperations.h"

namespace cli {

using trip_monitoring::MonitoringConsole;
using trip_monitoring::TripAction;

void ConsoleMonitoringLog::line(const QString& text, trip_monitoring::LogColour colour)
{
    m_out << trip_monitoring::colourName(colour) << ": " << singleLine(text) << Qt::endl;
}

bool ConsoleMonitoringHandOff::enviaPedidos(qint64 company, const QList<double>& orders)
{
    QList<qint64> keys;
    for (const double order : orders)
        keys.append(qint64(order));
    return registerOrders(company, keys);
}

bool ConsoleMonitoringHandOff::registerOrders(qint64 company, const QList<qint64>& orders)
{
    MonitoringConsole console(m_session, m_log);
    console.open({company, 0, {}, 0, 0, 0});
    bool completed = true;
    for (const qint64 order : orders) {
        console.positionOn(order, 0);
        completed = console.run(TripAction::EnviaPedido).completed && completed;
    }
    return completed;
}

bool ConsoleMonitoringHandOff::enviaCarga(qint64 company, const QList<qint64>& vehicles)
{
    MonitoringConsole console(m_session, m_log);
    console.open({company, 0, {}, 0, 0, 0});
    bool completed = true;
    for (const qint64 vehicle : vehicles) {
        console.positionOn(0, vehicle);
        completed = console.run(TripAction::EnviaCarga).completed && completed;
    }
    return completed;
}

bool ConsoleMonitoringHandOff::processaRetorno(qint64 company)
{
    MonitoringConsole console(m_session, m_log);
    console.open({company, 0, {}, 0, 0, 0});
    return console.run(TripAction::ProcessaRetorno).completed;
}

} // namespace cli
