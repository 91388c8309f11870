#include "db/Sequences.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Error.h"

double ProximoSequencial(db::Session& session, const QString& sequenceName)
{
    return double(ProximosSequenciais(session, sequenceName, 1).value(0));
}

QList<qint64> ProximosSequenciais(db::Session& session, const QString& sequenceName, int count)
{
    const QString name = sequenceName.trimmed();
    QList<qint64> values;
    if (count <= 0)
        return values;
    const QString missing = QStringLiteral("Sequence %1 não existe!").arg(name);
    QString identifier;
    try {
        identifier = checkedIdentifier(name).toLower();
    } catch (const norva::Error&) {
        throw norva::Error(missing);
    }
    try {
        // One value, the common case, needs no series to draw from.
        db::Query query(session, count == 1 ? QStringLiteral("SELECT nextval(:sequencia::regclass) sequencial")
                                            : QStringLiteral("SELECT nextval(:sequencia::regclass) sequencial\n"
                                                             "  FROM generate_series(1, :quantidade)\n"
                                                             " ORDER BY 1"));
        query.bind(QStringLiteral("sequencia"), identifier);
        query.bind(QStringLiteral("quantidade"), count);
        query.open();
        values.reserve(query.rowCount());
        for (int row = 0; row < query.rowCount(); ++row)
            values.append(query.value(row, 0).toInt());
    } catch (const db::DatabaseError& error) {
        // No such relation, or one that is no sequence; any other failure (a lost connection, a refused
        // right) keeps its own message.
        if (error.sqlState() == QLatin1String("42P01") || error.sqlState() == QLatin1String("42809"))
            throw norva::Error(missing);
        throw;
    }
    return values;
}
