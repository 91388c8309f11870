#pragma once

#include "db/Value.h"
#include "monitoring/CallLog.h"
#include "monitoring/MonitoringLog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>

namespace monitoring {

// A reply that is a JSON object, as the success rules and the id writers read it.
struct CallReply {
    int status = 0;
    QString text;
    qsizetype bytes = 0;         // the reply's size as received
    nlohmann::ordered_json json; // the reply as it came: every field is read from it
    QString url;

    // getCamposJsonString on the reply: the first field of that name at any depth.
    QString field(const QString& name) const;
    // The id the reply returns in that field (the one field() finds), exactly as sent and checked as an
    // id; InvalidIntegrationId, naming the field, when it is missing or no id.
    QString id(const QString& name) const;
    // The same, but none when the reply has no such field.
    std::optional<QString> idIfAny(const QString& name) const;
    // A member of the top-level object only, as text; none when absent.
    std::optional<QString> topLevel(const QString& name) const;
    // The same, its name matched as getCamposJsonString matches names (trimmed, any case); the first one.
    std::optional<QString> member(const QString& name) const;
};

// What the call log and a failure keep as the request: its body, or "the URL" for calls that
// say everything in their address.
enum class RequestInLog { Body, Url };

// One HTTP call of a monitoring service, described as data; MonitoringSession::call runs it through the
// shared steps (progress line, resource lookup, URL, request, success rule, id writing, log lines, call
// log, failure kept and abort). Each service protocol is a table of these.
struct MonitoringCall {
    QString resource;     // resource name in the integration console
    QString progressText; // black line before the call; none when empty

    // URL edits, in this order, every value percent-encoded: placeholders (":id_viagem") replaced
    // wherever they stand as a whole name, a key appended directly, "name=value" pairs appended
    // directly and joined by "&" (the stored URL carries its own "?").
    QList<std::pair<QString, QString>> placeholders;
    QString appendedKey;
    QList<std::pair<QString, QString>> appendedQuery;

    QByteArray method = "POST";
    QByteArray body = "{}"; // sent as application/json, also with GET
    RequestInLog requestInLog = RequestInLog::Body;

    std::function<bool(const CallReply&)> succeeded;

    // On success: ids written, a line, and a call-log row.
    std::function<void(const CallReply&)> onSuccess;
    // The id the reply returns in `idField`, written on its record together with the call-log row and
    // kept even when the row cannot be written; `statement` binds :id and :chave.
    struct IdWrite {
        QString statement;
        QString idField;
        db::Value key;
    };
    std::optional<IdWrite> writesId;
    QString successText;
    LogColour successColour = LogColour::Green;
    QString situation;
    OperationKind kind = OperationKind::Inclusao;
    QString key;
    // Where the log row's situation or key is a field of the reply (an id the service returned): its name.
    QString situationField;
    QString keyField;
    // Off for calls whose caller writes the log row itself, after it has worked through the reply.
    bool writesCallLog = true;

    // When the rule fails and this is set, its answer is the call's result; nullopt takes the failure path.
    std::function<std::optional<bool>(const CallReply&)> onRuleFailed;

    // The failure path: red prefix + reply text + suffix, the pending identifier, then an abort.
    QString failurePrefix;
    QString failureSuffix = QStringLiteral(", verifique no console de integração");
    QString pendingIdentifier;
};

// The success rules of the service families.
namespace success {
std::function<bool(const CallReply&)> statusIs(int status);
// Ravex: status 200 and the reply's own "success" member = "true" (a flag or a text).
std::function<bool(const CallReply&)> ravex();
std::function<bool(const CallReply&)> fieldNotEmpty(const QString& name);
// The top-level member is exactly this text (case and all), whatever the HTTP status.
std::function<bool(const CallReply&)> topLevelIs(const QString& name, const QString& expected);
} // namespace success

// The resource's URL with the call's edits applied.
QString callUrl(const QString& resourceUrl, const MonitoringCall& call);

} // namespace monitoring
