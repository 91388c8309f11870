/*
 * Stands in for the monitoring hand-off in tests: each call becomes one line in a shared list, in
 * call order, and returns the answer the test has set.
 */
#pragma once

#include "planners/ravex/MonitoringHandOff.h"

#include <QStringList>

namespace testsupport {

// A monitoring hand-off that only records what it was handed, as "enviaPedidos 4: 90008".
class RecordingHandOff : public MonitoringHandOff {
public:
    bool enviaPedidos(qint64 company, const QList<double>& orders) override
    {
        QStringList keys;
        // Goes through an integer because a double would print with six significant digits:
        // 1234567 would become "1.23457e+06".
        for (const double order : orders)
            keys.append(QString::number(qint64(order)));
        calls.append(QStringLiteral("enviaPedidos %1: %2").arg(company).arg(keys.join(u',')));
        return answer;
    }
    bool enviaCarga(qint64 company, const QList<qint64>& vehicles) override
    {
        QStringList keys;
        for (const qint64 vehicle : vehicles)
            keys.append(QString::number(vehicle));
        calls.append(QStringLiteral("enviaCarga %1: %2").arg(company).arg(keys.join(u',')));
        return answer;
    }
    bool processaRetorno(qint64 company) override
    {
        calls.append(QStringLiteral("processaRetorno %1").arg(company));
        return answer;
    }

    QStringList calls;
    // What all three calls return; a test sets it to false to play a hand-off that fails.
    bool answer = true;
};

} // namespace testsupport
