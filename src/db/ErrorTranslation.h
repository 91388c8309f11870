#pragma once

#include <QString>
#include <functional>

namespace db {
class Session;
}

// What the error window asks the host database: the user's wording of a raw message and, for errors
// of the online accounting, the recording and clearing of the inconsistencies they leave.
class ErrorTranslation {
public:
    explicit ErrorTranslation(db::Session& session) : m_session(session) {}

    // Errors of the online accounting carry this marker, in this exact case.
    static bool isAccountingError(const QString& message);

    // The host's wording of a raw message; empty when the host has none.
    QString userMessage(const QString& technicalMessage);

    void recordInconsistencies();
    void clearInconsistencies();

    // Records the inconsistencies, lets listInconsistencies show them and clears them in every case;
    // a failure of the listing travels on after the clearing.
    void handleAccountingError(const std::function<void()>& listInconsistencies);

private:
    db::Session& m_session;
};
