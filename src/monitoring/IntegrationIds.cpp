/*
 * Decides what counts as an integration id and writes accepted ids onto their records. The reading
 * side turns a JSON value into text or nothing, and both writing functions apply the same rule
 * again before they touch the database.
 */
#include "monitoring/IntegrationIds.h"

#include "db/Query.h"
#include "db/StatementBatch.h"
#include "monitoring/MonitoringLog.h"

#include <algorithm>

namespace monitoring {

namespace {

void requireId(const QString& id)
{
    if (isIntegrationId(id))
        return;
    // Quoting as JSON makes control characters visible as escapes in the message.
    const std::string quoted = nlohmann::ordered_json(id.toStdString()).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    throw InvalidIntegrationId(QStringLiteral("Id de integração inválido: %1").arg(excerpt(QString::fromStdString(quoted))));
}

} // namespace

bool isUnbrokenText(const QString& text)
{
    return !text.isEmpty()
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

bool isIntegrationId(const QString& text)
{
    return isUnbrokenText(text) && text.size() <= kIntegrationIdCharacters && text != QLatin1String("0");
}

std::optional<QString> integrationIdText(const nlohmann::ordered_json& value)
{
    QString text;
    // Unsigned values are tested first, so one too large for qint64 is never converted and keeps
    // its exact digits. A 0 passes here as "0" and is refused below; -5 and 12.5 give no id at
    // all.
    if (value.is_string())
        text = QString::fromStdString(value.get<std::string>());
    else if (value.is_number_unsigned() || (value.is_number_integer() && value.get<qint64>() > 0))
        text = QString::fromStdString(value.dump());
    else
        return std::nullopt;
    if (!isIntegrationId(text))
        return std::nullopt;
    return text;
}

void gravaIdIntegracao(db::Session& session, const QString& statement, const QString& id, const db::Value& chave)
{
    requireId(id);
    db::Query update(session, statement);
    update.bind(QStringLiteral("id"), id);
    update.bind(QStringLiteral("chave"), chave);
    update.execute();
}

void addIdWrite(db::StatementBatch& batch, const QString& statement, const QString& id, const db::Value& chave)
{
    // Checked before the command is added, so a bad id leaves the batch as it was.
    requireId(id);
    db::Query& update = batch.add(statement);
    update.bind(QStringLiteral("id"), id);
    update.bind(QStringLiteral("chave"), chave);
}

} // namespace monitoring
