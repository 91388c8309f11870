/*
 * Chooses at construction between an own transaction and a savepoint, and sends the commit or
 * rollback to whichever was chosen.
 */
#include "route_import/RunTransaction.h"

#include "db/Session.h"

RunTransaction::RunTransaction(db::Session& session) : m_session(session)
{
    if (m_session.inTransaction())
        m_savepoint = std::make_unique<Savepoint>(m_session, QStringLiteral("norva_retorno_roteirizador"));
    else
        m_session.startTransaction();
}

RunTransaction::~RunTransaction()
{
    if (m_done)
        return;
    // An exception leaving a destructor would end the program, so a failing rollback is swallowed.
    try {
        rollback();
    } catch (...) {
    }
}

void RunTransaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_savepoint)
        m_savepoint->release();
    else
        m_session.commit();
}

void RunTransaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_savepoint)
        m_savepoint->rollback();
    else
        m_session.rollback();
}
