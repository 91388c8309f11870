/*
 * Exports a company's products, vehicles and customers for the first load of its route planner, in
 * any combination the options ask for. The options are parsed first, then checked against what the
 * company's layout offers, then the named pairs and plates are resolved against the active lists,
 * and only after that do the exports run. One operation context serves all the exports, which go
 * in the order products, vehicles, customers. A name that cannot be resolved stops the whole
 * command, so no export starts on half a request.
 */
#include "cli/CliCommand.h"
#include "cli/ConsoleMonitoring.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "db/Query.h"
#include "planners/CompanyParameters.h"
#include "planners/InitialLoad.h"
#include "planners/RoutingContext.h"
#include "planners/Planner.h"

#include <QPair>
#include <algorithm>

namespace {

const QString kProductsUsage = QStringLiteral("--products deve listar pares FAMÍLIA:GRUPO separados por vírgula");
const QString kVehiclesUsage = QStringLiteral("--vehicles deve listar placas separadas por vírgula");

// Reads "10:3, 10:3,20:1" as the pairs (10,3) and (20,1): blanks around a part or a code are
// dropped, empty parts between commas are skipped and a repeated pair is kept once. A part such as
// "10", "10:3:1" or "x:3" is a usage error.
QList<FamilyGroup> namedPairs(const QString& text)
{
    QList<FamilyGroup> pairs;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList codes = part.trimmed().split(u':');
        bool familyOk = false;
        bool groupOk = false;
        // value() gives an empty string for a missing position, so a part without a colon fails
        // the number conversion instead of reading past the end of the list.
        const FamilyGroup pair{codes.value(0).trimmed().toLongLong(&familyOk), codes.value(1).trimmed().toLongLong(&groupOk)};
        if (codes.size() != 2 || !familyOk || !groupOk)
            throw cli::UsageError{kProductsUsage};
        if (!pairs.contains(pair))
            pairs.append(pair);
    }
    // Text made only of commas, or an empty option, leaves no parts for the loop to reject, so it
    // is caught here.
    if (pairs.isEmpty())
        throw cli::UsageError{kProductsUsage};
    return pairs;
}

// Repeated plates are kept, which does no harm because listedVehicles marks rows and so yields
// each row once.
QStringList namedPlates(const QString& text)
{
    QStringList plates;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            plates.append(part.trimmed());
    if (plates.isEmpty())
        throw cli::UsageError{kVehiclesUsage};
    return plates;
}

// Shows the message through the dialogs and ends the command by throwing. It never returns, so
// code after a call may rely on the refused condition being false.
[[noreturn]] void refuse(cli::Context& context, const QString& message)
{
    context.dialogs.error(message);
    throw norva::Abort();
}

// The groups of the pairs, in list order; a pair the list does not hold stops the command.
QList<FamilyGroup> listedGroups(cli::Context& context, db::Query& grupos, const QList<FamilyGroup>& pairs)
{
    // Row numbers are gathered rather than pairs, so that sorting them restores the list's own
    // order: pairs found at rows 5 and 2 come out as rows 2 and 5, however the user typed them.
    QList<int> rows;
    for (const FamilyGroup& pair : pairs) {
        // -1 stands for not found, and it also keeps the loop going; the first matching row ends
        // the search.
        int found = -1;
        for (int row = 0; row < grupos.rowCount() && found < 0; ++row)
            if (grupos.value(row, QStringLiteral("CODIGO_FAMILIA")).toInt() == pair.first
                && grupos.value(row, QStringLiteral("CODIGO_GRUPO")).toInt() == pair.second)
                found = row;
        if (found < 0)
            refuse(context, QStringLiteral("O grupo %1 da família %2 não está na lista de grupos ativos.")
                                .arg(pair.second).arg(pair.first));
        rows.append(found);
    }
    std::sort(rows.begin(), rows.end());
    QList<FamilyGroup> listed;
    for (int row : rows)
        listed.append({grupos.value(row, QStringLiteral("CODIGO_FAMILIA")).toInt(),
                       grupos.value(row, QStringLiteral("CODIGO_GRUPO")).toInt()});
    return listed;
}

// The codes of the vehicles of the plates (every vehicle with --all), in list order; an unknown plate
// stops the command.
QList<qint64> listedVehicles(cli::Context& context, db::Query& veiculos, const QStringList& plates, bool all)
{
    // One flag for each row of the list. With --all they start true and the caller passes no
    // plates, so the matching loop below has nothing to do.
    QList<bool> chosen(veiculos.rowCount(), all);
    for (const QString& plate : plates) {
        bool found = false;
        // The scan does not stop at the first match, so every row that carries the plate is
        // chosen. Case and outer blanks are ignored, but hyphens count.
        for (int row = 0; row < veiculos.rowCount(); ++row) {
            if (veiculos.value(row, QStringLiteral("NUMERO_PLACA")).toString().trimmed().compare(plate, Qt::CaseInsensitive) == 0) {
                chosen[row] = true;
                found = true;
            }
        }
        if (!found)
            refuse(context, QStringLiteral("A placa %1 não está na lista de veículos ativos.").arg(plate));
    }
    QList<qint64> codes;
    for (int row = 0; row < veiculos.rowCount(); ++row)
        if (chosen[row])
            codes.append(veiculos.value(row, QStringLiteral("CODIGO")).toInt());
    return codes;
}

