#include "cli/CliCommand.h"
#include "trip_monitoring/TripOperations.h"

namespace {

using trip_monitoring::LogColour;
using trip_monitoring::TripAction;

// The monitoring log as "COLOUR: text", one line each, as the line is written.
class ConsoleMonitoringLog : public trip_monitoring::MonitoringLog {
public:
    explicit ConsoleMonitoringLog(QTextStream& out) : m_out(out) {}
    void line(const QString& text, LogColour colour) override
    {
        m_out << trip_monitoring::colourName(colour) << ": " << cli::singleLine(text) << Qt::endl;
    }

private:
    QTextStream& m_out;
};

TripAction actionOf(const cli::Context& context)
{
    const QString word = context.positional.size() == 1 ? context.positional.first().toLower() : QString();
    if (word == QLatin1String("envia"))
        return TripAction::Envia;
    if (word == QLatin1String("resolve"))
        return TripAction::Resolve;
    if (word == QLatin1String("cancela"))
        return TripAction::Cancela;
    throw cli::UsageError{QStringLiteral("informe uma operação: envia, resolve ou cancela")};
}

double romaneioOf(const cli::Context& context)
{
    bool ok = false;
    const qint64 romaneio = context.required(QStringLiteral("romaneio")).toLongLong(&ok);
    if (!ok || romaneio <= 0)
        throw cli::UsageError{QStringLiteral("--romaneio deve ser um número positivo")};
    return double(romaneio);
}

int monitor(cli::Context& context)
{
    const qint64 company = context.company();
    const double romaneio = romaneioOf(context);
    const TripAction action = actionOf(context);
    cli::requireListedCompany(context, company);
    ConsoleMonitoringLog log(context.out);
    const trip_monitoring::TripResult result =
        trip_monitoring::runTripOperation(context.session, log, {company, romaneio, {}, 0}, action);
    return result.completed ? 0 : 1;
}

const cli::Registrar registrar(QStringLiteral("monitor"),
                               QStringLiteral("monitor --company N --romaneio M envia|resolve|cancela"), monitor);

} // namespace
