/*
 * Issues the savepoint statements on the session; m_done is set before each closing statement, so
 * one that throws is not tried again by the destructor.
 */
#include "route_import/Savepoint.h"

#include "db/Session.h"

Savepoint::Savepoint(db::Session& session, QString name) : m_session(session), m_name(std::move(name))
{
    m_session.executeDirect(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void Savepoint::release()
{
    m_done = true;
    m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
}

void Savepoint::rollback()
{
    m_done = true;
    m_session.executeDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    // ROLLBACK TO leaves the savepoint defined, so it is released too.
    m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
}
