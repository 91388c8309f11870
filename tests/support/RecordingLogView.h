#pragma once

#include "db/Query.h"
#include "db/Session.h"
#include "planners/MonitoringLogView.h"
#include "support/RecordingMonitoringLog.h"

#include <QStringList>

namespace testsupport {

// How a run to a Ravex address where no service can answer (port 1 of the loopback) begins its line.
inline const QString RavexUnreachable = QStringLiteral(
    "vermelho: Erro ao executar Não foi possível comunicar com o serviço Ravex (http://127.0.0.1:1): ");

// A monitoring log view that records, per request, its company and the lines its runs wrote, as
// "4: preto: Enviando ...", and what the runs answered.
class RecordingLogView : public MonitoringLogView {
public:
    // Points the demo's Ravex console at the loopback's port 1, so that no substitute a developer left
    // running on the demo's port answers the runs.
    explicit RecordingLogView(db::Session& session)
    {
        db::Query(session, QStringLiteral("UPDATE norva_mat.integracao_recurso\n"
                                          "   SET stored_procedure = REPLACE(stored_procedure, '127.0.0.1:18088', '127.0.0.1:1')"))
            .execute();
    }

    bool show(qint64 company, const Runs& runs) override
    {
        RecordingMonitoringLog log;
        const bool completed = runs(log);
        companies.append(company);
        lines.append(log.lines);
        answers.append(completed);
        return completed;
    }

    QList<qint64> companies;
    QList<QStringList> lines;
    QList<bool> answers;
};

} // namespace testsupport
