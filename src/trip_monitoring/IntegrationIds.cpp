/*
 * Binds the returned id and the record's key to the caller's UPDATE, either running it at once or
 * leaving it in a batch.
 */
#include "trip_monitoring/IntegrationIds.h"

#include "db/Query.h"
#include "db/StatementBatch.h"

namespace trip_monitoring {

void gravaIdIntegracao(db::Session& session, const QString& statement, const db::Value& id, const db::Value& chave)
{
    db::Query update(session, statement);
    update.bind(QStringLiteral("id"), id);
    update.bind(QStringLiteral("chave"), chave);
    update.execute();
}

void addIdWrite(db::StatementBatch& batch, const QString& statement, const db::Value& id, const db::Value& chave)
{
    // The command belongs to the batch, so the values are bound in place and nothing runs here.
    db::Query& update = batch.add(statement);
    update.bind(QStringLiteral("id"), id);
    update.bind(QStringLiteral("chave"), chave);
}

} // namespace trip_monitoring
