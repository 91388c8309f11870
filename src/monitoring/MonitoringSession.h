#pragma once

#include "core/Layouts.h"
#include "net/HttpClient.h"
#include "monitoring/IntegrationRegistry.h"
#include "monitoring/MonitoringCall.h"
#include "monitoring/CallOutcome.h"
#include "monitoring/MonitoringLog.h"
#include "monitoring/ReplySecrets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Session;
}

namespace monitoring {

// The state one monitoring window (or one command-line run) keeps across its calls: the API and the
// load manifest of its calls, the HTTP client shared by every call, the credentials the authentication
// attached, the resource looked up last and the failure the running operation would log. It reports every step to its log and never shows a dialog.
class MonitoringSession {
public:
    static constexpr int DefaultTimeoutMilliseconds = 30000;

    MonitoringSession(db::Session& session, MonitoringLog& log, MonitoringLayout layout);
    MonitoringSession(const MonitoringSession&) = delete;
    MonitoringSession& operator=(const MonitoringSession&) = delete;

    // The API of every call, chosen by the company's monitoring layout.
    qint64 apiId() const { return m_apiId; }
    void setApiId(qint64 apiId) { m_apiId = apiId; }
    // The load manifest of the trip operations; the call log's key.
    qint64 manifest() const { return m_manifest; }
    void setManifest(qint64 romaneio) { m_manifest = romaneio; }
    // The label of the running operation.
    const QString& actionLabel() const { return m_actionLabel; }
    // The bearer token of the current API.
    const QString& accessToken() const { return m_accessToken; }
    // The last failed call or refusal: what the running operation's call-log row records when it
    // ends in failure. Its status is also that of the last reply that succeeded.
    const CallOutcome& failure() const { return m_failure; }
    // A failure the caller worked out itself from a reply; `refused` as below is left as it is.
    void keepFailure(const CallOutcome& failure) { m_failure = failure; }
    // Set by every refusal and failed step; an "Envia" starts without it.
    bool refused() const { return m_refused; }
    void setRefused(bool refused) { m_refused = refused; }
    MonitoringLayout layout() const { return m_layout; }
    void setLayout(MonitoringLayout layout) { m_layout = layout; }
    db::Session& database() { return m_session; }
    MonitoringLog& log() { return m_log; }
    net::HttpClient& client() { return m_client; }
    // The monitoring service of the layout, as messages name it ("Ravex").
    QString serviceName() const;

    // A line of the log, any secret of the session's calls left out, at most kLineCharacters long.
    void exibirLog(const QString& text, LogColour colour);
    // A peer's text as it may be shown or logged: the secrets of the session's calls left out.
    QString blanked(const QString& text) const { return m_secrets.blanked(text); }

    // Authenticates for the API before an operation: Basic credentials for Trafegus; for PathFind and
    // Ravex the cached token while its resource's pointer is under 120 minutes old by the server's
    // clock, else a new one (stored, logged without secrets). False, with red lines and refused() set, when
    // the client is not ready; a failed token request has then been logged already.
    bool Autenticacao(qint64 idApi, const QString& resourceName);

    // A refusal by the module itself (configuration, trip state): 999, the call and situation named,
    // no request text, the message in red and refused() set. Nothing is raised.
    void refuse(const QString& recurso, const QString& identificador, const QString& message);

    // The resource of a call, or: 999, "Autenticação Pendente", a red line and norva::Abort. `alongside`
    // is opened in the same round trip.
    IntegrationResource lookUpResource(const QString& resourceName, SequenceDraw* alongside = nullptr);

    // Runs one described call: its outcome, completed on success (or as onRuleFailed answers); on
    // failure the failure is kept, a red line written and norva::Abort raised.
    CallOutcome call(const MonitoringCall& description);

    // The failure path of a call: the failure kept, the red line of its prefix and suffix around the
    // reply text, then norva::Abort. Also for a reply that the caller finds wrong after the call.
    [[noreturn]] void failCall(const MonitoringCall& description, int status, const QString& requestText,
                               const QString& replyText);

    // A button handler: stores the label, clears the failure but its status, runs the operation, and
    // when it raises keeps the failure text and writes one call-log row for the resource looked up last.
    // True when the operation ran to its end.
    bool runOperation(const QString& actionButton, const std::function<void()>& operation);

    // The failure rows of this resource leave its pointer where it is (the route query's window).
    void holdPointerOnFailure(const QString& resourceName) { m_heldPointers.append(resourceName.toUpper()); }

    // GravaLogIntegracao for this session's API and load manifest.
    bool logCall(const QString& resourceName, OperationKind kind, const QString& situation, const QString& reply,
                 const QString& request, int status);

    // The Authorization header the next call carries; empty when none.
    QByteArray authorization() const { return m_authorization; }

private:
    bool requestToken(const std::optional<IntegrationResource>& resource, qint64 idApi, const QString& resourceName);
    void knowSecretsOf(const IntegrationResource& resource);
    // After a 401 or 403 to a call made with the cached token: that token dropped and a new one asked
    // for; true when the call can be repeated with it.
    bool renewRefusedToken();
    // GravaLogIntegracao with the session's secrets left out of every text of the row.
    bool writeCallLog(CallLogEntry entry);

    db::Session& m_session;
    MonitoringLog& m_log;
    MonitoringLayout m_layout;
    qint64 m_apiId = 0;
    qint64 m_manifest = 0;
    QString m_actionLabel;
    QString m_accessToken;
    CallOutcome m_failure;
    bool m_refused = false;
    net::HttpClient m_client;
    QByteArray m_authorization;
    // The bearer token in use came from the API's row, not from a request of this session.
    bool m_tokenFromCache = false;
    qint64 m_tokenApi = 0;
    QString m_tokenResource;
    ReplySecrets m_secrets;
    QString m_loadedResource; // the resource whose row the window's Q_ParametrosIntegracao holds
    QStringList m_heldPointers;
};

} // namespace monitoring
