/*
 * Describes the PathFind layout to the module and drives its sending and return steps. The class
 * methods are thin: sending and the initial load go to the free functions in the pathfind
 * namespace, which other planners can call without a PathFindPlanner. A dispatch loads the
 * selection, writes customers, products and orders through the exporters, and registers the orders
 * last. A return goes to PathFindReturnImport, with the file layout chosen from the company's
 * parameters.
 */
#include "planners/pathfind/PathFindPlanner.h"

#include "core/Error.h"
#include "db/Query.h"
#include "planners/CompanyParameters.h"
#include "planners/DispatchRun.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/ReturnImports.h"
#include "planners/RoutingContext.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "planners/pathfind/U_ExportacaoPathFindClientes.h"
#include "planners/pathfind/U_ExportacaoPathFindPedidos.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"
#include "planners/pathfind/U_ExportacaoPathFindVeiculos.h"

const PlannerCapabilities& PathFindPlanner::capabilities() const
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const PlannerCapabilities capabilities = [] {
        PlannerCapabilities c;
        c.windowCaption = QStringLiteral("Integração Pedidos Pathfind");
        // The name is the layout's enum number as text, not a readable title.
        c.name = QString::number(int(RoutingLayout::PathFind));
        c.processarRetorno = c.roteirizados = c.cargaInicial = true;
        c.returnSource = ReturnSource::File;
        c.previewsReturn = true;
        c.checksPathFindWidths = true;
        c.importWindowName = QStringLiteral("F_ImportacaoPathFindRotas");
        c.importWindowCaption = QStringLiteral("Importação Pathfind Inconsistências");
        return c;
    }();
    return capabilities;
}

void PathFindPlanner::writeDispatch(DispatchRun& run, const DispatchSelection& selection) const
{
    // Without the qualifier this would call the member itself, because class scope is searched
    // before the namespace.
    pathfind::writeDispatch(run, selection);
}

ImportResult PathFindPlanner::importReturn(RoutingContext& context, const ImportRequest& request) const
{
    const double company = double(request.company);
    // Both conditions must hold for layout 14.6. A parameter of 1 with another monitoring layout,
    // or PathFind monitoring with the parameter at 0, reads the file in the basic layout, whose
    // columns differ.
    const bool monitoradoPathFind = context.parametro(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).toInt() == 1
        && context.parameters().monitoringLayout() == MonitoringLayout::PathFind;
    return runReturnImport<PathFindReturnImport>(context, request, [&](PathFindReturnImport& import) {
        return monitoradoPathFind ? import.processaRetorno14_6(request.path, company)
                                  : import.processaRetorno(request.path, company);
    });
}

QString PathFindPlanner::writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                              db::Query& produtos) const
{
    return pathfind::writeInitialProducts(context, folder, company, produtos);
}

QString PathFindPlanner::writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                               db::Query& clientes) const
{
    return pathfind::writeInitialCustomers(context, folder, company, clientes);
}

QString PathFindPlanner::writeInitialVehicles(const RemittanceContext& context, const QString& folder,
                                              db::Query& veiculos) const
{
    return pathfind::writeInitialVehicles(context, folder, veiculos);
}

namespace pathfind {

void writeDispatch(DispatchRun& run, const DispatchSelection& selection)
{
    const QString folder = run.pastaExportacao();
    // Set before the empty check, so a run without orders still reports its folder.
    run.result().folder = folder;
    const QList<TPedidoRoteirizador> pedidos = selection.records<TPedidoRoteirizador>();
    // Runs for an empty selection too; the return below skips only the queries, the files and the
    // registration.
    run.carregarSelecionados(selection);
    if (pedidos.isEmpty())
        return;

    const RemittanceContext context{run.context().session(), run.context().dialogs(), run.context().progress()};
    const double company = double(run.company());
    db::Query clientes(run.context().session(), RemittanceStatements::qryRemessaCliente());
    db::Query produtos(run.context().session(), RemittanceStatements::qryRemessaProduto());
    db::Query pedidosRemessa(run.context().session(), RemittanceStatements::qryRemessaPedido());
    db::Query itens(run.context().session(), RemittanceStatements::qryRemessaItensPedidos());

    // A writer that failed has shown its message; its orders must not be registered as sent.
    const auto written = [&run](const QString& path) {
        if (path.isEmpty())
            throw norva::Abort();
        run.result().files.append(path);
        return path;
    };
    // The three exports run in a fixed order and stop at the first empty path. If the products
    // fail, the customer path is already in the result's files, while the order file is not
    // written and nothing is registered.
    written(ExportarClientesPathFind(context, folder, company, clientes));
    written(ExportarProdutosPathFind(context, folder, company, ModoProdutos::Pedidos, produtos));
    // This path is kept because the orders are registered under it.
    const QString arquivo = written(ExportarPedidosPathFind(context, folder, company, pedidosRemessa, itens));
    // Must stay last: an abort in any export above then leaves without reaching the register.
    run.registrarPedidos(integracoes(pedidos), arquivo);
}

QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company, db::Query& produtos)
{
    // Same exporter as in a dispatch; ModoProdutos tells it which of the two uses this is, and the
    // caller supplies the query.
    return ExportarProdutosPathFind(context, folder, company, ModoProdutos::CargaInicial, produtos);
}

QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company, db::Query& clientes)
{
    // The customer exporter takes no mode, so a dispatch and an initial load differ only in the
    // query passed in.
    return ExportarClientesPathFind(context, folder, company, clientes);
}

QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos)
{
    // Vehicles belong to the initial load alone: writeDispatch produces no vehicle file, and no
    // company is passed here.
    return ExportarVeiculosPathFind(context, folder, veiculos);
}

} // namespace pathfind
