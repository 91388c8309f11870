#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace monitoring {

// Text of the first field named value (trimmed name, any case) in a JSON object text, at any depth,
// searching only the first element of an array; empty when the text is no JSON object, when nothing
// matched or every match was empty, and when an empty array or one not led by an object is met before
// a match. Characters outside ASCII are read as "?". Document order decides which field is first.
QString getCamposJsonString(const QString& json, const QString& value);
// The same search in a text read once by asciiJsonObject, for a reply asked for several fields.
std::optional<nlohmann::ordered_json> asciiJsonObject(const QString& json);
QString getCamposJsonString(const std::optional<nlohmann::ordered_json>& asciiDocument, const QString& value);

// The value getCamposJsonString takes its text from, in a document parsed as it came (names read as
// their ASCII form); none when it finds nothing. Ids are read from it exactly, outside ASCII included.
const nlohmann::ordered_json* campoJson(const nlohmann::ordered_json& document, const QString& value);
// getCamposJsonString on a document parsed as it came: the same text, outside ASCII read as "?".
QString textoCampoJson(const nlohmann::ordered_json& document, const QString& value);
// The text with every character outside ASCII read as "?".
QString asciiReading(const QString& text);

// The text parsed as a JSON object in document order; none when it is not one (or nests absurdly deep).
std::optional<nlohmann::ordered_json> parseJsonObject(const QString& text);

// The JSON text with the values of the named members (any depth, any case) emptied: a token reply or a
// credentials body as it may be logged. A text that is no JSON comes back as nothing at all.
QString withoutValues(const QString& json, const QStringList& memberNames);

} // namespace monitoring
