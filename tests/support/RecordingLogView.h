#pragma once

#include "planners/MonitoringLogView.h"
#include "support/RecordingMonitoringLog.h"

#include <QStringList>

namespace testsupport {

// How a run to the demo database's Ravex address, where no service answers in the tests, begins its line.
inline const QString RavexUnreachable = QStringLiteral(
    "vermelho: Erro ao executar Não foi possível comunicar com o serviço Ravex (http://127.0.0.1:18088): ");

// A monitoring log view that records, per request, its company and the lines its runs wrote, as
// "4: preto: Enviando ...", and what the runs answered.
class RecordingLogView : public MonitoringLogView {
public:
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
