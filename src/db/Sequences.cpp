#include "db/Sequences.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Error.h"

#include <vector>

double ProximoSequencial(db::Session& session, const QString& sequenceName)
{
    return double(ProximosSequenciais(session, sequenceName, 1).value(0));
}

QList<qint64> ProximosSequenciais(db::Session& session, const QString& sequenceName, int count)
{
    if (count <= 0)
        return {};
    SequenceDraw draw(session, sequenceName, count);
    draw.open();
    return draw.values();
}

SequenceDraw::SequenceDraw(db::Session& session, const QString& sequenceName, int count)
{
    const QString name = sequenceName.trimmed();
    m_missing = QStringLiteral("Sequence %1 não existe!").arg(name);
    QString identifier;
    try {
        identifier = checkedIdentifier(name).toLower();
    } catch (const norva::Error&) {
        throw norva::Error(m_missing);
    }
    // One value, the common case, needs no series to draw from.
    m_query = std::make_unique<db::Query>(session, count == 1 ? QStringLiteral("SELECT nextval(:sequencia::regclass) sequencial")
                                                              : QStringLiteral("SELECT nextval(:sequencia::regclass) sequencial\n"
                                                                               "  FROM generate_series(1, :quantidade)\n"
                                                                               " ORDER BY 1"));
    m_query->bind(QStringLiteral("sequencia"), identifier);
    m_query->bind(QStringLiteral("quantidade"), count);
}

SequenceDraw::~SequenceDraw() = default;

void SequenceDraw::open()
{
    try {
        m_query->open();
    } catch (const db::DatabaseError& error) {
        fail(error);
    }
}

QList<qint64> SequenceDraw::values() const
{
    QList<qint64> values;
    values.reserve(m_query->rowCount());
    for (int row = 0; row < m_query->rowCount(); ++row)
        values.append(m_query->value(row, 0).toInt());
    return values;
}

void SequenceDraw::fail(const db::DatabaseError& error) const
{
    // No such relation, or one that is no sequence; any other failure (a lost connection, a refused
    // right) keeps its own message.
    if (error.sqlState() == QLatin1String("42P01") || error.sqlState() == QLatin1String("42809"))
        throw norva::Error(m_missing);
    throw error;
}

void SequenceDraw::openWith(db::Query& query, std::initializer_list<SequenceDraw*> draws)
{
    std::vector<db::Query*> queries{&query};
    for (SequenceDraw* draw : draws)
        queries.push_back(&draw->query());
    try {
        db::Query::openTogether(queries);
    } catch (const db::DatabaseError& error) {
        // Every draw has the same statement: the failed one is the first left closed, as the queries
        // before it were opened.
        if (query.isOpen()) {
            for (const SequenceDraw* draw : draws) {
                if (!draw->m_query->isOpen())
                    draw->fail(error);
            }
        }
        throw;
    }
}
