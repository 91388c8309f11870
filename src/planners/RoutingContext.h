#pragma once

#include "core/Layouts.h"
#include "db/Value.h"

#include <QString>

namespace db {
class Session;
}
namespace platform {
class Dialogs;
class Progress;
}
class CompanyParameters;
class MonitoringLogView;

// What an operation of the routing export works with: the session, the dialogs for its questions and
// messages, the progress sink and the parameters row of the company it works for.
class RoutingContext {
public:
    RoutingContext(db::Session& session, platform::Dialogs& dialogs, platform::Progress& progress,
                   const CompanyParameters& parameters)
        : m_session(session), m_dialogs(dialogs), m_progress(progress), m_parameters(parameters)
    {
    }

    db::Session& session() const { return m_session; }
    platform::Dialogs& dialogs() const { return m_dialogs; }
    platform::Progress& progress() const { return m_progress; }
    const CompanyParameters& parameters() const { return m_parameters; }

    // A column of the parameters row; null when the company has no parameters row.
    db::Value parametro(const QString& column) const;
    RoutingLayout layout() const;

    // Where the log of the Ravex layout's monitoring runs goes; raises norva::Error when the caller
    // supplied none.
    MonitoringLogView& monitoringLog() const;
    RoutingContext& withMonitoringLog(MonitoringLogView* view)
    {
        m_monitoringLog = view;
        return *this;
    }

private:
    db::Session& m_session;
    platform::Dialogs& m_dialogs;
    platform::Progress& m_progress;
    const CompanyParameters& m_parameters;
    MonitoringLogView* m_monitoringLog = nullptr;
};
