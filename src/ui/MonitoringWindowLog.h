#pragma once

#include "planners/MonitoringLogView.h"

#include <functional>

namespace db {
class Session;
}
class QDialog;
class QWidget;

// The routing window's monitoring log: one trip-monitoring window in batch mode per command, its panels
// hidden while the runs write to its log, then shown modally so that the user reads the log before it
// is released. The window only shows the lines; it runs nothing itself.
class MonitoringWindowLog : public MonitoringLogView {
public:
    using ShowModal = std::function<void(QDialog& window)>;

    MonitoringWindowLog(db::Session& session, QWidget* owner);

    bool show(qint64 company, const Runs& runs) override;

    // Replaces the modal showing of the log (exec), for tests.
    void setShowModal(ShowModal hook) { m_showModal = std::move(hook); }

private:
    db::Session& m_session;
    QWidget* m_owner;
    ShowModal m_showModal;
};
