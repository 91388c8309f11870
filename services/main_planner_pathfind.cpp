// norva-planner-pathfind: plans routes for a PathFind dispatch and writes the return file.
#include "PathFindPlanner.h"

#include "PlannerCommandLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

int usage(QTextStream& err)
{
    // The text needs no flush here: main owns the stream, and its destructor writes out what is
    // buffered when main returns.
    err << "usage: norva-planner-pathfind --clientes FILE --pedidos FILE --out FILE [--layout basico|14.6]\n"
           "                              [--db CONNINFO] [--routes N] [--toll-per-km X] [--id-route TEXT]\n";
    // Status 2 stands for a bad command line and 1 for a failed run; returning it here lets each
    // check in main end with "return usage(err)".
    return 2;
}

} // namespace

// Checks the whole command line before any file or the database is touched, then reads, plans and
// writes inside one try block.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<QMap<QString, QString>> parsed =
        planner_command_line::options(application.arguments().mid(1), {QStringLiteral("clientes"), QStringLiteral("pedidos"), QStringLiteral("out"),
                               QStringLiteral("layout"), QStringLiteral("db"), QStringLiteral("routes"),
                               QStringLiteral("toll-per-km"), QStringLiteral("id-route")});
    if (!parsed)
        return usage(err);
    const QMap<QString, QString>& options = *parsed;
    // value() gives an empty string for an absent key, so a missing option and one given with
    // empty text are refused alike.
    if (options.value(QStringLiteral("clientes")).isEmpty() || options.value(QStringLiteral("pedidos")).isEmpty()
        || options.value(QStringLiteral("out")).isEmpty())
        return usage(err);

    pathfind_planner::Options plan;
    // Without --layout the name is "basico", which matches neither branch below and leaves
    // plan.layout at the default of Options.
    const QString layout = options.value(QStringLiteral("layout"), QStringLiteral("basico"));
    if (layout == QLatin1String("14.6"))
        plan.layout = pathfind_planner::Layout::Layout14_6;
    else if (layout != QLatin1String("basico"))
        return usage(err);
    plan.routes = options.value(QStringLiteral("routes"), QStringLiteral("0")).toInt();
    // Set only when given, so that otherwise the default of Options stays.
    if (options.contains(QStringLiteral("toll-per-km")))
        plan.tollPerKm = options.value(QStringLiteral("toll-per-km")).toDouble();
    // The fallback is PF plus the local time to the second: a run on 5 March 2024 at 14:07:09 gets
    // PF20240305140709.
    plan.idRoute = options.value(QStringLiteral("id-route"),
                                 QStringLiteral("PF") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));

    try {
        const auto customers = pathfind_planner::readCustomers(planner_command_line::readFile(options.value(QStringLiteral("clientes"))));
        const auto orders = pathfind_planner::readOrders(planner_command_line::readFile(options.value(QStringLiteral("pedidos"))));
        // Without --db the PG* variables of the environment name the database.
        const auto vehicles = pathfind_planner::readVehicles(options.value(QStringLiteral("db")));
        const auto routes = pathfind_planner::plan(customers, orders, vehicles, plan);
        // Writing comes last, so an exception while reading or planning ends the run before the
        // output file is touched.
        planner_command_line::writeFile(options.value(QStringLiteral("out")), pathfind_planner::returnFile(routes, customers, plan));
        // The second figure counts the orders read from the input, whatever number of them the
        // routes carry.
        out << "rotas: " << routes.size() << "\npedidos: " << orders.size() << "\narquivo: "
            << options.value(QStringLiteral("out")) << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        err << "erro: " << e.what() << Qt::endl;
        return 1;
    }
}
