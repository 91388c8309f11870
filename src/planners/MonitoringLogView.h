#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace monitoring {
class MonitoringLog;
}

// Where the log of a monitoring run started by the routing export goes while it runs: the routing
// window shows it in a monitoring window, the command line prints it. The operation runs the calls
// itself; the view only gives the log they write to.
class MonitoringLogView {
public:
    // The runs of one request, writing every step to `log`; true when every run completed.
    using Runs = std::function<bool(monitoring::MonitoringLog& log)>;

    virtual ~MonitoringLogView() = default;
    // Runs `runs` for the company with the view's log and hands back what they answered.
    virtual bool show(qint64 company, const Runs& runs) = 0;
};

// Shown when an operation of the Ravex layout runs where no monitoring log can be shown.
extern const QString MensagemMonitoramentoIndisponivel;
