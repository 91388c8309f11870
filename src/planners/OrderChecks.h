#pragma once

#include "core/Error.h"

#include <QList>
#include <QString>

namespace db {
class Session;
}
class InconsistencyRecorder;

// Another session holds orders this one must lock, longer than the installation lets a lock wait.
class PedidosEmUso : public norva::Error {
public:
    PedidosEmUso();
};

// Inside the session's transaction: locks the orders until it ends, in key order so that two sessions
// never wait for each other crosswise. For the rest of the transaction a lock waits at most the time of the
// server setting norva.espera_bloqueio (10 s when it is not set); a wait for these orders that runs
// out raises PedidosEmUso.
void travarPedidos(db::Session& session, const QList<qint64>& pedidos);

// The checks every routed order goes through before it is attached, and the vehicle lookup by plate.
class OrderChecks {
public:
    // PathFind and Roadnet compare plates with hyphens read as blanks; Visilog drops both.
    enum class PlateRule { HyphenAsBlank, NoSeparators };

    // What one query tells about an order: enough to answer the three checks in their order.
    struct OrderFacts {
        bool daEmpresa = false;      // exists and belongs to the company
        double romaneioExistente = 0; // number of the existing manifest it belongs to, 0 when none
        bool cancelado = false;      // SITUACAO 'C' or 'R'
        double proximoIdRoteirizado = 0; // key its routed-order row gets when it passes
    };

    OrderChecks(db::Session& session, InconsistencyRecorder& recorder, PlateRule rule);

    // Runs company, existing manifest and cancelled in this order; the first failing one records
    // its message and ends the chain. Returns true when the order failed.
    bool verificaPedido(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    // Key of the routed-order row drawn by the last verificaPedido.
    double proximoIdRoteirizado() const { return m_facts.proximoIdRoteirizado; }

    bool pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    bool pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    bool pedidoCancelado(double romaneio, double pedido, double codigo_empresa, const QString& placa);

    // Code of the first active vehicle with the plate; 0 after recording "Veículo não cadastrado.".
    double codigoVeiculo(double romaneio, double codigo_empresa, const QString& placa);

    OrderFacts consultaPedido(double pedido, double codigo_empresa);
    // Locks the orders a run names until its transaction ends: a run importing the same orders at the
    // same time waits, and its checks, each a statement of their own, then see what this run attached.
    void travaPedidos(const QList<qint64>& pedidos);

private:
    db::Session& m_session;
    InconsistencyRecorder& m_recorder;
    PlateRule m_rule;
    OrderFacts m_facts;
};
