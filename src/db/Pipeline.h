#pragma once

#include "db/Query.h"
#include "db/Result.h"

#include <QByteArray>

#include <vector>

struct pg_conn;

namespace db {

class Session;

// Several statements in one round trip: sent in libpq's pipeline mode without waiting, then answered
// together up to one sync point. After a failure the server skips the rest (their answers say so).
// The connection leaves pipeline mode when the pipeline goes, whatever happened.
class Pipeline {
public:
    explicit Pipeline(Session& session);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Sends a query's statement (prepared or not, as the session's statement cache decides) or a command
    // without parameters; false when it could not be sent, and nothing more should be.
    bool send(const Query& query);
    bool send(const QByteArray& command);

    // The sync point and every answer, one per statement sent and in that order (the statement's own
    // result; a prepare on the way is the statement's own failure when it fails). False, with no
    // answers, when the connection failed.
    bool answer(std::vector<ResultPtr>& answers);

    // The failure of the connection itself, as the user reads it.
    QString connectionError() const;
    // A failure the server reported at the sync point itself (the commit of what ran without an explicit
    // transaction); none when there was none.
    const pg_result* syncFailure() const { return m_syncFailure.get(); }

private:
    struct Sent {
        const Query* query = nullptr;
        BoundStatement bound;
        int results = 1;
    };

    Session& m_session;
    pg_conn* m_connection;
    bool m_entered = false;
    bool m_answered = false;
    std::vector<Sent> m_sent;
    ResultPtr m_syncFailure;
};

} // namespace db
