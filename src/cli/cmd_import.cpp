#include "cli/CliCommand.h"
#include "cli/ConsoleMonitoring.h"
#include "cli/ImportExtras.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/FileImportRun.h"
#include "planners/CompanyParameters.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"
#include "planners/Planner.h"

#include <QFileInfo>

namespace {

// The run's boxes in the order shown: errors and warnings to standard error, the rest to the output.
void printMessages(cli::Context& context, const QString& captured)
{
    for (const QString& line : captured.split(u'\n', Qt::SkipEmptyParts)) {
        const bool problem = line.startsWith(QLatin1String("erro: ")) || line.startsWith(QLatin1String("aviso: "));
        (problem ? context.err : context.out) << line << Qt::endl;
    }
}

int importReturnFile(cli::Context& context)
{
    const qint64 company = context.listedCompany();
    CompanyParameters parameters(context.session);
    parameters.load(company);
    // Only the layouts whose window offers "Processar Retorno".
    const PlannerCapabilities& offered = plannerFor(parameters.layout()).capabilities();
    if (!offered.processarRetorno) {
        context.err << "erro: A empresa " << company << " não importa retornos de roteirizador (layout "
                    << int(parameters.layout()) << ")." << Qt::endl;
        return 1;
    }
    ImportRequest request{company, parameters.layout(), {}, {}, {}};
    if (offered.returnSource == ReturnSource::Monitoring) {
        // The routes come from the Ravex service through the monitoring console, whose log is the answer.
        if (!context.positional.isEmpty() || context.options.contains(QStringLiteral("from"))
            || context.options.contains(QStringLiteral("to")))
            throw cli::UsageError{QStringLiteral("o retorno Ravex vem do serviço de rotas: informe só --company")};
        platform::Progress progress;
        cli::ConsoleMonitoringLogView monitoringLog(context.out);
        RoutingContext operation(context.session, context.dialogs, progress, parameters);
        operation.withMonitoringLog(&monitoringLog);
        return importReturn(operation, request).monitoringCompleted ? 0 : 1;
    }
    if (offered.returnSource == ReturnSource::Service) {
        // Visilog answers through its service: the period's routes, no file.
        if (!context.positional.isEmpty())
            throw cli::UsageError{QStringLiteral("o retorno Visilog vem do serviço de rotas: informe --from e --to, sem arquivo")};
        request.from = context.date(QStringLiteral("from"));
        request.to = context.date(QStringLiteral("to"));
    } else {
        if (context.positional.size() != 1)
            throw cli::UsageError{QStringLiteral("informe um arquivo de retorno")};
        const QString named = context.positional.first();
        // An empty name is no file; the run says so rather than reading the current folder.
        request.path = named.trimmed().isEmpty() ? QString() : QFileInfo(named).absoluteFilePath();
    }
    const bool preview = context.flag(QStringLiteral("preview"));
    if (!preview && cli::refuseReimport(context, request))
        return 1;

    // The run's boxes are kept until the result is known, which the first line reports.
    QString captured;
    QTextStream capture(&captured);
    platform::ConsoleDialogs dialogs(capture, true);
    platform::Progress progress;
    RoutingContext operation(context.session, dialogs, progress, parameters);
    if (preview)
        return cli::previewImport(context, operation, request);
    ImportResult result;
    try {
        result = importReturn(operation, request);
    } catch (const norva::Abort&) {
        capture.flush();
        printMessages(context, captured);
        throw;
    }
    capture.flush();
    // A period without routes ran nothing: its warning is the whole answer.
    if (!result.outcome.ran()) {
        printMessages(context, captured);
        return 1;
    }
    const qint64 code = result.outcome.code();
    context.out << "resultado: " << code << Qt::endl;
    printMessages(context, captured);
    // As in the window: an abandoned run (-1) shows its error only, not the list gathered before it.
    if (result.outcome.kind() != ImportOutcome::Kind::Abandoned) {
        for (const ReturnInconsistency& record : result.inconsistencies) {
            context.out << QString::number(qint64(record.pedido)) << '\t' << record.placa << '\t'
                        << cli::singleLine(record.descricao) << Qt::endl;
        }
    }
    return code > 0 ? 0 : 1;
}

const cli::Registrar registrar(QStringLiteral("import"),
                               QStringLiteral("import --company N ARQUIVO | import --company N --from DD/MM/AAAA --to DD/MM/AAAA (Visilog)"
                                              " [--preview] [--yes] | import --company N (Ravex 2.0)"),
                               {QStringLiteral("company"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("preview")},
                               importReturnFile, 1);

} // namespace
