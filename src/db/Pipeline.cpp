/*
 * Batches statements on one connection in a fixed order of calls: construct, send as often as
 * needed, then answer once. Each send records in m_sent how many results its statement will
 * produce, and answer reads them back in that same order. The destructor restores the normal mode
 * even when answer was not called.
 */
#include "db/Pipeline.h"

#include "db/DatabaseError.h"
#include "db/Session.h"

#include <libpq-fe.h>

namespace db {

Pipeline::Pipeline(Session& session) : m_session(session), m_connection(session.connection())
{
    m_entered = PQenterPipelineMode(m_connection) == 1;
    // A throwing constructor runs no destructor, so nothing tries to leave a mode that was not
    // entered.
    if (!m_entered)
        throw DatabaseError(connectionError());
}

Pipeline::~Pipeline()
{
    // libpq refuses to leave pipeline mode while results are pending, so they are read and dropped
    // first.
    if (!m_answered) {
        std::vector<ResultPtr> unread;
        answer(unread);
    }
    PQexitPipelineMode(m_connection);
}

bool Pipeline::send(const Query& query)
{
    Sent entry{&query, query.boundStatement(), 0};
    entry.results = m_session.statements().send(m_connection, entry.bound.sql, entry.bound.count(), entry.bound.types.data(),
                                                entry.bound.values.data(), entry.bound.lengths.data(), entry.bound.formats.data());
    if (entry.results <= 0)
        return false;
    // The bound statement is kept because answer passes its text and types back to the statement
    // cache.
    m_sent.push_back(std::move(entry));
    return true;
}

bool Pipeline::send(const QByteArray& command)
{
    if (!PQsendQueryParams(m_connection, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    Sent entry;
    entry.bound.sql = command;
    m_sent.push_back(std::move(entry));
    return true;
}

bool Pipeline::answer(std::vector<ResultPtr>& answers)
{
    // Set before the sync, so that after a failure the destructor does not start a second attempt.
    m_answered = true;
    answers.clear();
    if (PQpipelineSync(m_connection) != 1)
        return false;
    for (const Sent& entry : m_sent) {
        ResultPtr own;
        ResultPtr last;
        for (int reply = 0; reply < entry.results; ++reply) {
            ResultPtr result(PQgetResult(m_connection));
            while (PGresult* end = PQgetResult(m_connection)) // the end of this command's answers
                PQclear(end);
            if (!result)
                return false;
            // A statement prepared on the way answers the prepare first: its failure is the statement's.
            if (reply + 1 < entry.results) {
                // With two results, a failed prepare is kept here, because the execution behind it
                // only reports that it was skipped.
                if (!succeeded(result.get()))
                    own = std::move(result);
                continue;
            }
            last = std::move(result);
        }
        if (entry.query)
            m_session.statements().answered(entry.bound.sql, entry.bound.count(), entry.bound.types.data(), last.get(),
                                            entry.bound.ordered);
        answers.push_back(own ? std::move(own) : std::move(last));
    }
    // The sync point's own answer; a failure before it is the implicit commit's.
    while (PGresult* rest = PQgetResult(m_connection)) {
        ResultPtr result(rest);
        if (PQresultStatus(rest) == PGRES_PIPELINE_SYNC)
            break;
        // Only the first failure is kept; later ones are cleared with their result.
        if (!succeeded(rest) && !m_syncFailure)
            m_syncFailure = std::move(result);
    }
    return true;
}

QString Pipeline::connectionError() const
{
    const QString message = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    return message.isEmpty() ? QStringLiteral("Falha ao executar o comando no banco de dados.") : message;
}

} // namespace db
