/*
 * Sends selected orders and their customers out as workbooks and brings planned routes back from a
 * web service. On the way out, the customers' integration state decides who enters the customer
 * workbook, and the registers are written once the workbooks exist. On the way back, the reply of
 * the service is passed as text to a VisilogReturnImport, whose messages are recorded for the
 * result. The initial loads are delegated to the pathfind functions.
 */
#include "planners/visilog/VisilogPlanner.h"

#include "core/Dialogs.h"
#include "db/Query.h"
#include "planners/DispatchRun.h"
#include "planners/RemittanceFiles.h"
#include "planners/RoutingContext.h"
#include "planners/SqlArrays.h"
#include "planners/U_ArquivoRoteirizador.h"
#include "planners/IntegrationRegisters.h"
#include "planners/pathfind/PathFindPlanner.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"
#include "planners/ReturnImports.h"
#include "planners/visilog/VisilogReturnImport.h"

#include <QHash>
#include <QSet>

namespace {

// Visilog customer register state per customer code, read in one statement.
QHash<QString, QString> situacoesClienteIntegracao(db::Session& session, const QStringList& codigos)
{
    QHash<QString, QString> situacoes;
    if (codigos.isEmpty())
        return situacoes;
    db::Query query(session, QStringLiteral("SELECT CODIGO_CLIENTE, SITUACAO_INTEGRACAO FROM NORVA_VEN.CLIENTE_INTEGRACAO\n"
                                            " WHERE CODIGO_CLIENTE = ANY(:CODIGOS::numeric[])"));
    query.bind(QStringLiteral("CODIGOS"), arrayLiteral(codigos));
    query.open();
    // The key passes through textoCampo, as the lookup in writeDispatch does, so both sides spell
    // a code alike. A customer without a record is simply absent from the map.
    for (int row = 0; row < query.rowCount(); ++row)
        situacoes.insert(textoCampo(query.value(row, 0)), query.value(row, 1).toString());
    return situacoes;
}

} // namespace

const PlannerCapabilities& VisilogPlanner::capabilities() const
{
    static const PlannerCapabilities capabilities = [] {
        PlannerCapabilities c;
        c.windowCaption = QStringLiteral("Integração Pedidos - Visilog");
        c.name = QStringLiteral("Visilog");
        c.processarRetorno = c.roteirizados = true;
        c.returnSource = ReturnSource::Service;
        c.previewsReturn = true;
        c.importWindowName = QStringLiteral("F_ImportacaoVisilogRotas");
        c.importWindowCaption = QStringLiteral("Importação de Rotas Visilog");
        return c;
    }();
    return capabilities;
}

// Each selected row yields an order, but a customer is written only when the register calls for
// it. In a first dispatch, suppose customer 7 has no record, 8 has state P and 9 has another
// state: the customer workbook gets 7 with "I" and 8 with "A", while the order workbook gets the
// orders of all three. A repeated dispatch does not consult the register and writes its customers
// with "A".
void VisilogPlanner::writeDispatch(DispatchRun& run, const DispatchSelection& selection) const
{
    // Stays empty for a repeated dispatch, and the lookup then returns without running its
    // statement.
    QStringList codigosSelecionados;
    if (!selection.enviados())
        for (int row : selection.rows)
            codigosSelecionados.append(textoCampo(selection.dataset.value(row, QStringLiteral("CODIGO_CLIENTE"))));
    const QHash<QString, QString> situacoes = situacoesClienteIntegracao(run.context().session(), codigosSelecionados);

    QList<TPedidoRastreador> pedidos;
    QList<TClienteRastreador> clientes;
    QSet<QString> codigos;
    for (int row : selection.rows) {
        // Appended before the customer is examined, because the continue below must drop the
        // customer but never the order.
        pedidos.append(TPedidoRastreador::fromRow(selection.dataset, row, selection.enviados()));
        const QString codigo = textoCampo(selection.dataset.value(row, QStringLiteral("CODIGO_CLIENTE")));
        QString idEntrada = QStringLiteral("A");
        if (!selection.enviados()) {
            const auto registro = situacoes.constFind(codigo);
            const bool existe = registro != situacoes.constEnd();
            if (existe && *registro != QLatin1String("P"))
                continue;
            idEntrada = existe ? QStringLiteral("A") : QStringLiteral("I");
        }
        // A customer with several orders is written once, with the data of the first row that
        // reaches this point.
        if (!codigos.contains(codigo)) {
            codigos.insert(codigo);
            clientes.append(TClienteRastreador::fromRow(selection.dataset, row, selection.enviados(), idEntrada));
        }
    }
    // An empty selection ends here without files, register entries or a message.
    if (pedidos.isEmpty())
        return;

    // Both workbooks are written before either register: a workbook that cannot be saved leaves the
    // other one unregistered and removed.
    TArquivoRoteirizador arquivo(run.context());
    QString nomeClientes;
    // The list can be empty although there are orders, when each customer has a record in a state
    // other than P. No customer workbook is made then, and the empty name carries that fact to the
    // register step and the final message.
    if (!clientes.isEmpty()) {
        nomeClientes = arquivo.GravarArquivoRoteirizador(clientes);
        run.registrarArquivo(arquivo.folder(), nomeClientes);
    }
    const QString nomePedidos = arquivo.GravarArquivoRoteirizador(pedidos);
    run.registrarArquivo(arquivo.folder(), nomePedidos);
    if (!nomeClientes.isEmpty()) {
        run.startRegistering();
        GravarClienteIntegracao(run.context().session(), clientes, nomeClientes);
    }
    run.registrarPedidos(integracoes(pedidos), nomePedidos);
    run.context().dialogs().information(nomeClientes.isEmpty() ? QStringLiteral("Arquivo gerado com sucesso!")
                                                           : QStringLiteral("Arquivos gerados com sucesso!"));
}

ImportResult VisilogPlanner::importReturn(RoutingContext& context, const ImportRequest& request) const
{
    const QString rotas = ConsultarRotasVisilog(context, request.from, request.to);
    // Only this exact text counts as a period without routes. Any other reply, an empty one
    // included, goes on to the import, which reports what it cannot read.
    if (rotas == visilog_ws::SemRotas) {
        context.dialogs().warning(visilog_ws::MensagemSemRotas);
        return {};
    }
    return importVisilogRoutes(context, request.company, rotas, request.namesManifests);
}

// No initial load of its own: a load asked of it anyway writes PathFind's files, as it always has.
QString VisilogPlanner::writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const
{
    return pathfind::writeInitialProducts(context, folder, company, produtos);
}

QString VisilogPlanner::writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const
{
    return pathfind::writeInitialCustomers(context, folder, company, clientes);
}

QString VisilogPlanner::writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const
{
    return pathfind::writeInitialVehicles(context, folder, veiculos);
}

// Runs the import on text already fetched, so it needs no call to the service. The messages list
// and the recording dialogs are declared before the import object and therefore outlive it.
ImportResult importVisilogRoutes(RoutingContext& context, qint64 company, const QString& routesText, bool namesManifests)
{
    route_returns::requireCompany(context, company);
    QStringList messages;
    RecordingDialogs dialogs(context.dialogs(), messages);
    VisilogReturnImport import(context.session(), dialogs);
    import.setNamesManifests(namesManifests);
    import.ocultarNasMensagens(context.parametro(QStringLiteral("SENHA_WS_VISILOG")).toString());
    // The code is the id of the stored return, or 0 when the run reported a failure; the recorded
    // messages accompany it into the result.
    const double code = import.processaRetorno(routesText, double(company));
    return resultOfRun(context.session(), import, code, messages);
}
