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
    const bool nested = m_session.inTransaction();
    const QString savepoint = nested ? newSavepointName() : QString();
    const QByteArray opening = nested ? (QStringLiteral("SAVEPOINT ") + savepoint).toUtf8() : QByteArrayLiteral("BEGIN");
    const QByteArray closing = nested ? (QStringLiteral("RELEASE SAVEPOINT ") + savepoint).toUtf8() : QByteArrayLiteral("COMMIT");
    // The later part of a batch with a kept part runs under a savepoint of its own.
    const bool keeps = m_kept > 0 && m_kept < m_commands.size();
    const QString laterPart = keeps ? newSavepointName() : QString();

    // The answers come as sent: the opening, the kept commands, the later part's savepoint, the later
    // commands, its release, the closing.
    const auto index = [&](size_t command) { return 1 + command + (keeps && command >= m_kept ? 1 : 0); };
    std::optional<DatabaseError> failure;
    size_t failedAt = 0;
    {
        Pipeline pipeline(m_session);
        bool sent = pipeline.send(opening);
        for (size_t i = 0; i < m_commands.size() && sent; ++i) {
            if (keeps && i == m_kept)
                sent = pipeline.send((QStringLiteral("SAVEPOINT ") + laterPart).toUtf8());
            sent = sent && pipeline.send(*m_commands[i]);
        }
        if (keeps)
            sent = sent && pipeline.send((QStringLiteral("RELEASE SAVEPOINT ") + laterPart).toUtf8());
        sent = sent && pipeline.send(closing);
        std::vector<ResultPtr> answers;
        if (!pipeline.answer(answers) || !sent) {
            failure = DatabaseError(pipeline.connectionError(), QString(), QString::fromUtf8(opening));
        } else {
            for (size_t i = 0; i < answers.size() && !failure; ++i) {
                const pg_result* result = answers[i].get();
                if (succeeded(result) || PQresultStatus(result) == PGRES_PIPELINE_ABORTED)
                    continue;
                failedAt = i;
                const Query* query = nullptr;
                for (size_t command = 0; command < m_commands.size(); ++command) {
                    if (index(command) == i)
                        query = m_commands[command].get();
                }
                failure = query ? query->failure(result)
                                : DatabaseError(QString::fromUtf8(PQresultErrorMessage(result)).trimmed(), sqlStateOf(result),
                                                QString::fromUtf8(i == 0 ? opening : closing));
            }
        }
    }
    if (!failure)
        return;
    // A failure among the later commands undoes only them: the kept part is written all the same.
    const bool inLaterPart = keeps && failedAt > index(m_kept - 1) + 1 && failedAt <= index(m_commands.size() - 1);
    if (inLaterPart && m_session.inTransaction()) {
        try {
            m_session.executeDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + laterPart);
            m_session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + laterPart);
            m_session.executeDirect(QString::fromUtf8(closing));
            m_keptWritten = true;
        } catch (const DatabaseError&) {
            // The kept part cannot be saved either: the whole unit goes, below.
        }
        if (m_keptWritten)
            throw *failure;
    }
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
