/*
 * Undoes one imported return, named only by its number. The company is read from the stored return
 * and checked against those the user may work with, and that company's parameters then supply the
 * layout the undo needs. Nothing is undone until both steps have passed.
 */
#include "cli/CliCommand.h"
#include "db/Query.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/CompanyParameters.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"
#include "planners/Planner.h"

namespace {

int undo(cli::Context& context)
{
    const qint64 id = context.key(QStringLiteral("return"));

    db::Query row(context.session, QStringLiteral("SELECT codigo_empresa, data_importacao\n"
                                                  "  FROM norva_ven.retorno_roteirizador\n"
                                                  " WHERE id_retorno_roteirizador = :id"));
    // Must be bound before the query is opened; an unknown number then gives no row and ends the
    // command.
    row.bind(QStringLiteral("id"), id);
    row.open();
    if (row.isEmpty()) {
        context.err << "erro: retorno " << id << " não encontrado" << Qt::endl;
        throw norva::Abort();
    }
    // Another company's route is not this user's to undo.
    const qint64 company = row.value(0, QStringLiteral("CODIGO_EMPRESA")).toInt();
    cli::requireListedCompany(context, company);

    // The command stands for the user who already confirmed.
    platform::ConsoleDialogs dialogs(context.out, context.err, true);
    platform::Progress progress;
    CompanyParameters parameters(context.session);
    // Has to come before layout() is read for the undo below.
    parameters.load(company);
    RoutingContext operation(context.session, dialogs, progress, parameters);
    const UndoOutcome outcome =
        undoReturn(operation, {id, parameters.layout()});
    // Any outcome other than Undone exits with 1.
    return outcome == UndoOutcome::Undone ? 0 : 1;
}

const cli::Registrar registrar(QStringLiteral("undo"), QStringLiteral("undo --return ID"), {QStringLiteral("return")}, undo);

} // namespace
