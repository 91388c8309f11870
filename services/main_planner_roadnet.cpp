// norva-planner-roadnet: plans routes for a Roadnet dispatch and writes the return file.
#include "RoadnetPlanner.h"

#include "PlannerCommandLine.h"

#include <QCoreApplication>
#include <QDate>
#include <QMap>
#include <QTextStream>

#include <exception>

namespace {

// Prints the accepted options and hands back the exit status for a bad command line, so main can
// return the call directly.
int usage(QTextStream& err)
{
    err << "usage: norva-planner-roadnet --pedidos FILE --out FILE [--db CONNINFO] [--date YYYY-MM-DD]\n";
    return 2;
}

} // namespace

// Options and date are settled first, with status 2 for a mistake; anything thrown while reading,
// planning or writing ends with status 1.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<QMap<QString, QString>> parsed =
        planner_command_line::options(application.arguments().mid(1), {QStringLiteral("pedidos"), QStringLiteral("out"), QStringLiteral("db"), QStringLiteral("date")});
    if (!parsed)
        return usage(err);
    const QMap<QString, QString>& options = *parsed;
    if (options.value(QStringLiteral("pedidos")).isEmpty() || options.value(QStringLiteral("out")).isEmpty())
        return usage(err);
    // Only an absent --date means today. A given one must parse, so an empty text, 05/03/2024 or
    // 2024-02-30 yields an invalid date and the usage text instead of silently becoming today.
    const QDate day = options.contains(QStringLiteral("date"))
        ? QDate::fromString(options.value(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"))
        : QDate::currentDate();
    if (!day.isValid())
        return usage(err);

    try {
        // The order file is read before the vehicles, so an error in it is reported without the
        // database being asked.
        const auto orders = roadnet_planner::readOrders(planner_command_line::readFile(options.value(QStringLiteral("pedidos"))));
        // Without --db the PG* variables of the environment name the database.
        const auto vehicles = pathfind_planner::readVehicles(options.value(QStringLiteral("db")));
        const auto routes = roadnet_planner::plan(orders, vehicles);
        // The day goes into the return file only; plan() above works from orders and vehicles
        // alone.
        planner_command_line::writeFile(options.value(QStringLiteral("out")), roadnet_planner::returnFile(routes, day));
        out << "rotas: " << routes.size() << "\npedidos: " << orders.size() << "\narquivo: "
            << options.value(QStringLiteral("out")) << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        err << "erro: " << e.what() << Qt::endl;
        return 1;
    }
}
