#pragma once

#include "monitoring/MonitoringLog.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The monitoring log's lines as "colour: text", in order.
class RecordingMonitoringLog : public monitoring::MonitoringLog {
public:
    void line(const QString& text, monitoring::LogColour colour) override
    {
        lines.append(monitoring::colourName(colour) + QStringLiteral(": ") + text);
    }
    QString all() const { return lines.join(QLatin1Char('\n')); }

    QStringList lines;
};

} // namespace testsupport
