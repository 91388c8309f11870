#pragma once

#include "db/StatementCache.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>

struct pg_conn;

namespace db {

class Dataset;

// A statement as parsed for the server: its "$n" text in UTF-8 and its parameters' names in $n order.
struct ParsedStatement {
    QByteArray sql;
    QStringList names;
};

// The module's one database connection. It either runs on a host's connection handle, which it
// borrows and never closes, or on a connection it opened itself from its parameter list and owns.
class Session {
public:
    explicit Session(QString name = QStringLiteral("Data_Base"));
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QString name() const { return m_name; }

    // Borrows the host's handle (closing an own connection first); detach() hands it back.
    void attach(pg_conn* hostConnection);
    pg_conn* detach();
    bool isAttached() const { return m_hostConnection != nullptr; }
    bool isActive() const { return live() != nullptr; }

    // Connects on its own with the parameter list and runs the after-connect step.
    void connect();
    // Closes every dataset, then logs off an own connection or detaches a host handle.
    void close();

    // Lines "NAME=value"; can only be replaced while the session is inactive.
    QStringList parameters() const { return m_parameters; }
    void setParameters(const QStringList& lines);
    QString parameter(const QString& name) const;

    void setAfterConnect(std::function<void(Session&)> step) { m_afterConnect = std::move(step); }
    // Connection string used under the parameter list when the session connects on its own.
    void setConninfo(const QString& conninfo) { m_conninfo = conninfo; }

    // The live connection; opens one on its own when neither attached nor connected.
    pg_conn* connection();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction();

    // Runs a statement without parameters or results (session settings, transaction control).
    void executeDirect(const QString& sql);

    void closeAllDatasets();
    void registerDataset(Dataset* dataset) { m_datasets.insert(dataset); }
    void unregisterDataset(Dataset* dataset) { m_datasets.erase(dataset); }

    QString userName();

    // Statements of this session's queries that are prepared once and executed again.
    StatementCache& statements() { return m_statements; }
    // The statement's ":NAME" binds rewritten to "$n", parsed once for every later run.
    ParsedStatement parsed(const QString& sql);

private:
    struct ConnectionFinish {
        void operator()(pg_conn* connection) const;
    };

    QString conninfoKeyword(const QString& parameterName) const;
    pg_conn* live() const { return m_hostConnection ? m_hostConnection : m_ownConnection.get(); }

    QString m_name;
    // At most one is set: only the connection this session opened itself is ever finished.
    std::unique_ptr<pg_conn, ConnectionFinish> m_ownConnection;
    pg_conn* m_hostConnection = nullptr;
    QStringList m_parameters;
    QString m_conninfo;
    std::function<void(Session&)> m_afterConnect;
    std::set<Dataset*> m_datasets;
    StatementCache m_statements;
    QHash<QString, ParsedStatement> m_parsed;
};

} // namespace db
