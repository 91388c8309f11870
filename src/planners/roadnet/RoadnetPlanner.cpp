/*
 * Connects the routing operations to this planner's own writers and return import, and borrows the
 * PathFind writer for vehicles. A dispatch loads the selected orders, writes their file and only
 * then registers them as sent against that file. A return is run by a shared template that works
 * with the import class given to it.
 */
#include "planners/roadnet/RoadnetPlanner.h"

#include "core/Error.h"
#include "db/Query.h"
#include "planners/DispatchRun.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/ReturnImports.h"
#include "planners/RoutingContext.h"
#include "planners/pathfind/PathFindPlanner.h"
#include "planners/FileImportRun.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"
#include "planners/roadnet/RoadnetReturnImport.h"
#include "planners/roadnet/U_ExportacaoRoadnetClientes.h"
#include "planners/roadnet/U_ExportacaoRoadnetPedidos.h"
#include "planners/roadnet/U_ExportacaoRoadnetProdutos.h"

const PlannerCapabilities& RoadnetPlanner::capabilities() const
{
    // Built once and shared; members left out keep their defaults. Turning veiculosTab off does
    // not disable writeInitialVehicles, which still writes a file when called.
    static const PlannerCapabilities capabilities = [] {
        PlannerCapabilities c;
        c.windowCaption = QStringLiteral("Integração Pedidos Roadnet");
        c.name = QStringLiteral("Roadnet");
        c.processarRetorno = c.cargaInicial = true;
        c.returnSource = ReturnSource::File;
        c.previewsReturn = true;
        c.veiculosTab = false;
        c.importWindowName = QStringLiteral("F_ImportacaoRoadnetRotas");
        c.importWindowCaption = QStringLiteral("Importação Roadnet Inconsistências");
        return c;
    }();
    return capabilities;
}

void RoadnetPlanner::writeDispatch(DispatchRun& run, const DispatchSelection& selection) const
{
    const QString folder = run.pastaExportacao();
    // Set before anything can end the dispatch early, so the result names the folder even when no
    // order is selected.
    run.result().folder = folder;
    const QList<TPedidoRoadnet> pedidos = selection.records<TPedidoRoadnet>();
    // Comes before the empty check, so the selection is loaded into the run even if there is
    // nothing to write.
    run.carregarSelecionados(selection);
    if (pedidos.isEmpty())
        return;
    const RemittanceContext context{run.context().session(), run.context().dialogs(), run.context().progress()};
    // Both statements belong to this call and are released when it ends, by return or by
    // exception.
    db::Query pedidosRemessa(run.context().session(), RemittanceStatements::qryRemessaPedido());
    db::Query itens(run.context().session(), RemittanceStatements::qryRemessaItensPedidos());
    const QString arquivo =
        ExportarPedidosRoadnet(context, folder, double(run.company()), pedidosRemessa, itens, run.result().files);
    // A writer that failed has shown its message and left no file; its orders must not be registered as sent.
    if (arquivo.isEmpty())
        throw norva::Abort();
    // Must stay last: registration ties the orders to the path of the finished file, and the abort
    // above keeps a failed export from reaching it.
    run.registrarPedidos(integracoes(pedidos), arquivo);
}

ImportResult RoadnetPlanner::importReturn(RoutingContext& context, const ImportRequest& request) const
{
    const double company = double(request.company);
    // The lambda gives the template the one step specific to this format, reading the requested
    // path for the company.
    return runReturnImport<RoadnetReturnImport>(
        context, request, [&](RoadnetReturnImport& import) { return import.processaRetorno(request.path, company); });
}

QString RoadnetPlanner::writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                             db::Query& produtos) const
{
    // Fixed to the initial-load mode, since this method does not serve order dispatch.
    return ExportarProdutosRoadnet(context, folder, company, ModoProdutos::CargaInicial, produtos);
}

QString RoadnetPlanner::writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                              db::Query& clientes) const
{
    return ExportarClientesRoadnet(context, folder, company, clientes);
}

// Roadnet has no vehicle tab; a vehicle load asked of it anyway writes PathFind's file, as it always has.
QString RoadnetPlanner::writeInitialVehicles(const RemittanceContext& context, const QString& folder,
                                             db::Query& veiculos) const
{
    return pathfind::writeInitialVehicles(context, folder, veiculos);
}
