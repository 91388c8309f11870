#include "db/StatementBatch.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/Transaction.h"

#include <libpq-fe.h>

#include <optional>

namespace db {

namespace {

DatabaseError connectionFailure(pg_conn* connection, const QString& statement)
{
    QString message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Falha ao executar o comando no banco de dados.");
    return DatabaseError(message, QString(), statement);
}

// One command of the pipeline: the query it runs (none for the unit's own opening and closing, which
// are named by their text) and how many results the server answers for it.
struct Sent {
    const Query* query = nullptr;
    QByteArray control;
    BoundStatement bound;
    int results = 1;
};

DatabaseError failureOf(const Sent& entry, const pg_result* result)
{
    if (entry.query)
        return entry.query->failure(result);
    return DatabaseError(QString::fromUtf8(PQresultErrorMessage(result)).trimmed(), sqlStateOf(result), QString::fromUtf8(entry.control));
}

} // namespace

StatementBatch::StatementBatch(Session& session) : m_session(session) {}

StatementBatch::~StatementBatch() = default;

Query& StatementBatch::add(const QString& sql)
{
    m_commands.push_back(std::make_unique<Query>(m_session, sql));
    return *m_commands.back();
}

void StatementBatch::execute()
{
    if (m_commands.empty())
        return;
    pg_conn* connection = m_session.connection();
    const bool nested = m_session.inTransaction();
    const QString savepoint = nested ? newSavepointName() : QString();
    const QByteArray opening = nested ? (QStringLiteral("SAVEPOINT ") + savepoint).toUtf8() : QByteArrayLiteral("BEGIN");
    const QByteArray closing = nested ? (QStringLiteral("RELEASE SAVEPOINT ") + savepoint).toUtf8() : QByteArrayLiteral("COMMIT");

    if (!PQenterPipelineMode(connection))
        throw connectionFailure(connection, QString::fromUtf8(opening));
    std::vector<Sent> sent;
    sent.reserve(m_commands.size() + 2);
    const auto sendControl = [&](const QByteArray& text) {
        if (!PQsendQueryParams(connection, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            return false;
        sent.push_back({nullptr, text, {}, 1});
        return true;
    };
    bool sending = sendControl(opening);
    for (const auto& command : m_commands) {
        if (!sending)
            break;
        Sent entry{command.get(), {}, command->boundStatement(), 0};
        entry.results = m_session.statements().send(connection, entry.bound.sql, entry.bound.count(), entry.bound.types.data(),
                                                     entry.bound.values.data(), entry.bound.lengths.data(),
                                                     entry.bound.formats.data());
        sending = entry.results > 0;
        if (sending)
            sent.push_back(std::move(entry));
    }
    sending = sending && sendControl(closing);
    // What was sent is answered up to the sync point, whatever went wrong; only then may the
    // connection leave pipeline mode.
    const bool synced = PQpipelineSync(connection) == 1;

    std::optional<DatabaseError> failure;
    if (synced) {
        for (const Sent& entry : sent) {
            for (int answer = 0; answer < entry.results; ++answer) {
                const ResultPtr result(PQgetResult(connection));
                while (PGresult* end = PQgetResult(connection)) // the end of this command's answers
                    PQclear(end);
                if (!result)
                    continue;
                // A statement prepared on the way answers the prepare first: its failure is the statement's.
                const bool own = answer + 1 == entry.results;
                if (own && entry.query)
                    m_session.statements().answered(entry.bound.sql, entry.bound.count(), entry.bound.types.data(), result.get());
                if (!failure && !succeeded(result.get()) && PQresultStatus(result.get()) != PGRES_PIPELINE_ABORTED)
                    failure = failureOf(entry, result.get());
            }
        }
        // The sync point's own answer.
        while (PGresult* rest = PQgetResult(connection)) {
            const bool sync = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
            PQclear(rest);
            if (sync)
                break;
        }
    }
    PQexitPipelineMode(connection);
    if (!failure && (!sending || !synced))
        failure = connectionFailure(connection, QString::fromUtf8(sending ? closing : opening));
    if (!failure)
        return;
    // Undo what the unit did; the failure is what the caller hears.
    try {
        if (nested) {
            if (m_session.inTransaction()) {
                m_session.executeDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            }
        } else {
            m_session.rollback();
        }
    } catch (const DatabaseError&) {
    }
    throw *failure;
}

} // namespace db
