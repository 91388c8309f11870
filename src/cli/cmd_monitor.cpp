/*
 * Runs one operation on a single trip, or registers orders or vehicles at Ravex, depending on
 * which options are present. Both paths check the options, then that the company is one the user
 * may work with, and then hand over to the monitoring code with a log that prints to the output.
 * Vehicles given as codes or plates are resolved to codes in full before the first is sent. The
 * exit code is 0 only when the run reports that it completed.
 */
#include "cli/CliCommand.h"
#include "cli/ConsoleMonitoring.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "monitoring/TripOperations.h"
#include "monitoring/ravex/RavexRuns.h"

namespace {

using monitoring::TripAction;

// Takes exactly one positional word, in any letter case. With none or several the word is left
// empty, matches no operation and ends in the usage error.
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

// The vehicles of --vehicles (codes or plates, a plate matched without blanks and hyphens) or, with
// --all, every active vehicle. An unknown one stops the command before anything is sent.
QList<qint64> vehiclesOf(cli::Context& context)
{
    // The codes come straight from the equipment table, so this branch does no matching, and an
    // empty table simply gives an empty list.
    if (context.flag(QStringLiteral("all"))) {
        db::Query active(context.session, QStringLiteral("SELECT codigo_equipamento FROM norva_fro.equipamento\n"
                                                         " WHERE ativo_inativo = 'A' ORDER BY codigo_equipamento"));
        active.open();
        QList<qint64> codes;
        for (int row = 0; row < active.rowCount(); ++row)
            codes.append(active.value(row, 0).toInt());
        return codes;
    }
    QList<qint64> codes;
    // Empty parts are kept by this split, so "10,,20" or a trailing comma is reported as a usage
    // error rather than skipped.
    for (const QString& part : context.required(QStringLiteral("vehicles")).split(QLatin1Char(','))) {
        const QString wanted = part.trimmed();
        if (wanted.isEmpty())
            throw cli::UsageError{QStringLiteral("--vehicles deve ser uma lista de códigos ou placas separados por vírgula")};
        // The text is compared with the code as text and with the plate after both sides lose
        // blanks and hyphens and are put in upper case, so "abc-1234" finds "ABC 1234". Casting
        // the code, rather than the input, lets a plate be compared without a failed number
        // conversion.
        db::Query vehicle(context.session, QStringLiteral(
            "SELECT codigo_equipamento FROM norva_fro.equipamento\n"
            " WHERE CAST(codigo_equipamento AS varchar) = :veiculo\n"
            "    OR UPPER(REPLACE(REPLACE(numero_placa, ' ', ''), '-', '')) = UPPER(REPLACE(REPLACE(:veiculo, ' ', ''), '-', ''))\n"
            " ORDER BY codigo_equipamento"));
        vehicle.bind(QStringLiteral("veiculo"), wanted);
        vehicle.open();
        if (vehicle.isEmpty()) {
            context.err << "erro: Veículo " << cli::singleLine(wanted) << " não encontrado." << Qt::endl;
            throw norva::Abort();
        }
        // Should several vehicles match, the ordering of the query makes this the lowest code.
        codes.append(vehicle.value(0, 0).toInt());
    }
    return codes;
}

// Registers orders ("Envia Pedidos" per order) or vehicles ("Envia Carga" per vehicle) at Ravex.
int registerAtRavex(cli::Context& context, qint64 company)
{
    // Orders, a vehicle list and --all exclude one another, and none of them goes with a trip
    // number or an operation word.
    if (context.options.contains(QStringLiteral("romaneio")) || !context.positional.isEmpty()
        || (context.options.contains(QStringLiteral("orders"))
            && (context.options.contains(QStringLiteral("vehicles")) || context.flag(QStringLiteral("all"))))
        || (context.options.contains(QStringLiteral("vehicles")) && context.flag(QStringLiteral("all"))))
        throw cli::UsageError{QStringLiteral("use --orders, --vehicles ou --all, sem --romaneio nem operação")};
    const bool orders = context.options.contains(QStringLiteral("orders"));
    // The order keys come from the command line alone and are read before the company check;
    // vehiclesOf queries the database, so it waits until the company has been accepted.
    const QList<qint64> keys = orders ? context.keys(QStringLiteral("orders")) : QList<qint64>();
    cli::requireListedCompany(context, company);
    const QList<qint64> vehicles = orders ? QList<qint64>() : vehiclesOf(context);
    cli::ConsoleMonitoringLog monitoringLog(context.out);
    const bool completed = orders ? monitoring::ravex::registerOrders(context.session, monitoringLog, company, keys)
                                  : monitoring::ravex::registerVehicles(context.session, monitoringLog, company, vehicles);
    return completed ? 0 : 1;
}

int monitor(cli::Context& context)
{
    const qint64 company = context.company();
    // Any of these options selects registration before --romaneio is read, since that path needs
    // no trip and rejects one if given.
    if (context.options.contains(QStringLiteral("orders")) || context.options.contains(QStringLiteral("vehicles"))
        || context.flag(QStringLiteral("all")))
        return registerAtRavex(context, company);
    const qint64 romaneio = context.key(QStringLiteral("romaneio"));
    // The operation word is settled before the company check, so a mistyped command fails without
    // touching the trip.
    const TripAction action = actionOf(context);
    cli::requireListedCompany(context, company);
    // What the command was told to do is asked again (the trip's cancel): without --yes it is refused.
    context.dialogs.refuseUnconfirmed(QStringLiteral("Use --yes para confirmar."));
    cli::ConsoleMonitoringLog log(context.out);
    const monitoring::TripResult result =
        monitoring::runTripOperation(context.session, log, {company, romaneio, {}, 0, 0, 0}, action, &context.dialogs);
    // Success needs both a completed operation and no question refused, so a cancel that lacked
    // --yes exits with 1 even if the run itself reports completion.
    return result.completed && !context.dialogs.refused() ? 0 : 1;
}

const cli::Registrar registrar(QStringLiteral("monitor"),
                               QStringLiteral("monitor --company N --romaneio M envia|resolve|cancela [--yes]\n"
                                              "  monitor --company N --orders A[,B...] | --vehicles V1[,V2...] | --all"),
                               {QStringLiteral("company"), QStringLiteral("romaneio"), QStringLiteral("orders"),
                                QStringLiteral("vehicles"), QStringLiteral("all")},
                               monitor, 1);

} // namespace
