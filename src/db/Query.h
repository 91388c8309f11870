#pragma once

#include "db/Dataset.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace db {

class DatabaseError;
class Session;

// A statement as the server takes it: "$n" placeholders and the bound values as texts (binary values
// as bytea). The pointers in `values` point into `texts`.
struct BoundStatement {
    QByteArray sql;
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<unsigned int> types;
    bool ordered = false; // the statement orders its rows completely

    int count() const { return int(values.size()); }
};

// A statement with ":NAME" binds on a session. open() caches its rows; execute() runs a command.
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(Session& session, const QString& sql = {}, QObject* parent = nullptr);
    ~Query() override;

    Session& session() const { return m_session; }
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }

    Query& bind(const QString& name, const Value& value);
    Value boundValue(const QString& name) const;

    void open();
    void reopen() { close(); open(); }
    // The statement orders its rows completely (ORDER BY a unique key): run again, it may be prepared
    // whatever number of rows it answers.
    void setOrdered() { m_ordered = true; }
    // Runs the statement as a command; returns the number of rows it touched.
    int execute();

    // First column of the first row, or null when there is none.
    Value scalar();

    // Opens queries of one session in one round trip, in order, each as open() would; the first failure
    // is raised once all are answered (the server skips what follows it), with the queries before the
    // failed one open and it and those after it closed.
    static void openTogether(const std::vector<Query*>& queries);

    BoundStatement boundStatement() const;
    // The failure the server (or libpq) reported for this statement, as the user reads it.
    DatabaseError failure(const pg_result* result) const;

private:
    ResultPtr run();

    Session& m_session;
    QString m_sql;
    std::map<QString, Value> m_binds; // upper-case names
    bool m_ordered = false;
};

} // namespace db
