#pragma once

#include "route_import/Savepoint.h"

#include <memory>

namespace db {
class Session;
}

// The transaction of one import run: started when the session has none open. A run that joins a
// transaction somebody else opened works under a savepoint, so that rolling the run back removes
// exactly what the run wrote and leaves the owner's work alone. Rolls back on destruction unless
// committed.
class RunTransaction {
public:
    explicit RunTransaction(db::Session& session);
    ~RunTransaction();
    RunTransaction(const RunTransaction&) = delete;
    RunTransaction& operator=(const RunTransaction&) = delete;

    bool ownsTransaction() const { return !m_savepoint; }
    bool isActive() const { return !m_done; }
    void commit();
    void rollback();

private:
    db::Session& m_session;
    std::unique_ptr<Savepoint> m_savepoint;
    bool m_done = false;
};
