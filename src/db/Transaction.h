#pragma once

#include <QString>
#include <functional>

namespace db {

class DatabaseError;
class Session;

// A unit of work on the session. With no transaction open it begins one and owns it; inside one
// that is already open it works under a savepoint of its own, so rolling it back removes exactly
// what it wrote and leaves the owner's work alone. Rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Session& session);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ownsTransaction() const { return m_savepoint.isEmpty(); }
    // Commits an owned transaction; releases the savepoint of a nested one into its owner's work.
    void commit();
    void rollback();

private:
    Session& m_session;
    QString m_savepoint; // empty when this one began the transaction
    bool m_done = false;
};

// A savepoint name no other savepoint of this process has.
QString newSavepointName();

// Runs work so that a database failure in it undoes only the work and leaves the session's open
// transaction usable: onFailure hears the error and false is returned. Other errors propagate,
// the work undone all the same.
bool runRecoverable(Session& session, const std::function<void()>& work,
                    const std::function<void(const DatabaseError&)>& onFailure);

} // namespace db
