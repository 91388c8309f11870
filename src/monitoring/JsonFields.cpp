/*
 * Looks up single fields of a JSON text by name and blanks chosen members so that a reply can be
 * logged. Text is scanned for nesting depth and then parsed with exceptions off, so refused input
 * comes back as an empty result. The lookups share one depth-first walk, findField, which yields a
 * pointer into the caller's document, valid only while that document lives unchanged.
 */
#include "monitoring/JsonFields.h"

namespace monitoring {

namespace {

using Json = nlohmann::ordered_json;

// Deeper documents are refused before parsing, so that no walk of them can exhaust the stack.
constexpr int kMaximumDepth = 512;

// Counts openings outside strings and leaves their pairing to the parser. Depth 512 passes; the
// 513th unclosed opening is refused.
bool nestsTooDeep(const QByteArray& text)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and a bracket after it stays uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaximumDepth)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

std::optional<Json> parseObject(const QByteArray& bytes)
{
    if (nestsTooDeep(bytes))
        return std::nullopt;
    Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    return document;
}

// toUcs4 joins surrogate pairs first, so a character stored as two QChars becomes one "?" and not
// two.
QByteArray asciiBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t code : text.toUcs4())
        bytes += code < 0x80 ? char(code) : '?';
    return bytes;
}

} // namespace

QString asciiReading(const QString& text)
{
    QString ascii;
    ascii.reserve(text.size());
    for (const char32_t code : text.toUcs4())
        ascii += code < 0x80 ? QChar(char16_t(code)) : QLatin1Char('?');
    return ascii;
}

namespace {

QString valueText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// Found: a value whose text is not empty (an empty one lets the walk go on); Stop: the walk ends empty.
enum class Walk { Continue, Found, Stop };

// An object or array is only walked into; its own name is never compared.
// {"id":"","data":{"id":5}} gives 5, as the empty match is passed over, while {"tags":[],"id":5}
// gives nothing, as the empty array stops the walk.
Walk findField(const Json& object, const QString& name, const Json*& found)
{
    for (const auto& [key, value] : object.items()) {
        Walk walk = Walk::Continue;
        if (value.is_object()) {
            walk = findField(value, name, found);
        } else if (value.is_array()) {
            if (value.empty() || !value.front().is_object())
                return Walk::Stop;
            walk = findField(value.front(), name, found);
        } else if (asciiReading(QString::fromStdString(key)).trimmed().compare(name, Qt::CaseInsensitive) == 0
                   && !valueText(value).isEmpty()) {
            found = &value;
            walk = Walk::Found;
        }
        if (walk != Walk::Continue)
            return walk;
    }
    return Walk::Continue;
}

// Unlike findField, this visits every element of an array. A named member is replaced whole, even
// an object, so nothing inside it remains.
void emptyMembers(Json& value, const QStringList& names)
{
    if (value.is_array()) {
        for (Json& element : value)
            emptyMembers(element, names);
        return;
    }
    if (!value.is_object())
        return;
    for (auto& [key, member] : value.items()) {
        if (names.contains(QString::fromStdString(key).trimmed(), Qt::CaseInsensitive))
            member = "";
        else
            emptyMembers(member, names);
    }
}

} // namespace

QString getCamposJsonString(const QString& json, const QString& value)
{
    return getCamposJsonString(asciiJsonObject(json), value);
}

std::optional<nlohmann::ordered_json> asciiJsonObject(const QString& json)
{
    return parseObject(asciiBytes(json));
}

QString getCamposJsonString(const std::optional<nlohmann::ordered_json>& asciiDocument, const QString& value)
{
    return asciiDocument ? textoCampoJson(*asciiDocument, value) : QString();
}

const nlohmann::ordered_json* campoJson(const nlohmann::ordered_json& document, const QString& value)
{
    const Json* found = nullptr;
    if (!document.is_object() || findField(document, value, found) != Walk::Found)
        return nullptr;
    return found;
}

QString textoCampoJson(const nlohmann::ordered_json& document, const QString& value)
{
    const Json* found = campoJson(document, value);
    return found ? asciiReading(valueText(*found)) : QString();
}

std::optional<nlohmann::ordered_json> parseJsonObject(const QString& text)
{
    return parseObject(text.toUtf8());
}

QString withoutValues(const QString& json, const QStringList& memberNames)
{
    const QByteArray bytes = json.toUtf8();
    if (nestsTooDeep(bytes))
        return {};
    // Arrays and bare values are accepted here, unlike in parseObject.
    Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded())
        return {};
    emptyMembers(document, memberNames);
    // With the replace handler, invalid UTF-8 is written as U+FFFD; the default handler would
    // throw.
    return QString::fromStdString(document.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace monitoring
