#include "trip_monitoring/IntegrationIds.h"

#include "db/Query.h"

namespace trip_monitoring {

void gravaIdIntegracao(db::Session& session, const QString& statement, const db::Value& id, const db::Value& chave)
{
    db::Query update(session, statement);
    update.bind(QStringLiteral("id"), id);
    update.bind(QStringLiteral("chave"), chave);
    update.execute();
}

} // namespace trip_monitoring
