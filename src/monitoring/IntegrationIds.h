#pragma once

#include "core/Error.h"
#include "db/Value.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace db {
class Session;
class StatementBatch;
}

namespace monitoring {

// Characters an id column holds.
constexpr qsizetype kIntegrationIdCharacters = 50;

// An id a monitoring service returned, as the records keep it: a JSON string, or a positive JSON
// integer written with its exact digits; not empty, no longer than its column, without blanks or
// control characters, and not "0", which the records read as "no id". None for anything else.
std::optional<QString> integrationIdText(const nlohmann::ordered_json& value);
// The same rule for a text about to be written.
bool isIntegrationId(const QString& text);
// Not empty, no blank and no control character: what an id, or a token sent in a header, must be.
bool isUnbrokenText(const QString& text);

// A reply or a write whose id is no id: the call fails with this message.
class InvalidIntegrationId : public norva::Error {
public:
    using norva::Error::Error;
};

// Writes the id a monitoring service returned onto the record it belongs to: the statement is an
// UPDATE that sets ":id" on the row whose key is ":chave". InvalidIntegrationId, writing nothing, when
// the id is no id.
void gravaIdIntegracao(db::Session& session, const QString& statement, const QString& id, const db::Value& chave);
// The same write as a command of a batch.
void addIdWrite(db::StatementBatch& batch, const QString& statement, const QString& id, const db::Value& chave);

} // namespace monitoring
