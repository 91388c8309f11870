/*
 * Manages one database connection, either opened here from m_conninfo and the parameter lines or
 * lent by the host through attach, together with its transactions. Statements get it from
 * connection(), which connects on first use and throws when the link is lost. Open datasets are
 * closed before the connection is let go in close(), and attach, connect and close tell the
 * statement cache to forget what belonged to the previous connection.
 */
#include "db/Session.h"

#include "db/DatabaseError.h"
#include "db/Dataset.h"
#include "db/NamedParameters.h"
#include "db/Result.h"

#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace db {

namespace {

// Names of the hand-over parameter lines mapped onto libpq keywords; passwords never travel this way.
const std::pair<const char*, const char*> kKeywords[] = {
    {"USER NAME", "user"},
    {"SERVER NAME", "host"},
    {"HOST", "host"},
    {"PORT", "port"},
    {"DATABASE NAME", "dbname"},
    {"DATABASE", "dbname"},
    {"SSLMODE", "sslmode"},
    {"APPLICATION NAME", "application_name"},
};

} // namespace

void Session::ConnectionFinish::operator()(pg_conn* connection) const { PQfinish(connection); }

Session::Session(QString name) : m_name(std::move(name)) {}

Session::~Session()
{
    // An exception leaving a destructor would end the program, so failures while closing are
    // dropped.
    try {
        close();
    } catch (...) {
    }
}

void Session::attach(pg_conn* hostConnection)
{
    if (!hostConnection)
        throw DatabaseError(QStringLiteral("Conexão do sistema principal não informada."));
    if (PQstatus(hostConnection) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("A conexão do sistema principal não está ativa: %1")
                                .arg(QString::fromUtf8(PQerrorMessage(hostConnection)).trimmed()));
    // Reached only after the new connection passed its checks, so a refused attach leaves the
    // session as it was. A connection of our own is finished here, while an earlier host
    // connection is merely replaced.
    if (m_ownConnection)
        close();
    m_hostConnection = hostConnection;
    m_statements.forget(false);
}

// Gives the host its connection back without finishing it, or null when none was attached; the
// datasets are not closed here.
pg_conn* Session::detach() { return std::exchange(m_hostConnection, nullptr); }

void Session::close()
{
    // The datasets go first, while the connection still exists. The host's pointer is only
    // dropped, whereas our own connection is finished.
    closeAllDatasets();
    m_hostConnection = nullptr;
    m_ownConnection.reset();
    // A later connection may reuse the address; its statements are not prepared yet.
    m_statements.forget(true);
}

void Session::setParameters(const QStringList& lines)
{
    if (isActive())
        throw DatabaseError(QStringLiteral("Não é possível alterar os parâmetros de uma conexão ativa."));
    m_parameters = lines;
}

QString Session::parameter(const QString& name) const
{
    // The first matching line wins and its value is returned untrimmed: "A=b=c" yields "b=c" for
    // "a".
    for (const QString& line : m_parameters) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

QString Session::conninfoKeyword(const QString& parameterName) const
{
    for (const auto& [name, keyword] : kKeywords)
        if (parameterName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(keyword);
    return {};
}

void Session::connect()
{
    if (isActive())
        return;
    std::vector<QByteArray> keywords;
    std::vector<QByteArray> values;
    if (!m_conninfo.isEmpty()) {
        // libpq expands a connection string given as the first dbname when the last argument of
        // PQconnectdbParams is 1. It comes first so that the parameter lines after it override its
        // settings.
        keywords.push_back("dbname");
        values.push_back(m_conninfo.toUtf8());
    }
    for (const QString& line : m_parameters) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString keyword = conninfoKeyword(line.left(equals).trimmed());
        // Lines without a libpq keyword, such as LANGUAGE, are passed over, and an empty value
        // leaves the setting to libpq's defaults.
        if (keyword.isEmpty() || line.mid(equals + 1).isEmpty())
            continue;
        keywords.push_back(keyword.toUtf8());
        values.push_back(line.mid(equals + 1).toUtf8());
    }
    std::vector<const char*> keywordPtrs;
    std::vector<const char*> valuePtrs;
    for (size_t i = 0; i < keywords.size(); ++i) {
        keywordPtrs.push_back(keywords[i].constData());
        valuePtrs.push_back(values[i].constData());
    }
    // libpq finds the end of the list by a null keyword.
    keywordPtrs.push_back(nullptr);
    valuePtrs.push_back(nullptr);
    // Everything not in the list (password included) comes from libpq's usual sources.
    std::unique_ptr<pg_conn, ConnectionFinish> connection(
        PQconnectdbParams(keywordPtrs.data(), valuePtrs.data(), m_conninfo.isEmpty() ? 0 : 1));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados: %1")
                                .arg(QString::fromUtf8(PQerrorMessage(connection.get())).trimmed()),
                            QStringLiteral("08001"));
    PQsetClientEncoding(connection.get(), "UTF8");
    // Stored only once connected; until then the local owner finishes a failed connection.
    m_ownConnection = std::move(connection);
    m_statements.forget(true);
    if (m_afterConnect) {
        try {
            // The callback can already run statements on this session. If it throws, the
            // connection is dropped, so no half-prepared session stays in use.
            m_afterConnect(*this);
        } catch (...) {
            m_ownConnection.reset();
            throw;
        }
    }
}

