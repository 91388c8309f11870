#pragma once

#include "db/Value.h"

#include <QString>

namespace db {
class Session;
class StatementBatch;
}

namespace trip_monitoring {

// Writes the id a monitoring service returned onto the record it belongs to: the statement is an
// UPDATE that sets ":id" on the row whose key is ":chave".
void gravaIdIntegracao(db::Session& session, const QString& statement, const db::Value& id, const db::Value& chave);
// The same write as a command of a batch.
void addIdWrite(db::StatementBatch& batch, const QString& statement, const db::Value& id, const db::Value& chave);

} // namespace trip_monitoring
