/*
 * Joins a statement text with its named values and runs it on a session. boundStatement turns both
 * into the arrays libpq expects, run sends them through the session's statement cache, and open
 * hands the rows to the Dataset base; openTogether takes the same steps through a Pipeline. A
 * query is registered with its session for its whole life, so closing the session closes it too
 * and the session must outlive it.
 */
#include "db/Query.h"

#include "db/DatabaseError.h"
#include "db/Pipeline.h"
#include "db/Session.h"

#include <libpq-fe.h>
#include <vector>

namespace db {

Query::Query(Session& session, const QString& sql, QObject* parent)
    : Dataset(parent), m_session(session), m_sql(sql)
{
    m_session.registerDataset(this);
}

Query::~Query() { m_session.unregisterDataset(this); }

void Query::setSql(const QString& sql)
{
    // Rows of the old statement are dropped, but the binds stay and apply to the new text.
    close();
    m_sql = sql;
}

Query& Query::bind(const QString& name, const Value& value)
{
    // Binding again replaces the value. A name the statement does not use does no harm, since
    // boundStatement looks up only the names found in the text.
    m_binds[name.toUpper()] = value;
    return *this;
}

Value Query::boundValue(const QString& name) const
{
    const auto found = m_binds.find(name.toUpper());
    return found == m_binds.end() ? Value() : found->second;
}

BoundStatement Query::boundStatement() const
{
    const ParsedStatement statement = m_session.parsed(m_sql);
    const size_t count = size_t(statement.names.size());
    BoundStatement bound;
    bound.texts.resize(count);
    // A null pointer is how libpq takes SQL NULL, so null and unbound names need no further work;
    // type 0 leaves the type to the server.
    bound.values.assign(count, nullptr);
    bound.lengths.assign(count, 0);
    bound.formats.assign(count, 0);
    bound.types.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const Value value = boundValue(statement.names[qsizetype(i)]);
        if (value.isNull())
            continue;
        bound.texts[i] = value.toParameterText();
        bound.values[i] = bound.texts[i].constData();
        bound.lengths[i] = int(bound.texts[i].size());
        // Binary format makes libpq use the length, so zero bytes inside the value survive.
        if (value.kind() == Value::Kind::Binary) {
            bound.formats[i] = 1;
            bound.types[i] = 17; // bytea
        }
    }
    bound.sql = statement.sql;
    bound.ordered = m_ordered;
    return bound;
}

DatabaseError Query::failure(const pg_result* result) const
{
    // Without a message in the result, as when the connection broke and there is none, the
    // connection's own message is used.
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(m_session.connection())).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Falha ao executar o comando no banco de dados.");
    return DatabaseError(message, sqlStateOf(result), m_sql);
}

ResultPtr Query::run()
{
    const BoundStatement bound = boundStatement();
    ResultPtr result = m_session.statements().run(m_session.connection(), bound.sql, bound.count(), bound.types.data(),
                                                  bound.values.data(), bound.lengths.data(), bound.formats.data(), bound.ordered);
    if (!succeeded(result.get()))
        throw failure(result.get());
    return result;
}

void Query::open()
{
    // An open query keeps its rows even after a new bind; reopen fetches again.
    if (isOpen())
        return;
    adoptResult(run());
}

void Query::openTogether(const std::vector<Query*>& queries)
{
    std::vector<Query*> closed;
    for (Query* query : queries) {
        if (!query->isOpen())
            closed.push_back(query);
    }
    if (closed.empty())
        return;
    Pipeline pipeline(closed.front()->m_session);
    bool sent = true;
    for (const Query* query : closed)
        sent = sent && pipeline.send(*query);
    std::vector<ResultPtr> answers;
    // The answers are read even when a send failed, so that what did go out is consumed before the
    // error is raised.
    if (!pipeline.answer(answers) || !sent)
        throw DatabaseError(pipeline.connectionError(), QString(), closed.front()->m_sql);
    for (size_t i = 0; i < closed.size(); ++i) {
        if (!succeeded(answers[i].get()))
            throw closed[i]->failure(answers[i].get());
        closed[i]->adoptResult(std::move(answers[i]));
    }
}

int Query::execute()
{
    const ResultPtr result = run();
    // The count is empty for commands that touch no rows, which gives 0.
    const char* affected = PQcmdTuples(result.get());
    return affected && *affected ? QByteArray(affected).toInt() : 0;
}

Value Query::scalar()
{
    // Always runs afresh, so new binds take effect; the value is taken before close drops the
    // rows.
    reopen();
    const Value first = rowCount() > 0 && columnCount() > 0 ? value(0, 0) : Value();
    close();
    return first;
}

} // namespace db
