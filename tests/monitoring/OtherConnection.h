#pragma once

#include <QString>

#include <libpq-fe.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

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

    // Commits this session's open transaction as soon as the session `pid` waits for a lock (one of
    // this session's), or once `finished` says it is done without having waited. Run in a thread of its
    // own while the module works in the test's.
    void commitWhenWaitedFor(int pid, const std::atomic<bool>& finished)
    {
        const QString waiting = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'").arg(pid);
        while (!finished && exec(waiting) == QLatin1String("0"))
            std::this_thread::yield();
        m_waitedFor = !finished;
        exec(QStringLiteral("COMMIT"));
    }
    // Whether the last commitWhenWaitedFor found the other session waiting.
    bool waitedFor() const { return m_waitedFor; }

private:
    PGconn* m_connection;
    bool m_waitedFor = false;
};

} // namespace testsupport