void printFiles(cli::Context& context, const InitialLoadResult& result)
{
    for (const QString& path : result.files)
        context.out << "arquivo: " << path << Qt::endl;
}

int runInitialLoad(cli::Context& context)
{
    const qint64 company = context.listedCompany();
    const bool products = context.options.contains(QStringLiteral("products"));
    // "--vehicles --all" reaches the command as --all.
    const QString vehiclesOption = context.option(QStringLiteral("vehicles"));
    const bool allVehicles = context.flag(QStringLiteral("all"));
    const bool vehicles = allVehicles || context.options.contains(QStringLiteral("vehicles"));
    const bool customers = context.flag(QStringLiteral("customers"));
    // --all already implies vehicles, so a list of plates beside it would be ambiguous.
    if (context.flag(QStringLiteral("all")) && context.options.contains(QStringLiteral("vehicles")))
        throw cli::UsageError{QStringLiteral("informe --vehicles com placas ou --all, não os dois")};
    if (!products && !vehicles && !customers)
        throw cli::UsageError{QStringLiteral("informe --products, --vehicles (ou --all) ou --customers")};
    const QList<FamilyGroup> pairs = products ? namedPairs(context.option(QStringLiteral("products"))) : QList<FamilyGroup>();
    const QStringList plates = vehicles && !allVehicles ? namedPlates(vehiclesOption) : QStringList();
    QDate from;
    QDate to;
    // The period belongs to the customer export alone; without --customers both dates stay null
    // and are not asked for.
    if (customers) {
        from = context.date(QStringLiteral("from"));
        to = context.date(QStringLiteral("to"));
    }

    CompanyParameters parameters(context.session);
    parameters.load(company);
    // Only what the "Carga Inicial" page of the company's layout offers.
    const RoutingLayout layout = parameters.layout();
    const PlannerCapabilities& offered = plannerFor(layout).capabilities();
    // Products and customers are hidden by one shared flag, while vehicles depend on their own
    // tab. If any requested part is unavailable the whole command is refused, including parts the
    // layout does offer.
    if (!offered.cargaInicial || ((products || customers) && offered.hideProdutosAndClientes)
        || (vehicles && !offered.veiculosTab))
        refuse(context, QStringLiteral("A carga inicial pedida não está disponível para o layout de exportação da empresa %1.")
                            .arg(company));

    // Every named pair and plate is checked before anything is written.
    QList<FamilyGroup> groups;
    // Filled only for the parts requested, each from the list query opened just below.
    QList<qint64> vehicleCodes;
    if (products) {
        db::Query grupos(context.session, InitialLoadStatements::qryProdutos());
        grupos.open();
        groups = listedGroups(context, grupos, pairs);
    }
    if (vehicles) {
        db::Query veiculos(context.session, InitialLoadStatements::qryVeiculos());
        veiculos.open();
        vehicleCodes = listedVehicles(context, veiculos, plates, allVehicles);
    }

    platform::Progress progress;
    cli::ConsoleMonitoringLogView monitoringLog(context.out);
    RoutingContext operation(context.session, context.dialogs, progress, parameters);
    operation.withMonitoringLog(&monitoringLog);
    bool completed = true;
    if (products)
        printFiles(context, exportInitialProducts(operation, {company, groups}));
    if (vehicles) {
        const InitialLoadResult sent = exportInitialVehicles(operation, {company, vehicleCodes});
        printFiles(context, sent);
        // Only a vehicle send that took place and did not complete counts as failure. When nothing
        // was sent (vehiclesSent false) the result stays true, as for layouts that only produce
        // files.
        completed = !sent.vehiclesSent || sent.vehiclesCompleted;
    }
    if (customers)
        printFiles(context, exportInitialCustomers(operation, {company, from, to}));
    return completed ? 0 : 1;
}

const cli::Registrar registrar(
    QStringLiteral("initial-load"),
    QStringLiteral("initial-load --company N [--products F:G[,F:G...]] [--vehicles PLACA[,PLACA...] | --all] "
                   "[--customers --from DD/MM/AAAA --to DD/MM/AAAA] [--yes]"),
    {QStringLiteral("company"), QStringLiteral("products"), QStringLiteral("vehicles"), QStringLiteral("all"),
     QStringLiteral("customers"), QStringLiteral("from"), QStringLiteral("to")},
    runInitialLoad);

} // namespace
