/*
 * Supports the import command with a dry run that reports what a return would do and a check that
 * stops a file already imported. The preview writes its manifest and inconsistency rows to the
 * output, while notices, messages and the verdict go to standard error, so the rows can be piped
 * on their own. The reimport check prints its own error and returns true, which leaves the caller
 * only to exit with 1.
 */
#include "cli/ImportExtras.h"

#include "cli/CliCommand.h"
#include "planners/ReturnDigest.h"
#include "planners/ReturnImportRun.h"
#include "planners/ImportPreview.h"
#include "planners/Planner.h"
#include "planners/RouteReturnOperations.h"

#include <QTextStream>

namespace cli {

namespace {

bool isFileLayout(RoutingLayout layout) { return plannerFor(layout).capabilities().returnSource == ReturnSource::File; }

} // namespace

int previewImport(Context& context, RoutingContext& operation, const ImportRequest& request)
{
    const ImportPreview preview = previewReturn(operation, request);
    QTextStream& err = context.err;
    if (preview.previous)
        err << "aviso: " << return_digest::notice(*preview.previous) << Qt::endl;
    // The run's closing success box would say it imported: the summary below says what it would do.
    const QString sucesso = QStringLiteral("informação: ") + ReturnImportRun::MensagemSucesso;
    for (const QString& message : preview.messages)
        if (message != sucesso)
            err << singleLine(message) << Qt::endl;
    // When nothing ran there are no rows and no verdict to give, so the messages already printed
    // are the whole answer.
    if (!preview.outcome.ran()) {
        err.flush();
        return 1;
    }
    for (const PreviewManifest& manifest : preview.manifests)
        context.out << previewLine(manifest) << Qt::endl;
    for (const ReturnInconsistency& record : preview.inconsistencies)
        context.out << inconsistencyLine(record) << Qt::endl;
    err << "pré-visualização: "
        << (preview.outcome.kind() == ImportOutcome::Kind::Imported
                ? QStringLiteral("o retorno seria importado")
                : preview.outcome.kind() == ImportOutcome::Kind::Inconsistent
                ? QStringLiteral("o retorno tem inconsistências")
                : QStringLiteral("a importação seria abandonada"))
        << "; nada foi gravado." << Qt::endl;
    err.flush();
    // An inconsistent return exits with 1 just like an abandoned one, so a script can test a file
    // before importing it.
    return preview.outcome.kind() == ImportOutcome::Kind::Imported ? 0 : 1;
}

bool refuseReimport(Context& context, const ImportRequest& request)
{
    // Layouts fed by a service have no file to look up, and --yes skips the lookup altogether.
    if (!isFileLayout(request.layout) || context.flag(QStringLiteral("yes")))
        return false;
    const auto previous = return_digest::findImportOfFile(context.session, request.company, request.path);
    if (!previous)
        return false;
    QTextStream& err = context.err;
    err << "erro: " << return_digest::question(*previous) << " Use --yes para importar novamente." << Qt::endl;
    err.flush();
    return true;
}

} // namespace cli
