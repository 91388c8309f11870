/*
 * Entry points for importing a planner's return and for undoing it. An import passes the company
 * check and the repeated-file question before the planner of the layout takes over, and
 * resultOfRun later copies the finished run into plain values. An undo goes from the user's
 * confirmation through the layout's capability to the database routine, and judges the outcome by
 * whether the register row survived.
 */
#include "planners/RouteReturnOperations.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "planners/Planner.h"
#include "planners/ImportedManifest.h"
#include "planners/ReturnDigest.h"
#include "planners/ReturnImportRun.h"
#include "planners/CompanyParameters.h"
#include "planners/RoutingContext.h"

namespace route_returns {
const QString PerguntaProcessar = QStringLiteral("Deseja Confirmar o Processo de Retorno?");
const QString MensagemSelecioneEmpresa = QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.");
const QString PerguntaDesfazer = QStringLiteral("Deseja desfazer a rota importada pelo sistema?");
const QString MensagemDesfazerRavex = QStringLiteral("Processo desfazer rota Ravex não permitido.");
const QString MensagemNaoDesfeita =
    QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências.");
const QString MensagemDesfeita = QStringLiteral("Processo desfazer rota concluído.");

// Zero and negative numbers count as no company. The exception ends the operation after the box,
// so callers need no return value to test.
void requireCompany(RoutingContext& context, qint64 company)
{
    if (company > 0)
        return;
    context.dialogs().information(MensagemSelecioneEmpresa);
    throw norva::Abort();
}

} // namespace route_returns

namespace {

// Lets undoReturn tell success from refusal: a row that is still there means the routine did not
// undo the import.
bool registerExists(db::Session& session, qint64 registerId)
{
    db::Query query(session, QStringLiteral("SELECT 1 FROM norva_ven.retorno_roteirizador\n"
                                            " WHERE id_retorno_roteirizador = :id"));
    query.bind(QStringLiteral("id"), registerId);
    query.open();
    return !query.isEmpty();
}

// A file whose bytes the register already holds is imported again only when the user says so.
bool confirmReimport(RoutingContext& context, const ImportRequest& request)
{
    // Layouts whose return is not a file have no bytes to compare, so they go on without a
    // question.
    if (plannerFor(request.layout).capabilities().returnSource != ReturnSource::File)
        return true;
    const auto previous = return_digest::findImportOfFile(context.session(), request.company, request.path);
    // Without an earlier import the left side is already true and no box appears.
    return !previous || context.dialogs().question(return_digest::question(*previous));
}

} // namespace

bool ImportResult::showsInconsistencies() const
{
    if (outcome.kind() == ImportOutcome::Kind::Inconsistent)
        return true;
    // Both conditions count: an imported run with two records opens the window if it stores them
    // and stays quiet if it does not.
    return outcome.kind() == ImportOutcome::Kind::Imported && storesInconsistencies && !inconsistencies.isEmpty();
}

// Copies what callers need, because the run may be destroyed right after this call, as
// runReturnImport does with its local import.
ImportResult resultOfRun(db::Session& session, const ReturnImportRun& run, double runResult, const QStringList& messages)
{
    ImportResult result;
    result.outcome = ImportOutcome::fromRunResult(runResult);
    // Taken from the outcome, whereas the manifests below are looked up by the run's own register
    // ID.
    result.registerId = result.outcome.registerId();
    const InconsistencyList& list = run.inconsistencias();
    for (int row = 0; row < list.count(); ++row)
        result.inconsistencies.append(list.at(row));
    result.storesInconsistencies = run.storesInconsistencies();
    // A run that rolled back left no row: the statement finds nothing for it.
    result.manifests = importedManifests(session, qint64(run.registerId()));
    result.messages = messages;
    return result;
}

ImportResult importReturn(RoutingContext& context, const ImportRequest& request)
{
    route_returns::requireCompany(context, request.company);
    if (!confirmReimport(context, request))
        return {};
    return plannerFor(request.layout).importReturn(context, request);
}

UndoOutcome undoReturn(RoutingContext& context, const UndoRequest& request)
{
    // The confirmation comes before the capability test, so a user who declines gets Cancelled
    // even for a layout that cannot undo.
    if (!context.dialogs().question(route_returns::PerguntaDesfazer, plannerFor(request.layout).capabilities().windowCaption))
        return UndoOutcome::Cancelled;
    if (!plannerFor(request.layout).capabilities().undoesReturn) {
        context.dialogs().information(route_returns::MensagemDesfazerRavex);
        return UndoOutcome::Refused;
    }
    // The routine records its own refusals on the register; any other failure undoes the whole call.
    db::Transaction transaction(context.session());
    db::Query undo(context.session(), QStringLiteral("select pkg_romaneio.desfazer_roteirizados(:p_id_retorno_roteirizador)"));
    undo.bind(QStringLiteral("p_id_retorno_roteirizador"), request.registerId);
    undo.execute();
    // Read inside the same transaction, so the query sees what the routine just deleted.
    const bool kept = registerExists(context.session(), request.registerId);
    // Commits in both cases; otherwise the reasons for a refusal, written on the register, would
    // be lost. The boxes follow the commit, so the transaction does not stay open while they wait.
    transaction.commit();
    if (kept) {
        context.dialogs().information(route_returns::MensagemNaoDesfeita);
        return UndoOutcome::NotUndone;
    }
    context.dialogs().information(route_returns::MensagemDesfeita);
    return UndoOutcome::Undone;
}
