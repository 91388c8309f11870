#pragma once

#include <QString>

namespace db {
class Session;
}

// A savepoint inside the session's open transaction. PostgreSQL refuses every later statement of a
// transaction once one fails, so a statement whose failure the import records and gets past runs
// inside one of these. Rolls back to the savepoint on destruction unless released.
class Savepoint {
public:
    Savepoint(db::Session& session, QString name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    db::Session& m_session;
    QString m_name;
    bool m_done = false;
};
