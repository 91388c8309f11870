/*
 * Reads and updates the integration register: the API with its credentials and token, and the
 * API's resources with their pointer, a date and time kept as text. Both lookups go through
 * openResourceRow and give no value when the resource is not registered for the API. A token's age
 * is not stored with it: it is counted from the resource's pointer, so storing a token and moving
 * the pointer belong together. readPointer and pointerText are the two directions of the same text
 * form.
 */
#include "trip_monitoring/IntegrationRegistry.h"

#include "db/Query.h"
#include "db/StatementBatch.h"

#include <memory>

#include <QStringList>

namespace trip_monitoring {

QDateTime readPointer(const QString& text)
{
    // Wall-clock times of the server compared among themselves: no zone or daylight rule may shift them.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Exactly two parts are required, a day and a time. Repeated spaces between them are skipped,
    // but a day alone gives an invalid moment, which callers must test for.
    if (parts.size() != 2)
        return {};
    const QDate day = QDate::fromString(parts[0], QStringLiteral("dd/MM/yyyy"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time, Qt::UTC);
}

QString pointerText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

bool StoredToken::usable() const
{
    // The end itself still counts: with validoAte at 10:00:00 a token is usable at 10:00:00 and no
    // longer at 10:00:01. An empty token, or a pointer or clock text that cannot be read, makes it
    // unusable.
    const QDateTime end = readPointer(validoAte);
    return !token.isEmpty() && end.isValid() && agora.isValid() && agora <= end;
}

namespace {

// A resource row of the API, its name matched without regard to case; `columns` picks what is read.
std::unique_ptr<db::Query> openResourceRow(db::Session& session, const QString& columns, qint64 idApi,
                                           const QString& resourceName)
{
    // The column list is pasted into the statement as text, so it must come from constants in this
    // code; the resource name and the API id are bound as parameters.
    auto query = std::make_unique<db::Query>(session, QStringLiteral(
        "SELECT %1\n"
        "  FROM norva_mat.integracao_recurso r\n"
        "  JOIN norva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api\n"
        " WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)\n"
        "   AND a.id_integracao_api = :id_integracao_api").arg(columns));
    query->bind(QStringLiteral("nome_recurso"), resourceName);
    query->bind(QStringLiteral("id_integracao_api"), idApi);
    query->open();
    return query;
}

} // namespace

std::optional<IntegrationResource> IntegrationRegistry::Q_ParametrosIntegracao(qint64 idApi, const QString& resourceName)
{
    const auto query = openResourceRow(m_session, QStringLiteral(
        "a.id_integracao_api, a.nome integracao, TRIM(a.dominio) operador, TRIM(a.usuario) usuario,\n"
        "       TRIM(a.senha) senha, a.token, TRIM(a.codigo_aplicacao) codigo_aplicacao,\n"
        "       UPPER(r.nome_recurso) nome_recurso, r.stored_procedure recurso, r.id_integracao_recurso,\n"
        "       r.ponteiro_integracao"), idApi, resourceName);
    // An unregistered resource is told apart from one whose fields are blank: the first gives no
    // value, the second a resource with empty texts.
    if (query->isEmpty())
        return std::nullopt;
    const auto text = [&](const char* column) { return query->value(0, QString::fromLatin1(column)).toString(); };
    IntegrationResource resource;
    resource.idApi = query->value(0, QStringLiteral("id_integracao_api")).toInt();
    resource.integracao = text("integracao");
    resource.operador = text("operador");
    resource.usuario = text("usuario");
    resource.senha = text("senha");
    resource.token = text("token");
    resource.codigoAplicacao = text("codigo_aplicacao");
    resource.nomeRecurso = text("nome_recurso");
    resource.recurso = text("recurso");
    resource.idRecurso = query->value(0, QStringLiteral("id_integracao_recurso")).toInt();
    resource.ponteiro = text("ponteiro_integracao");
    // The pointer is kept both as stored and as a moment; the moment is invalid when the text is
    // empty or in another form.
    resource.dataInicial = readPointer(resource.ponteiro);
    return resource;
}

std::optional<StoredToken> IntegrationRegistry::Q_ValidaToken(qint64 idApi, const QString& resourceName)
{
    // The server's clock, not the workstation's, dates the token; read in the pointer's own form.
    const auto query = openResourceRow(m_session, QStringLiteral(
        "a.nome integracao, r.nome_recurso, TRIM(a.token) token, r.ponteiro_integracao ponteiro,\n"
        "       r.frequencia, TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS') agora"), idApi, resourceName);
    if (query->isEmpty())
        return std::nullopt;
    const auto text = [&](const char* column) { return query->value(0, QString::fromLatin1(column)).toString(); };
    StoredToken stored;
    stored.integracao = text("integracao");
    stored.nomeRecurso = text("nome_recurso");
    stored.token = text("token");
    stored.ponteiro = text("ponteiro");
    // The validity runs from the pointer for kTokenValidityMinutes, turned into seconds. An
    // unreadable pointer stays invalid through the addition and gives an empty text, which
    // usable() then rejects.
    stored.validoAte = pointerText(readPointer(stored.ponteiro).addSecs(kTokenValidityMinutes * 60));
    stored.agora = readPointer(text("agora"));
    return stored;
}

void IntegrationRegistry::storeToken(qint64 idApi, const QString& token)
{
    // Only the token changes here. Until the resource's pointer is moved as well, the new token is
    // dated by the old pointer and may count as expired.
    db::Query update(m_session, QStringLiteral("UPDATE norva_mat.integracao_api SET token = :token\n"
                                               " WHERE id_integracao_api = :id_integracao_api"));
    update.bind(QStringLiteral("token"), token);
    update.bind(QStringLiteral("id_integracao_api"), idApi);
    update.execute();
}

void IntegrationRegistry::forgetToken(qint64 idApi)
{
    // A null token makes the next check fail whatever the pointer says, which forces a new
    // authentication.
    db::Query update(m_session, QStringLiteral("UPDATE norva_mat.integracao_api SET token = NULL\n"
                                               " WHERE id_integracao_api = :id_integracao_api"));
    update.bind(QStringLiteral("id_integracao_api"), idApi);
    update.execute();
}

namespace {

// The server writes the pointer in the same day and time form that readPointer expects, so the two
// must change together. CLOCK_TIMESTAMP gives the time at which the statement runs, not the start
// of its transaction.
const QString kMovePointer = QStringLiteral(
    "UPDATE norva_mat.integracao_recurso\n"
    "   SET ponteiro_integracao = TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS')\n"
    " WHERE id_integracao_recurso = :id_integracao_recurso");

} // namespace

void IntegrationRegistry::addPointerMove(db::StatementBatch& batch, qint64 idRecurso)
{
    // The move is only queued; it takes effect when the batch runs, along with the batch's other
    // commands.
    batch.add(kMovePointer).bind(QStringLiteral("id_integracao_recurso"), idRecurso);
}

} // namespace trip_monitoring
