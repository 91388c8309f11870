#include "db/Query.h"

#include "db/DatabaseError.h"
#include "db/NamedParameters.h"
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
    close();
    m_sql = sql;
}

Query& Query::bind(const QString& name, const Value& value)
{
    m_binds[name.toUpper()] = value;
    return *this;
}

Value Query::boundValue(const QString& name) const
{
    const auto found = m_binds.find(name.toUpper());
    return found == m_binds.end() ? Value() : found->second;
}

ResultPtr Query::run()
{
    const NamedParameters statement = NamedParameters::parse(m_sql);
    const int count = int(statement.names.size());
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const char*> values(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0);
    std::vector<int> formats(size_t(count), 0);
    std::vector<Oid> types(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const Value value = boundValue(statement.names[i]);
        if (value.isNull())
            continue;
        texts[size_t(i)] = value.toParameterText();
        values[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
        if (value.kind() == Value::Kind::Binary) {
            formats[size_t(i)] = 1;
            types[size_t(i)] = 17; // bytea
        }
    }
    const QByteArray sqlText = statement.sql.toUtf8();
    ResultPtr result = m_session.statements().run(m_session.connection(), sqlText, count, types.data(), values.data(),
                                                  lengths.data(), formats.data());
    if (!succeeded(result.get())) {
        const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
        QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(m_session.connection())).trimmed();
        if (message.isEmpty())
            message = QStringLiteral("Falha ao executar o comando no banco de dados.");
        throw DatabaseError(message, sqlStateOf(result.get()), m_sql);
    }
    return result;
}

void Query::open()
{
    if (isOpen())
        return;
    adoptResult(run());
}

int Query::execute()
{
    const ResultPtr result = run();
    const char* affected = PQcmdTuples(result.get());
    return affected && *affected ? QByteArray(affected).toInt() : 0;
}

Value Query::scalar()
{
    reopen();
    const Value first = rowCount() > 0 && columnCount() > 0 ? value(0, 0) : Value();
    close();
    return first;
}

} // namespace db
