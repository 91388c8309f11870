#include "db/StatementBatch.h"

#include "db/DatabaseError.h"
#include "db/Pipeline.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/Transaction.h"

#include <libpq-fe.h>

#include <optional>

namespace db {

StatementBatch::StatementBatch(Session& session) : m_session(session) {}

StatementBatch::~StatementBatch() = default;

Query& StatementBatch::add(const QString& sql)
{
    m_commands.push_back(std::make_unique<Query>(m_session, sql));
    return *m_commands.back();
}

void StatementBatch::execute()
{
    m_keptWritten = false;
    if (m_commands.empty())
        return;
    // Outside a transaction the pipeline's one sync point makes the commands one implicit transaction:
    // all or nothing, with no BEGIN or COMMIT of their own. Inside one they run under a savepoint.
    const bool nested = m_session.inTransaction();
    const QString savepoint = nested ? newSavepointName() : QString();
    const QByteArray opening = (QStringLiteral("SAVEPOINT ") + savepoint).toUtf8();
    const QByteArray closing = (QStringLiteral("RELEASE SAVEPOINT ") + savepoint).toUtf8();

    std::optional<DatabaseError> failure;
    size_t failedCommand = m_commands.size(); // none
    {
        Pipeline pipeline(m_session);
        bool sent = !nested || pipeline.send(opening);
        for (const auto& command : m_commands)
            sent = sent && pipeline.send(*command);
        sent = sent && (!nested || pipeline.send(closing));
        std::vector<ResultPtr> answers;
        const size_t first = nested ? 1 : 0; // the answer of the first command
        if (!pipeline.answer(answers) || !sent) {
            failure = DatabaseError(pipeline.connectionError(), QString(), QString::fromUtf8(nested ? opening : QByteArray()));
        } else {
            for (size_t i = 0; i < answers.size() && !failure; ++i) {
                const pg_result* result = answers[i].get();
                if (succeeded(result) || PQresultStatus(result) == PGRES_PIPELINE_ABORTED)
                    continue;
                const bool command = i >= first && i < first + m_commands.size();
                if (command) {
                    failedCommand = i - first;
                    failure = m_commands[failedCommand]->failure(result);
                } else {
                    failure = DatabaseError(QString::fromUtf8(PQresultErrorMessage(result)).trimmed(), sqlStateOf(result),
                                            QString::fromUtf8(i == 0 ? opening : closing));
                }
            }
            if (!failure && pipeline.syncFailure())
                failure = DatabaseError(QString::fromUtf8(PQresultErrorMessage(pipeline.syncFailure())).trimmed(),
                                        sqlStateOf(pipeline.syncFailure()), QStringLiteral("COMMIT"));
        }
    }
    if (!failure)
        return;
    // Undo what the unit did (outside a transaction the server already has); the failure is what the
    // caller hears.
    if (nested && m_session.inTransaction()) {
        try {
            m_session.executeDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
            m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
        } catch (const DatabaseError&) {
        }
    } else if (!nested) {
        m_session.rollback();
    }
    // A failure after the kept part: the kept commands are written again on their own.
    if (m_kept > 0 && failedCommand >= m_kept && failedCommand < m_commands.size()) {
        try {
            db::Transaction kept(m_session);
            for (size_t i = 0; i < m_kept; ++i)
                m_commands[i]->execute();
            kept.commit();
            m_keptWritten = true;
        } catch (const DatabaseError&) {
            // Not even the kept part can be written: the first failure is still the one told.
        }
    }
    throw *failure;
}

} // namespace db
