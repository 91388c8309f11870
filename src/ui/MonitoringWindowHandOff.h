#pragma once

#include "planners/ravex/MonitoringHandOff.h"

#include <functional>

namespace db {
class Session;
}
class QDialog;
class QWidget;
class TF_IntegracaoMonitoramentoViagens;

// The routing window's hand-off: one trip-monitoring window in batch mode per command, its panels
// hidden while the runs go, then shown modally so that the user reads its log before it is released.
class MonitoringWindowHandOff : public MonitoringHandOff {
public:
    using ShowModal = std::function<void(QDialog& window)>;

    MonitoringWindowHandOff(db::Session& session, QWidget* owner);

    bool enviaPedidos(qint64 company, const QList<double>& orders) override;
    bool enviaCarga(qint64 company, const QList<qint64>& vehicles) override;
    bool processaRetorno(qint64 company) override;

    // Replaces the modal showing of the log (exec), for tests.
    void setShowModal(ShowModal hook) { m_showModal = std::move(hook); }

private:
    using Runs = std::function<bool(TF_IntegracaoMonitoramentoViagens& window)>;
    bool inBatchWindow(qint64 company, const Runs& runs);

    db::Session& m_session;
    QWidget* m_owner;
    ShowModal m_showModal;
};
