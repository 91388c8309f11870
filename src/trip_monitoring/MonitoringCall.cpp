/*
 * Interprets the replies of monitoring services and builds the URLs of their calls. The success
 * functions each return a test on a reply, which a call can carry with it, and they read the reply
 * either through field, which searches its text, or through topLevel, which looks only at the
 * outermost JSON members.
 */
#include "trip_monitoring/MonitoringCall.h"

#include "net/HttpClient.h"
#include "trip_monitoring/JsonFields.h"

#include <QRegularExpression>

namespace trip_monitoring {

QString CallReply::field(const QString& name) const
{
    return getCamposJsonString(text, name);
}

std::optional<QString> CallReply::topLevel(const QString& name) const
{
    // A missing member gives no value, while a null one gives an empty text. Strings come without
    // quotes and other values as their JSON text, so a number 200 reads "200".
    const auto member = json.find(name.toStdString());
    if (member == json.end())
        return std::nullopt;
    if (member->is_string())
        return QString::fromStdString(member->get<std::string>());
    return member->is_null() ? QString() : QString::fromStdString(member->dump());
}

namespace success {

std::function<bool(const CallReply&)> statusIs(int status)
{
    return [status](const CallReply& reply) { return reply.status == status; };
}

std::function<bool(const CallReply&)> ravex()
{
    return [](const CallReply& reply) { return reply.status == 200 && reply.field(QStringLiteral("success")) == QLatin1String("true"); };
}

std::function<bool(const CallReply&)> fieldNotEmpty(const QString& name)
{
    return [name](const CallReply& reply) { return !reply.field(name).isEmpty(); };
}

std::function<bool(const CallReply&)> topLevelIs(const QString& name, const QString& expected)
{
    // A missing member is not equal to any expected text, not even an empty one.
    return [name, expected](const CallReply& reply) { return reply.topLevel(name) == expected; };
}

} // namespace success

QString callUrl(const QString& resourceUrl, const MonitoringCall& call)
{
    QString url = resourceUrl.trimmed();
    for (const auto& [placeholder, value] : call.placeholders) {
        // ":id_viagem" must not eat the start of ":id_viagem_monitoramento".
        const QRegularExpression whole(QRegularExpression::escape(placeholder) + QStringLiteral("(?![A-Za-z0-9_])"));
        url.replace(whole, net::percentEncoded(value));
    }
    // The key goes straight after the URL, with no slash added.
    url += net::percentEncoded(call.appendedKey);
    QStringList query;
    for (const auto& [name, value] : call.appendedQuery)
        query.append(net::percentEncoded(name) + QLatin1Char('=') + net::percentEncoded(value));
    // No question mark is added before the pairs, so the resource URL has to bring its own.
    url += query.join(QLatin1Char('&'));
    return url;
}

} // namespace trip_monitoring
