#pragma once

#include "db/Session.h"

namespace db {

// Starts a transaction unless one is already open; rolls back on destruction unless committed.
// A transaction that joined an open one leaves commit and rollback to its owner.
class Transaction {
public:
    explicit Transaction(Session& session) : m_session(session), m_owner(!session.inTransaction())
    {
        if (m_owner)
            m_session.startTransaction();
    }
    ~Transaction()
    {
        if (m_owner && !m_done) {
            try {
                m_session.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ownsTransaction() const { return m_owner; }
    void commit()
    {
        if (m_owner && !m_done)
            m_session.commit();
        m_done = true;
    }
    void rollback()
    {
        if (m_owner && !m_done)
            m_session.rollback();
        m_done = true;
    }

private:
    Session& m_session;
    bool m_owner;
    bool m_done = false;
};

} // namespace db
