/*
 * Gives each database test its own PostgreSQL database. Set-up clones a template, connects a new
 * data module to the clone and registers that module globally; tear-down undoes this in reverse.
 * Creating and dropping go through short-lived libpq connections to the postgres database, apart
 * from the session under test. The instance's environment is loaded before such a connection
 * opens, because libpq takes host, port and user from it.
 */
#include "support/TestDatabase.h"

#include "db/Query.h"
#include "db/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

// Together with the process ID this keeps names apart between test programs running in parallel
// and within one: norva_t_4711_0, then norva_t_4711_1.
std::atomic<int> g_counter{0};

// A libpq connection closed at the end of its scope. Its conninfo names only the database; a
// failed connection throws with libpq's message.
struct Connection {
    explicit Connection(const QString& database)
    {
        const QByteArray conninfo = QStringLiteral("dbname=%1").arg(database).toUtf8();
        handle = PQconnectdb(conninfo.constData());
        if (PQstatus(handle) != CONNECTION_OK)
            throw std::runtime_error(std::string("test database connection failed: ") + PQerrorMessage(handle));
    }
    ~Connection() { PQfinish(handle); }
    PGconn* handle;
};

} // namespace

void loadInstanceEnvironment()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the file is opened, so a missing file is not looked for again on later calls.
    loaded = true;
    QString path = QString::fromLocal8Bit(qgetenv("NORVA_TEST_ENV_FILE"));
    if (path.isEmpty())
        path = QStringLiteral(NORVA_TEST_ENV_FILE);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // the environment already points at an instance
    static const QRegularExpression line(QStringLiteral("^export\\s+(\\w+)=(.*)$"));
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(raw).trimmed());
        if (match.hasMatch()) {
            QString value = match.captured(2);
            // Takes off the single quotes a shell would remove: 'a b' becomes a b.
            if (value.startsWith(u'\'') && value.endsWith(u'\''))
                value = value.mid(1, value.size() - 2);
            qputenv(match.captured(1).toLatin1().constData(), value.toUtf8());
        }
    }
    // Keeps a connection that names no database from ending up in one named by the environment.
    qunsetenv("PGDATABASE");
}

void runSql(const QString& database, const QString& sql)
{
    loadInstanceEnvironment();
    Connection connection(database);
    PGresult* result = PQexec(connection.handle, sql.toUtf8().constData());
    const auto status = PQresultStatus(result);
    // Copied before PQclear, which frees the result and the message with it.
    const std::string error = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("fixture SQL failed: " + error + "\n" + sql.toStdString());
}

ScratchDatabase::ScratchDatabase(Template from)
{
    m_name = QStringLiteral("norva_t_%1_%2").arg(::getpid()).arg(g_counter++);
    const QString templateName = from == Template::Demo ? QStringLiteral("norva_tpl_demo") : QStringLiteral("norva_tpl_empty");
    // PostgreSQL refuses to copy a template while other sessions are connected to it, so nothing
    // may keep a connection to the templates open.
    runSql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName));
}

ScratchDatabase::~ScratchDatabase()
{
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // ignored.
    try {
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        runSql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

void DatabaseTest::SetUp()
{
    m_database = std::make_unique<ScratchDatabase>(databaseTemplate());
    m_dataModule = std::make_unique<TDataModule_Library>();
    m_dataModule->Database1.setConninfo(m_database->conninfo());
    setDataModule_Library(m_dataModule.get());
}

void DatabaseTest::TearDown()
{
    // The global pointer is cleared before its module is destroyed, and the module goes before the
    // database its session is connected to.
    setDataModule_Library(nullptr);
    m_dataModule.reset();
    m_database.reset();
}

db::Session& DatabaseTest::session() { return m_dataModule->Database1; }

void DatabaseTest::exec(const QString& sql)
{
    session().executeDirect(sql);
}

QString DatabaseTest::scalarText(const QString& sql)
{
    db::Query query(session(), sql);
    return query.scalar().toString();
}

double DatabaseTest::scalarNumber(const QString& sql)
{
    db::Query query(session(), sql);
    return query.scalar().toDouble();
}

} // namespace testsupport
