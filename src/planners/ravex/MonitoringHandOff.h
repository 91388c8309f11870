#pragma once

#include <QList>
#include <QString>

class RoutingContext;
namespace db {
class Dataset;
}

// The Ravex 2.0 layout hands its work to the trip-monitoring window rather than writing files. That
// window sits above the routing export, so whoever runs the routing operations (the routing window,
// the command line) supplies the hand-off through the operation's context.
class MonitoringHandOff {
public:
    virtual ~MonitoringHandOff() = default;

    // Each runs in one monitoring console for the company, "Envia Pedidos" once per order or "Envia
    // Carga" once per vehicle in the order given; true when every run ended without refusal or failure.
    virtual bool enviaPedidos(qint64 company, const QList<double>& orders) = 0;
    virtual bool enviaCarga(qint64 company, const QList<qint64>& vehicles) = 0;
    // "Processa Retorno": the Ravex route return.
    virtual bool processaRetorno(qint64 company) = 0;
};

// Shown when an operation of the Ravex layout runs where no monitoring window can be reached.
extern const QString MensagemMonitoramentoIndisponivel;

// "Enviar" of the Ravex layout: the current order of the pending list goes to the monitoring window.
bool EnviarPedidosRavex(RoutingContext& context, qint64 company, const db::Dataset& pedidos);
// The vehicles of the list whose SELECIONADO is 1, in list order, each through "Envia Carga".
bool EnviarCargaRavex(RoutingContext& context, qint64 company, const db::Dataset& veiculos);
