#pragma once

#include <QStringList>

namespace db {
class Session;
}

// The hand-over of the host's connection parameters through norva.norva_session.
class HostSession {
public:
    // Reads the "*BDE*" rows in n_value order as "NAME=value" lines and deletes them.
    static QStringList consumeConnectionParameters(db::Session& session);
    // LANGUAGE of a parameter list: 1 to 3, 1 when missing or not a number.
    static int languageOf(const QStringList& parameters);
};

// True when the two clocks are at most three hours apart.
bool clocksAgree(const class QDateTime& server, const class QDateTime& workstation);
