#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class SequenceDraw;

namespace db {
class Session;
class StatementBatch;
}

namespace monitoring {

// One resource of the integration console joined to its API: a row of Q_ParametrosIntegracao.
struct IntegrationResource {
    qint64 idApi = 0;
    QString integracao;      // API name
    QString operador;        // the API's DOMINIO, trimmed: PathFind's operator code
    QString usuario;         // trimmed
    QString senha;           // trimmed
    QString token;           // last token obtained for the API
    QString codigoAplicacao; // Trafegus's code for this installation
    QString nomeRecurso;     // upper-cased
    QString recurso;         // the call's URL, placeholders included
    qint64 idRecurso = 0;
    QString ponteiro;        // the pointer as stored
    QDateTime dataInicial;   // the pointer read, invalid when empty or unreadable

    bool hasCredentials() const { return !usuario.isEmpty() && !senha.isEmpty(); }
};

// The cached token of an API as Q_ValidaToken sees it, judged against the database server's clock.
struct StoredToken {
    QString integracao;
    QString nomeRecurso;
    QString token;          // trimmed
    QString ponteiro;       // time of the resource's last logged call, as stored
    QString validoAte;      // the pointer plus the validity, same form; empty when the pointer is unreadable
    QDateTime agora;        // the server's time when asked

    bool usable() const;
};

// Minutes a token stays valid after its resource's pointer.
constexpr int kTokenValidityMinutes = 120;

// The form of pointers and call-log times: day/month/year, 24-hour time.
QDateTime readPointer(const QString& text);
QString pointerText(const QDateTime& moment);

// Statements on the integration console. Resource names are matched without regard to case.
class IntegrationRegistry {
public:
    explicit IntegrationRegistry(db::Session& session) : m_session(session) {}

    // `alongside`, when given, is opened in the same round trip (a value the call will need next).
    std::optional<IntegrationResource> Q_ParametrosIntegracao(qint64 idApi, const QString& resourceName,
                                                              SequenceDraw* alongside = nullptr);
    std::optional<StoredToken> Q_ValidaToken(qint64 idApi, const QString& resourceName);

    void storeToken(qint64 idApi, const QString& token);
    // A failed renewal leaves no token, so that a pointer moved by its log row cannot revive an old one.
    void forgetToken(qint64 idApi);
    // PONTEIRO_INTEGRACAO := the server's time now, as one command of the batch.
    static void addPointerMove(db::StatementBatch& batch, qint64 idRecurso);

private:
    db::Session& m_session;
};

} // namespace monitoring
