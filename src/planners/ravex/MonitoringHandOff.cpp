/*
 * Turns the state of the order and vehicle lists into keys and passes them to the hand-off
 * supplied by the routing context, returning its answer unchanged.
 */
#include "planners/ravex/MonitoringHandOff.h"

#include "db/Dataset.h"
#include "planners/RoutingContext.h"

const QString MensagemMonitoramentoIndisponivel =
    QStringLiteral("A integração com o monitoramento de viagens não está disponível nesta operação.");

bool EnviarPedidosRavex(RoutingContext& context, qint64 company, const db::Dataset& pedidos)
{
    // With no current row the monitoring window says that the order was not found.
    const double pedido = pedidos.isOpen() && pedidos.currentRow() >= 0
        ? pedidos.current(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble()
        : 0;
    return context.monitoringHandOff().enviaPedidos(company, {pedido});
}

bool EnviarCargaRavex(RoutingContext& context, qint64 company, const db::Dataset& veiculos)
{
    // Rows with SELECIONADO 1, 0, 1 and CODIGO 7, 8, 9 give 7, 9; a closed list or one with
    // nothing selected still calls the hand-off, with no vehicles.
    QList<qint64> selected;
    if (veiculos.isOpen()) {
        for (int row = 0; row < veiculos.rowCount(); ++row)
            if (veiculos.value(row, QStringLiteral("SELECIONADO")).toInt() == 1)
                selected.append(veiculos.value(row, QStringLiteral("CODIGO")).toInt());
    }
    return context.monitoringHandOff().enviaCarga(company, selected);
}
