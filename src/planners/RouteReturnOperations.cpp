#include "planners/RouteReturnOperations.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "planners/ReturnDigest.h"
#include "planners/ReturnImportRun.h"
#include "planners/roadnet/RoadnetReturnImport.h"
#include "planners/visilog/VisilogReturnImport.h"
#include "planners/CompanyParameters.h"
#include "planners/ravex/MonitoringHandOff.h"
#include "planners/RoutingContext.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"

namespace route_returns {
const QString PerguntaProcessar = QStringLiteral("Deseja Confirmar o Processo de Retorno?");
const QString MensagemSelecioneEmpresa = QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.");
const QString PerguntaDesfazer = QStringLiteral("Deseja desfazer a rota importada pelo sistema?");
const QString MensagemDesfazerRavex = QStringLiteral("Processo desfazer rota Ravex não permitido.");
const QString MensagemNaoDesfeita =
    QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências.");
const QString MensagemDesfeita = QStringLiteral("Processo desfazer rota concluído.");
} // namespace route_returns

namespace {

QString layoutName(RoutingLayout layout)
{
    switch (layout) {
    case RoutingLayout::Visilog: return QStringLiteral("Visilog");
    case RoutingLayout::Ravex: return QStringLiteral("Ravex 2.0");
    case RoutingLayout::Roadnet: return QStringLiteral("Roadnet");
    default: return QString::number(int(layout));
    }
}

// The run and its outcome, the toll expense type handed over from the company's parameters.
template <class Import, class Run>
ImportResult runImport(RoutingContext& context, const Run& run)
{
    auto import = std::make_unique<Import>(context.session(), context.dialogs());
    import->idTipoDespesaPedagio = context.parametro(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO")).toDouble();
    ImportResult imported;
    imported.outcome = ImportOutcome::fromRunResult(run(*import));
    imported.run = std::move(import);
    return imported;
}

void requireCompany(RoutingContext& context, qint64 company)
{
    if (company > 0)
        return;
    context.dialogs().information(route_returns::MensagemSelecioneEmpresa);
    throw norva::Abort();
}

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
    if (request.layout != RoutingLayout::PathFind && request.layout != RoutingLayout::Roadnet)
        return true;
    const auto previous = return_digest::findImportOfFile(context.session(), request.company, request.path);
    return !previous || context.dialogs().question(return_digest::question(*previous));
}

} // namespace

bool ImportResult::showsInconsistencies() const
{
    if (!run)
        return false;
    if (outcome.kind() == ImportOutcome::Kind::Inconsistent)
        return true;
    return outcome.kind() == ImportOutcome::Kind::Imported && run->storesInconsistencies()
        && run->inconsistencias().count() > 0;
}

ImportResult importReturn(RoutingContext& context, const ImportRequest& request)
{
    requireCompany(context, request.company);
    const double company = double(request.company);
    if (!confirmReimport(context, request))
        return {};
    if (request.layout == RoutingLayout::Roadnet)
        return runImport<RoadnetReturnImport>(
            context, [&](RoadnetReturnImport& import) { return import.processaRetorno(request.path, company); });
    if (request.layout == RoutingLayout::Visilog) {
        const QString rotas = ConsultarRotasVisilog(context, request.from, request.to);
        if (rotas == visilog_ws::SemRotas) {
            context.dialogs().warning(visilog_ws::MensagemSemRotas);
            return {};
        }
        return importVisilogRoutes(context, request.company, rotas);
    }
    if (request.layout == RoutingLayout::Ravex) {
        ImportResult imported;
        imported.viaMonitoring = true;
        imported.monitoringCompleted = context.monitoringHandOff().processaRetorno(request.company);
        return imported;
    }
    if (request.layout != RoutingLayout::PathFind) {
        context.dialogs().information(QStringLiteral("A importação do retorno do layout %1 ainda não está disponível.")
                                          .arg(layoutName(request.layout)));
        throw norva::Abort();
    }

    const bool monitoradoPathFind = context.parametro(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).toInt() == 1
        && context.parameters().monitoringLayout() == MonitoringLayout::PathFind;
    return runImport<PathFindReturnImport>(context, [&](PathFindReturnImport& import) {
        return monitoradoPathFind ? import.processaRetorno14_6(request.path, company)
                                  : import.processaRetorno(request.path, company);
    });
}

ImportResult importVisilogRoutes(RoutingContext& context, qint64 company, const QString& routesText)
{
    requireCompany(context, company);
    auto import = std::make_unique<VisilogReturnImport>(context.session(), context.dialogs());
    import->ocultarNasMensagens(context.parametro(QStringLiteral("SENHA_WS_VISILOG")).toString());
    ImportResult imported;
    imported.outcome = ImportOutcome::fromRunResult(import->processaRetorno(routesText, double(company)));
    imported.run = std::move(import);
    return imported;
}

UndoOutcome undoReturn(RoutingContext& context, const UndoRequest& request)
{
    if (!context.dialogs().question(route_returns::PerguntaDesfazer, request.questionTitle))
        return UndoOutcome::Cancelled;
    if (request.layout == RoutingLayout::Ravex) {
        context.dialogs().information(route_returns::MensagemDesfazerRavex);
        return UndoOutcome::Refused;
    }
    // The routine records its own refusals on the register; any other failure undoes the whole call.
    db::Transaction transaction(context.session());
    db::Query undo(context.session(), QStringLiteral("select pkg_romaneio.desfazer_roteirizados(:p_id_retorno_roteirizador)"));
    undo.bind(QStringLiteral("p_id_retorno_roteirizador"), request.registerId);
    undo.execute();
    const bool kept = registerExists(context.session(), request.registerId);
    transaction.commit();
    if (kept) {
        context.dialogs().information(route_returns::MensagemNaoDesfeita);
        return UndoOutcome::NotUndone;
    }
    context.dialogs().information(route_returns::MensagemDesfeita);
    return UndoOutcome::Undone;
}
