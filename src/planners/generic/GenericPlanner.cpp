/*
 * Turns the selected grid rows into two text files, customers first and then orders, and hands
 * both files and the orders' register data to the DispatchRun. writeDispatch collects the records
 * in memory before it opens TArquivoRoteirizador, so that customers can be reduced to one per
 * code. The initial-load methods do no work here and pass their arguments on to the functions in
 * the pathfind namespace.
 */
#include "planners/generic/GenericPlanner.h"

#include "core/Dialogs.h"
#include "planners/DispatchRun.h"
#include "planners/RoutingContext.h"
#include "planners/U_ArquivoRoteirizador.h"
#include "planners/pathfind/PathFindPlanner.h"

#include <QSet>

const PlannerCapabilities& GenericPlanner::capabilities() const
{
    static const PlannerCapabilities capabilities = [] {
        PlannerCapabilities c;
        c.windowCaption = QStringLiteral("Integração Pedidos Roteirizador");
        c.name = QString::number(int(RoutingLayout::Roteirizador));
        return c;
    }();
    return capabilities;
}

void GenericPlanner::writeDispatch(DispatchRun& run, const DispatchSelection& selection) const
{
    QList<TPedidoRoteirizador> pedidos;
    QList<TClienteRoteirizador> clientes;
    // Codes already taken; the first row of a customer supplies its record. Rows for customers 7,
    // 9 and 7 give three orders but two customers, in row order.
    QSet<QString> codigos;
    for (int row : selection.rows) {
        pedidos.append(TPedidoRoteirizador::fromRow(selection.dataset, row));
        TClienteRoteirizador cliente = TClienteRoteirizador::fromRow(selection.dataset, row);
        if (!codigos.contains(cliente.FId)) {
            // The code must be stored before the move below, which may leave cliente.FId empty.
            codigos.insert(cliente.FId);
            clientes.append(std::move(cliente));
        }
    }
    // An empty selection ends here, with no file, no registration and no success message.
    if (pedidos.isEmpty())
        return;

    TArquivoRoteirizador arquivo(run.context());
    if (!clientes.isEmpty())
        run.registrarArquivo(arquivo.folder(), arquivo.GravarArquivoRoteirizador(clientes));
    const QString nome = arquivo.GravarArquivoRoteirizador(pedidos);
    run.registrarArquivo(arquivo.folder(), nome);
    // Orders are registered under the name of the order file, not that of the customer file.
    run.registrarPedidos(integracoes(pedidos), nome);
    run.context().dialogs().information(QStringLiteral("Arquivo gerado com sucesso!"));
}

// No initial load of its own: a load asked of it anyway writes PathFind's files, as it always has.
QString GenericPlanner::writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const
{
    // The qualifier is needed: an unqualified call would find this member first and recurse
    // without end.
    return pathfind::writeInitialProducts(context, folder, company, produtos);
}

QString GenericPlanner::writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const
{
    return pathfind::writeInitialCustomers(context, folder, company, clientes);
}

QString GenericPlanner::writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const
{
    return pathfind::writeInitialVehicles(context, folder, veiculos);
}
