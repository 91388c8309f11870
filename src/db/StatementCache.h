#pragma once

#include "db/Result.h"

#include <QByteArray>
#include <QHash>

struct pg_conn;

namespace db {

// Statements a connection runs again and again are parsed once. A statement seen before whose first run
// answered at most one row, or that orders its rows completely, is prepared under a name and from then on
// only executed: its answer cannot come in another order, whatever plan the server picks. Names belong to one connection; another
// connection starts anew.
class StatementCache {
public:
    static constexpr qsizetype Capacity = 500;

    // As PQexecParams with text results; types as libpq's Oid.
    ResultPtr run(pg_conn* connection, const QByteArray& sql, int count, const unsigned int* types,
                  const char* const* values, const int* lengths, const int* formats, bool ordered = false);
    // The same statement sent in pipeline mode, without waiting: a statement prepared before goes by its
    // name, one due to be prepared is prepared first. Returns how many results the server will answer
    // for it (its own last); that last one must be handed to answered().
    int send(pg_conn* connection, const QByteArray& sql, int count, const unsigned int* types,
             const char* const* values, const int* lengths, const int* formats);
    void answered(const QByteArray& sql, int count, const unsigned int* types, const pg_result* result, bool ordered = false);
    // The connection is gone or new: nothing is prepared on it. Only a connection of the module's own is
    // given prepared statements; the host's connection is left as the host keeps it.
    void forget(bool ownConnection)
    {
        m_entries.clear();
        m_connection = nullptr;
        m_enabled = ownConnection;
    }

private:
    static QByteArray keyOf(const QByteArray& sql, int count, const unsigned int* types);
    void follow(pg_conn* connection);
    // A statement seen for the first time, by its first answer.
    void remember(const QByteArray& key, const pg_result* firstAnswer, bool ordered);
    QByteArray nextName();

    struct Entry {
        bool prepare = false;
        QByteArray name; // empty until prepared
    };

    pg_conn* m_connection = nullptr;
    QHash<QByteArray, Entry> m_entries;
    int m_prepared = 0;
    bool m_enabled = true;
};

} // namespace db
