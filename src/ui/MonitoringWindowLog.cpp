/*
 * Lends a monitoring window's log to a caller-supplied function. show passes it a BatchWindowLog,
 * which forwards lines to the window, then displays the window modally and returns the function's
 * result.
 */
#include "ui/MonitoringWindowLog.h"

#include "monitoring/MonitoringLog.h"
#include "ui/U_IntegracaoMonitoramentoViagens.h"

namespace {

// Each line in the window's own log style, as the line is written.
class BatchWindowLog : public monitoring::MonitoringLog {
public:
    explicit BatchWindowLog(TF_IntegracaoMonitoramentoViagens& window) : m_window(window) {}
    void line(const QString& text, monitoring::LogColour colour) override { m_window.exibirLog(text, colour); }

private:
    TF_IntegracaoMonitoramentoViagens& m_window;
};

} // namespace

MonitoringWindowLog::MonitoringWindowLog(db::Session& session, QWidget* owner) : m_session(session), m_owner(owner) {}

bool MonitoringWindowLog::show(qint64 company, const Runs& runs)
{
    TF_IntegracaoMonitoramentoViagens window(m_session, m_owner);
    window.vCodigoEmpresa = company;
    window.hidePanels();
    window.show();
    // Refers to the local window, so runs must not keep the log after show returns.
    BatchWindowLog log(window);
    const bool completed = runs(log);
    // Hidden first so that exec can make the window modal.
    window.hide();
    if (m_showModal)
        m_showModal(window);
    else
        window.exec();
    return completed;
}
