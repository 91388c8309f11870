#include "cli/CliCommand.h"
#include "db/Query.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "ui/RouteReturns.h"
#include "routing_export/RoutingConsole.h"

namespace {

int undo(cli::Context& context)
{
    bool ok = false;
    const qint64 id = context.required(QStringLiteral("return")).toLongLong(&ok);
    if (!ok)
        throw cli::UsageError{QStringLiteral("--return deve ser um número")};

    db::Query row(context.session, QStringLiteral("SELECT codigo_empresa, data_importacao\n"
                                                  "  FROM norva_ven.retorno_roteirizador\n"
                                                  " WHERE id_retorno_roteirizador = :id"));
    row.bind(QStringLiteral("id"), id);
    row.open();
    if (row.isEmpty()) {
        context.out << "erro: retorno " << id << " não encontrado" << Qt::endl;
        throw norva::Abort();
    }
    const QDate imported = row.value(0, QStringLiteral("DATA_IMPORTACAO")).toDateTime().date();
    // Another company's route is not this user's to undo.
    const double company = row.value(0, QStringLiteral("CODIGO_EMPRESA")).toDouble();
    cli::requireListedCompany(context, company);

    // The command stands for the user who already confirmed.
    platform::ConsoleDialogs dialogs(context.out, true);
    platform::Progress progress;
    RoutingConsole console(context.session, dialogs, progress);
    console.initialise();
    console.setCompany(company);
    console.setPeriod(imported, imported);
    RouteReturns returns(console);
    returns.reopenList();
    console.qryRetorno().setCurrentRow(console.qryRetorno().locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), db::Value(id)));
    returns.ExcluirRota();
    return console.qryRetorno().locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), db::Value(id)) < 0 ? 0 : 1;
}

const cli::Registrar registrar(QStringLiteral("undo"), QStringLiteral("undo --return ID"), undo);

} // namespace
