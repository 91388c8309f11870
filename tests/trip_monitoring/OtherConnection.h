#pragma once

#include <QString>

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace testsupport {

// A second session on the test's database, as another workstation would hold one: it takes locks and
// looks at the module's session from outside.
class OtherConnection {
public:
    explicit OtherConnection(const QString& conninfo) : m_connection(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(m_connection) != CONNECTION_OK)
            throw std::runtime_error(std::string("second connection failed: ") + PQerrorMessage(m_connection));
    }
    ~OtherConnection() { PQfinish(m_connection); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // The first column of the first row as text; empty when there is none.
    QString exec(const QString& sql)
    {
        PGresult* result = PQexec(m_connection, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const std::string error = PQresultErrorMessage(result);
        const QString value = status == PGRES_TUPLES_OK && PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error("second connection: " + error + "\n" + sql.toStdString());
        return value;
    }
    int backendPid() const { return PQbackendPID(m_connection); }

private:
    PGconn* m_connection;
};

} // namespace testsupport
