/*
 * Reads the fields of a service's reply, builds the rules that judge whether a call succeeded, and
 * turns a stored resource URL into the address to call. Plain texts and ids take different paths:
 * field() returns an ASCII reading, while the id readers take the JSON value itself and check it.
 * The rules are closures that hold copies of their arguments, so they can outlive the code that
 * built them.
 */
#include "monitoring/MonitoringCall.h"

#include "net/HttpClient.h"
#include "monitoring/IntegrationIds.h"
#include "monitoring/JsonFields.h"


namespace monitoring {

QString CallReply::field(const QString& name) const
{
    return textoCampoJson(json, name);
}

// None covers whatever campoJson does not find, including a field whose matches are all empty. A
// value that is found but is no valid id throws instead, quoted only as an excerpt.
std::optional<QString> CallReply::idIfAny(const QString& name) const
{
    const nlohmann::ordered_json* value = campoJson(json, name);
    if (!value)
        return std::nullopt;
    if (std::optional<QString> id = integrationIdText(*value))
        return id;
    throw InvalidIntegrationId(QStringLiteral("A resposta traz em \"%1\" um id inválido: %2")
                                   .arg(name, excerpt(QString::fromStdString(value->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)))));
}

QString CallReply::id(const QString& name) const
{
    if (std::optional<QString> id = idIfAny(name))
        return *id;
    throw InvalidIntegrationId(QStringLiteral("A resposta não traz o id \"%1\".").arg(name));
}

namespace {

// A member's value as text: a string as it is, null as nothing, anything else as JSON writes it.
QString memberText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return value.is_null() ? QString() : QString::fromStdString(value.dump());
}

} // namespace

std::optional<QString> CallReply::topLevel(const QString& name) const
{
    // find compares the name exactly, case and spaces included, and gives end() when the document
    // is no object.
    const auto member = json.find(name.toStdString());
    if (member == json.end())
        return std::nullopt;
    return memberText(*member);
}

std::optional<QString> CallReply::member(const QString& name) const
{
    // items() on a bare value would still yield one entry, so anything but an object is turned
    // away first.
    if (!json.is_object())
        return std::nullopt;
    for (const auto& [key, value] : json.items()) {
        if (QString::fromStdString(key).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return memberText(value);
    }
    return std::nullopt;
}

namespace success {

std::function<bool(const CallReply&)> statusIs(int status)
{
    return [status](const CallReply& reply) { return reply.status == status; };
}

// The flag true and the text "true" both read as "true" and pass; "True", 1 and a missing member
// fail.
std::function<bool(const CallReply&)> ravex()
{
    // The reply's own member decides: a "success" nested in its data speaks for that data, and an empty
    // list met before it must not hide it.
    return [](const CallReply& reply) { return reply.status == 200 && reply.member(QStringLiteral("success")) == QLatin1String("true"); };
}

std::function<bool(const CallReply&)> fieldNotEmpty(const QString& name)
{
    // Only emptiness counts: a field holding false or 0 passes, while null and "" do not.
    return [name](const CallReply& reply) { return !reply.field(name).isEmpty(); };
}

std::function<bool(const CallReply&)> topLevelIs(const QString& name, const QString& expected)
{
    // A missing member gives nullopt, which equals no text, so the rule fails even when the
    // expected text is empty.
    return [name, expected](const CallReply& reply) { return reply.topLevel(name) == expected; };
}

} // namespace success

namespace {

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Every occurrence of the placeholder that no further name character follows: ":id_viagem" must not
// eat the start of ":id_viagem_monitoramento".
QString replacedWhole(const QString& text, const QString& placeholder, const QString& value)
{
    // An empty placeholder would match at every position and the search could stop advancing.
    if (placeholder.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    qsizetype at = text.indexOf(placeholder);
    while (at >= 0) {
        const qsizetype end = at + placeholder.size();
        if (end < text.size() && isNameCharacter(text[end])) {
            // `from` stays where it is, so the skipped text is copied along with the next piece.
            // Replacing ":id_viagem" by 7 in "a/:id_viagem/:id_viagem_monitoramento" gives
            // "a/7/:id_viagem_monitoramento".
            at = text.indexOf(placeholder, at + 1);
            continue;
        }
        result += QStringView(text).mid(from, at - from);
        result += value;
        from = end;
        // The search goes on in the original text, so an inserted value is not scanned again for
        // the same placeholder.
        at = text.indexOf(placeholder, end);
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace

QString callUrl(const QString& resourceUrl, const MonitoringCall& call)
{
    QString url = resourceUrl.trimmed();
    for (const auto& [placeholder, value] : call.placeholders)
        url = replacedWhole(url, placeholder, net::percentEncoded(value));
    url += net::percentEncoded(call.appendedKey);
    QStringList query;
    for (const auto& [name, value] : call.appendedQuery)
        query.append(net::percentEncoded(name) + QLatin1Char('=') + net::percentEncoded(value));
    // No "?" is added here: "viagem?" with the pairs a=1 and b=2 becomes "viagem?a=1&b=2". An
    // appended key stands before the pairs.
    url += query.join(QLatin1Char('&'));
    return url;
}

} // namespace monitoring