pg_conn* Session::connection()
{
    if (!isActive())
        connect();
    pg_conn* connection = live();
    if (PQstatus(connection) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados foi perdida: %1")
                                .arg(QString::fromUtf8(PQerrorMessage(connection)).trimmed()),
                            QStringLiteral("08006"));
    return connection;
}

void Session::executeDirect(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    // PQexec accepts several statements separated by semicolons, which clearInconsistencies in
    // ErrorTranslation relies on; the result checked is that of the last one run, or of the one
    // that failed.
    const ResultPtr result(PQexec(connection(), text.constData()));
    if (!succeeded(result.get()))
        throw DatabaseError(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed(), sqlStateOf(result.get()), sql);
}

void Session::startTransaction()
{
    // PostgreSQL itself answers a nested BEGIN with a mere warning, so the refusal has to come
    // from here.
    if (inTransaction())
        throw DatabaseError(QStringLiteral("Já existe uma transação ativa."));
    executeDirect(QStringLiteral("BEGIN"));
}

void Session::commit()
{
    // The server answers COMMIT of a failed transaction by rolling it back without an error.
    if (isActive() && PQtransactionStatus(live()) == PQTRANS_INERROR) {
        // Rolling back first leaves the session usable once the caller has handled the error.
        rollback();
        throw DatabaseError(QStringLiteral("A transação foi desfeita por um erro anterior e não pode ser confirmada."),
                            QStringLiteral("25P02"), QStringLiteral("COMMIT"));
    }
    executeDirect(QStringLiteral("COMMIT"));
}

void Session::rollback()
{
    // Without an open transaction nothing is sent, so calling this twice is harmless.
    if (isActive() && PQtransactionStatus(live()) != PQTRANS_IDLE)
        executeDirect(QStringLiteral("ROLLBACK"));
}

bool Session::inTransaction()
{
    if (!isActive())
        return false;
    const auto status = PQtransactionStatus(live());
    // A failed transaction still counts, so startTransaction refuses until it has been rolled
    // back.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void Session::closeAllDatasets()
{
    // The loop runs over a copy, so changes to m_datasets while a dataset closes cannot disturb
    // it.
    const std::set<Dataset*> open = m_datasets;
    for (Dataset* dataset : open)
        dataset->close();
}

ParsedStatement Session::parsed(const QString& sql)
{
    // Statement texts are few and fixed; one built anew each time cannot make the cache grow for ever.
    constexpr qsizetype kCapacity = 2000;
    if (const auto found = m_parsed.constFind(sql); found != m_parsed.cend())
        return *found;
    const NamedParameters statement = NamedParameters::parse(sql);
    ParsedStatement parsedStatement{statement.sql.toUtf8(), statement.names};
    // At 2000 texts the whole cache is emptied and fills again on demand. Callers receive copies,
    // so clearing does not affect statements already handed out.
    if (m_parsed.size() >= kCapacity)
        m_parsed.clear();
    m_parsed.insert(sql, parsedStatement);
    return parsedStatement;
}

QString Session::userName()
{
    // Asks the connection itself, so this connects first when needed and can throw as connection()
    // does.
    return QString::fromUtf8(PQuser(connection()));
}

} // namespace db
