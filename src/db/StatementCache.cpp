/*
 * Chooses for each statement between sending its text with parameters and executing it under a
 * prepared name. The first run goes as text and its answer decides whether the entry may be
 * prepared; a later run prepares it, and those after that only execute. run() waits for each
 * answer and learns from it at once, while send() only queues, so its caller must pass the last
 * result to answered() with the same text and types.
 */
#include "db/StatementCache.h"

#include <libpq-fe.h>

namespace db {

namespace {

ResultPtr execParams(pg_conn* connection, const QByteArray& sql, int count, const unsigned int* types,
                     const char* const* values, const int* lengths, const int* formats)
{
    return ResultPtr(PQexecParams(connection, sql.constData(), count, types, values, lengths, formats, 0));
}

} // namespace

// The zero byte parts the text from the raw type numbers, so one text run with types {23} and then
// {25} makes two entries.
QByteArray StatementCache::keyOf(const QByteArray& sql, int count, const unsigned int* types)
{
    // The server infers the parameters' types from the text and the given types: both make the key.
    QByteArray key = sql;
    key.append('\0').append(reinterpret_cast<const char*>(types), qsizetype(count) * qsizetype(sizeof(unsigned int)));
    return key;
}

// A failed first run is not stored, so the next one counts as first again. Two unordered rows
// store an entry with prepare off, which later answers do not change. Once 500 entries are held,
// new statements keep going as text.
void StatementCache::remember(const QByteArray& key, const pg_result* firstAnswer, bool ordered)
{
    if (succeeded(firstAnswer) && m_entries.size() < Capacity)
        m_entries.insert(key, Entry{ordered || PQntuples(firstAnswer) <= 1, {}});
}

// The counter is not reset when entries are cleared: after an aborted pipeline answered() may drop
// a name the server still holds, and preparing under that name again would fail.
QByteArray StatementCache::nextName()
{
    return "norva_comando_" + QByteArray::number(++m_prepared);
}

// Only the address is compared, so a new connection that may reuse an old address has to be
// announced through forget().
void StatementCache::follow(pg_conn* connection)
{
    if (connection != m_connection) {
        m_entries.clear();
        m_connection = connection;
    }
}

int StatementCache::send(pg_conn* connection, const QByteArray& sql, int count, const unsigned int* types,
                         const char* const* values, const int* lengths, const int* formats)
{
    const auto sendParams = [&] {
        return PQsendQueryParams(connection, sql.constData(), count, types, values, lengths, formats, 0) ? 1 : 0;
    };
    if (!m_enabled)
        return sendParams();
    follow(connection);
    const auto found = m_entries.find(keyOf(sql, count, types));
    if (found == m_entries.end() || !found->prepare)
        return sendParams();
    int results = 0;
    if (found->name.isEmpty()) {
        const QByteArray name = nextName();
        if (!PQsendPrepare(connection, name.constData(), sql.constData(), count, types))
            return 0;
        // Recorded before the server has answered, so that the same statement sent again in this
        // pipeline executes under the name and is not prepared twice. answered() takes the name
        // back when in doubt.
        found->name = name;
        ++results;
    }
    if (!PQsendQueryPrepared(connection, found->name.constData(), count, values, lengths, formats, 0))
        return 0;
    return results + 1;
}

void StatementCache::answered(const QByteArray& sql, int count, const unsigned int* types, const pg_result* result, bool ordered)
{
    if (!m_enabled)
        return;
    const QByteArray key = keyOf(sql, count, types);
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        remember(key, result, ordered);
        return;
    }
    // A name whose prepare may not have run (skipped after an earlier failure, or failed itself) or that
    // somebody else deallocated is prepared anew next time.
    const bool nameInDoubt = PQresultStatus(result) == PGRES_PIPELINE_ABORTED || sqlStateOf(result) == QLatin1String("26000");
    if (nameInDoubt && !found->name.isEmpty()) {
        found->name.clear();
        // State 26000 ends preparing for this entry; after an aborted pipeline only the name goes,
        // and the next send prepares under a new one.
        if (sqlStateOf(result) == QLatin1String("26000"))
            found->prepare = false;
    }
}

ResultPtr StatementCache::run(pg_conn* connection, const QByteArray& sql, int count, const unsigned int* types,
                              const char* const* values, const int* lengths, const int* formats, bool ordered)
{
    if (!m_enabled)
        return execParams(connection, sql, count, types, values, lengths, formats);
    follow(connection);
    const QByteArray key = keyOf(sql, count, types);
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        ResultPtr result = execParams(connection, sql, count, types, values, lengths, formats);
        remember(key, result.get(), ordered);
        return result;
    }
    if (!found->prepare)
        return execParams(connection, sql, count, types, values, lengths, formats);
    if (found->name.isEmpty()) {
        const QByteArray name = nextName();
        ResultPtr prepared(PQprepare(connection, name.constData(), sql.constData(), count, types));
        // The parse error is the one the statement itself would have met.
        if (!succeeded(prepared.get())) {
            found->prepare = false;
            return prepared;
        }
        found->name = name;
    }
    ResultPtr result(PQexecPrepared(connection, found->name.constData(), count, values, lengths, formats, 0));
    // Somebody else's DEALLOCATE: run it as before, unless a transaction went down with the failure.
    if (!succeeded(result.get()) && sqlStateOf(result.get()) == QLatin1String("26000")) {
        found->prepare = false;
        found->name.clear();
        // An unknown name means nothing was executed, so running the text cannot repeat an effect.
        // Inside a transaction block the error has already aborted it and the server would refuse
        // the retry, so the failed result is returned.
        if (PQtransactionStatus(connection) == PQTRANS_IDLE)
            return execParams(connection, sql, count, types, values, lengths, formats);
    }
    return result;
}

} // namespace db
