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
    if (m_commands.empty())
        return;
    const bool nested = m_session.inTransaction();
    const QString savepoint = nested ? newSavepointName() : QString();
    const QByteArray opening = nested ? (QStringLiteral("SAVEPOINT ") + savepoint).toUtf8() : QByteArrayLiteral("BEGIN");
    const QByteArray closing = nested ? (QStringLiteral("RELEASE SAVEPOINT ") + savepoint).toUtf8() : QByteArrayLiteral("COMMIT");

    std::optional<DatabaseError> failure;
    {
        Pipeline pipeline(m_session);
        bool sent = pipeline.send(opening);
        for (const auto& command : m_commands)
            sent = sent && pipeline.send(*command);
        sent = sent && pipeline.send(closing);
        std::vector<ResultPtr> answers;
        if (!pipeline.answer(answers) || !sent) {
            failure = DatabaseError(pipeline.connectionError(), QString(), QString::fromUtf8(opening));
        } else {
            // Answers: the opening, each command, the closing; the first real failure is the one told.
            for (size_t i = 0; i < answers.size() && !failure; ++i) {
                const pg_result* result = answers[i].get();
                if (succeeded(result) || PQresultStatus(result) == PGRES_PIPELINE_ABORTED)
                    continue;
                if (i >= 1 && i <= m_commands.size())
                    failure = m_commands[i - 1]->failure(result);
                else
                    failure = DatabaseError(QString::fromUtf8(PQresultErrorMessage(result)).trimmed(), sqlStateOf(result),
                                            QString::fromUtf8(i == 0 ? opening : closing));
            }
        }
    }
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
