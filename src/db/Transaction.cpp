#include "db/Transaction.h"

#include "db/DatabaseError.h"
#include "db/Session.h"

#include <atomic>

namespace db {

// Every savepoint gets a name of its own, so nested ones never roll back to each other's.
QString newSavepointName()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("norva_savepoint_%1").arg(++counter);
}

Transaction::Transaction(Session& session) : m_session(session)
{
    if (!m_session.inTransaction()) {
        m_session.startTransaction();
        return;
    }
    const QString name = newSavepointName();
    m_session.executeDirect(QStringLiteral("SAVEPOINT ") + name);
    m_savepoint = name;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    // Done only once it worked: a savepoint that cannot be released is still rolled back to.
    if (ownsTransaction())
        m_session.commit();
    else
        m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    m_done = true;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (ownsTransaction()) {
        m_session.rollback();
        return;
    }
    m_session.executeDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
    m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
}

bool runRecoverable(Session& session, const std::function<void()>& work,
                    const std::function<void(const DatabaseError&)>& onFailure)
{
    Transaction transaction(session);
    try {
        work();
    } catch (const DatabaseError& error) {
        transaction.rollback();
        onFailure(error);
        return false;
    }
    transaction.commit();
    return true;
}

} // namespace db
