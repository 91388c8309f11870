#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace db {

class Query;
class Session;

// Commands that answer nothing but their success, sent to the server together and answered together:
// one round trip for all of them instead of one each. They run in the order added, as one unit of
// work: under a savepoint inside an open transaction, else in a transaction of their own. At the first
// failure the rest are skipped, the unit is undone and that failure is raised as the statement's own
// DatabaseError; the session's open transaction stays usable.
class StatementBatch {
public:
    explicit StatementBatch(Session& session);
    ~StatementBatch();
    StatementBatch(const StatementBatch&) = delete;
    StatementBatch& operator=(const StatementBatch&) = delete;

    // The next command, bound like any query; it runs at execute().
    Query& add(const QString& sql);
    // What was added so far stays written even when a later command fails: the unit is undone, the
    // commands before this mark are run again on their own (they must be safe to repeat, as an UPDATE
    // setting a value is), and the failure is still raised.
    void keepWhatCameBefore() { m_kept = m_commands.size(); }
    void execute();
    // After a failed execute(): whether the commands before keepWhatCameBefore() were written.
    bool keptPartWritten() const { return m_keptWritten; }

private:
    Session& m_session;
    std::vector<std::unique_ptr<Query>> m_commands;
    size_t m_kept = 0;
    bool m_keptWritten = false;
};

} // namespace db
