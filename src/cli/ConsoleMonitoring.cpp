#include "cli/ConsoleMonitoring.h"

#include "cli/CliCommand.h"
#include "monitoring/ravex/RavexRuns.h"

namespace cli {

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
    return trip_monitoring::ravex::registerOrders(m_session, m_log, company, orders);
}

bool ConsoleMonitoringHandOff::enviaCarga(qint64 company, const QList<qint64>& vehicles)
{
    return trip_monitoring::ravex::registerVehicles(m_session, m_log, company, vehicles);
}

bool ConsoleMonitoringHandOff::processaRetorno(qint64 company)
{
    return trip_monitoring::ravex::returnRoutes(m_session, m_log, company);
}

} // namespace cli
