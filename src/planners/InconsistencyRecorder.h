#pragma once

#include <QString>

namespace db {
class Session;
}
class InconsistencyList;

// Records the problems of an import run. The file imports keep them in the window's list only (a
// run that records one is rolled back anyway); the service import stores them in the register
// table. Either way the record's ID joins key list 1.
class InconsistencyRecorder {
public:
    enum class Target { List, Table };

    static constexpr int KeyInconsistencies = 1;

    InconsistencyRecorder(db::Session& session, InconsistencyList& list, Target target, double codigoEmpresa);

    // A problem of an order's checks: the order's older stored records are removed first.
    void orderCheckFailed(double romaneio, double pedido, const QString& placa, const QString& message);
    // A problem of the whole route (vehicle, toll posting): order number 0.
    void routeProblem(double romaneio, const QString& placa, const QString& message);

    void limpaInconsistenciaPedido(double romaneio, double pedido);

    InconsistencyList& list() { return m_list; }

private:
    void record(double romaneio, double pedido, const QString& placa, const QString& message);

    db::Session& m_session;
    InconsistencyList& m_list;
    Target m_target;
    double m_codigoEmpresa;
};
