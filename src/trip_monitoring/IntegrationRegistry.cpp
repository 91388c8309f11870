#include "trip_monitoring/IntegrationRegistry.h"

#include "db/Query.h"

#include <QStringList>

namespace trip_monitoring {

QDateTime readPointer(const QString& text)
{
    // Wall-clock times of the server compared among themselves: no zone or daylight rule may shift them.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
    const QDateTime end = readPointer(validoAte);
    return !token.isEmpty() && end.isValid() && agora.isValid() && agora <= end;
}

std::optional<IntegrationResource> IntegrationRegistry::Q_ParametrosIntegracao(qint64 idApi, const QString& resourceName)
{
    db::Query query(m_session, QStringLiteral(
        "SELECT a.id_integracao_api, a.nome integracao, TRIM(a.dominio) operador, TRIM(a.usuario) usuario,\n"
        "       TRIM(a.senha) senha, a.token, TRIM(a.codigo_aplicacao) codigo_aplicacao,\n"
        "       UPPER(r.nome_recurso) nome_recurso, r.stored_procedure recurso, r.id_integracao_recurso,\n"
        "       r.ponteiro_integracao\n"
        "  FROM norva_mat.integracao_recurso r\n"
        "  JOIN norva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api\n"
        " WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)\n"
        "   AND a.id_integracao_api = :id_integracao_api"));
    query.bind(QStringLiteral("nome_recurso"), resourceName);
    query.bind(QStringLiteral("id_integracao_api"), idApi);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    IntegrationResource resource;
    resource.idApi = query.value(0, QStringLiteral("id_integracao_api")).toInt();
    resource.integracao = query.value(0, QStringLiteral("integracao")).toString();
    resource.operador = query.value(0, QStringLiteral("operador")).toString();
    resource.usuario = query.value(0, QStringLiteral("usuario")).toString();
    resource.senha = query.value(0, QStringLiteral("senha")).toString();
    resource.token = query.value(0, QStringLiteral("token")).toString();
    resource.codigoAplicacao = query.value(0, QStringLiteral("codigo_aplicacao")).toString();
    resource.nomeRecurso = query.value(0, QStringLiteral("nome_recurso")).toString();
    resource.recurso = query.value(0, QStringLiteral("recurso")).toString();
    resource.idRecurso = query.value(0, QStringLiteral("id_integracao_recurso")).toInt();
    resource.ponteiro = query.value(0, QStringLiteral("ponteiro_integracao")).toString();
    resource.dataInicial = readPointer(resource.ponteiro);
    return resource;
}

std::optional<StoredToken> IntegrationRegistry::Q_ValidaToken(qint64 idApi, const QString& resourceName)
{
    // The server's clock, not the workstation's, dates the token; read in the pointer's own form.
    db::Query query(m_session, QStringLiteral(
        "SELECT a.nome integracao, r.nome_recurso, TRIM(a.token) token, r.ponteiro_integracao ponteiro,\n"
        "       r.frequencia, TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS') agora\n"
        "  FROM norva_mat.integracao_recurso r\n"
        "  JOIN norva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api\n"
        " WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)\n"
        "   AND a.id_integracao_api = :id_integracao_api"));
    query.bind(QStringLiteral("nome_recurso"), resourceName);
    query.bind(QStringLiteral("id_integracao_api"), idApi);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    StoredToken stored;
    stored.integracao = query.value(0, QStringLiteral("integracao")).toString();
    stored.nomeRecurso = query.value(0, QStringLiteral("nome_recurso")).toString();
    stored.token = query.value(0, QStringLiteral("token")).toString();
    stored.ponteiro = query.value(0, QStringLiteral("ponteiro")).toString();
    stored.validoAte = pointerText(readPointer(stored.ponteiro).addSecs(kTokenValidityMinutes * 60));
    stored.agora = readPointer(query.value(0, QStringLiteral("agora")).toString());
    return stored;
}

void IntegrationRegistry::storeToken(qint64 idApi, const QString& token)
{
    db::Query update(m_session, QStringLiteral("UPDATE norva_mat.integracao_api SET token = :token\n"
                                               " WHERE id_integracao_api = :id_integracao_api"));
    update.bind(QStringLiteral("token"), token);
    update.bind(QStringLiteral("id_integracao_api"), idApi);
    update.execute();
}

void IntegrationRegistry::forgetToken(qint64 idApi)
{
    db::Query update(m_session, QStringLiteral("UPDATE norva_mat.integracao_api SET token = NULL\n"
                                               " WHERE id_integracao_api = :id_integracao_api"));
    update.bind(QStringLiteral("id_integracao_api"), idApi);
    update.execute();
}

void IntegrationRegistry::movePointer(qint64 idRecurso)
{
    db::Query update(m_session, QStringLiteral(
        "UPDATE norva_mat.integracao_recurso\n"
        "   SET ponteiro_integracao = TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS')\n"
        " WHERE id_integracao_recurso = :id_integracao_recurso"));
    update.bind(QStringLiteral("id_integracao_recurso"), idRecurso);
    update.execute();
}

} // namespace trip_monitoring
