/*
 * Reads and updates the rows that describe each API and its resources, including the API's token
 * and the resource's pointer. A pointer is a server time kept as "dd/mm/yyyy hh24:mi:ss" text;
 * readPointer and pointerText convert it both ways, and token validity is computed from it.
 * Lookups share one SQL template and one opening routine, which can fetch a sequence value
 * alongside. Moving a pointer is only queued in the caller's batch, whereas token changes execute
 * at once.
 */
#include "monitoring/IntegrationRegistry.h"

#include "db/Query.h"
#include "db/Sequences.h"
#include "db/StatementBatch.h"

#include <memory>

#include <QStringList>

#include <optional>

namespace monitoring {

namespace {

// The digits at [from, from + count), or -1 when any is no digit.
int digitsAt(const QString& text, qsizetype from, qsizetype count)
{
    // Builds the number digit by digit, so "27" becomes 2 and then 2 * 10 + 7. The range is not
    // checked here: the caller must have verified the text's length.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// "dd/mm/yyyy hh24:mi:ss" exactly as the server writes it, read without a format parser: every call
// reads a pointer.
std::optional<QDateTime> readCanonicalPointer(const QString& text)
{
    // No value means the text has another shape and the slower parser should try it. This differs
    // from the invalid QDateTime returned further down, which is a final answer.
    if (text.size() != 19 || text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/') || text[10] != QLatin1Char(' ')
        || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
        return std::nullopt;
    // For "05/03/2024 14:07:09" the day is at 0, the month at 3, the year at 6, the hour at 11,
    // the minute at 14 and the second at 17.
    const int day = digitsAt(text, 0, 2), month = digitsAt(text, 3, 2), year = digitsAt(text, 6, 4);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The shape was right but the moment does not exist, as in "31/02/2024 10:00:00", so
    // readPointer returns it as invalid without a second attempt.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime readPointer(const QString& text)
{
    // Wall-clock times of the server compared among themselves: no zone or daylight rule may shift them.
    if (const std::optional<QDateTime> canonical = readCanonicalPointer(text))
        return *canonical;
    // Accepts what the fixed layout refuses, such as surrounding blanks or several blanks between
    // date and time. Anything but exactly two parts, a date without a time included, gives an
    // invalid QDateTime.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    const QDate day = QDate::fromString(parts[0], QStringLiteral("dd/MM/yyyy"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time, Qt::UTC);
}

// The inverse of readPointer; an invalid moment becomes an empty text, which readPointer turns
// back into an invalid one.
QString pointerText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

// The end moment itself still counts as valid: with an end of 10:30:00 the token is usable at
// 10:30:00 but not at 10:30:01. An unreadable end or server time makes the token unusable.
bool StoredToken::usable() const
{
    const QDateTime end = readPointer(validoAte);
    return !token.isEmpty() && end.isValid() && agora.isValid() && agora <= end;
}

namespace {

// A resource row of the API, its name matched without regard to case; `columns` picks what is read.
QString resourceRowStatement(const char* columns)
{
    // Only the column list is inserted as text, and it comes from constants in this code; the name
    // and the API id stay bound parameters.
    return QStringLiteral("SELECT %1\n"
                          "  FROM norva_mat.integracao_recurso r\n"
                          "  JOIN norva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api\n"
                          " WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)\n"
                          "   AND a.id_integracao_api = :id_integracao_api").arg(QLatin1String(columns));
}

// Every call looks its resource up: the statements are built once.
const QString kParametrosIntegracao = resourceRowStatement(
    "a.id_integracao_api, a.nome integracao, TRIM(a.dominio) operador, TRIM(a.usuario) usuario,\n"
    "       TRIM(a.senha) senha, a.token, TRIM(a.codigo_aplicacao) codigo_aplicacao,\n"
    "       UPPER(r.nome_recurso) nome_recurso, r.stored_procedure recurso, r.id_integracao_recurso,\n"
    "       r.ponteiro_integracao");
// The server's clock, not the workstation's, dates the token; read in the pointer's own form.
const QString kValidaToken = resourceRowStatement(
    "a.nome integracao, r.nome_recurso, TRIM(a.token) token, r.ponteiro_integracao ponteiro,\n"
    "       r.frequencia, TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS') agora");

// The text format must stay the one readCanonicalPointer expects, as the value written here is
// read back through it.
const QString kMovePointer = QStringLiteral(
    "UPDATE norva_mat.integracao_recurso\n"
    "   SET ponteiro_integracao = TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS')\n"
    " WHERE id_integracao_recurso = :id_integracao_recurso");

// Returns the query already opened, so callers can test it for rows straight away. With a sequence
// draw given, both are opened together and the draw's value is available to the caller afterwards,
// even when no resource row matches.
std::unique_ptr<db::Query> openResourceRow(db::Session& session, const QString& statement, qint64 idApi,
                                           const QString& resourceName, SequenceDraw* alongside = nullptr)
{
    auto query = std::make_unique<db::Query>(session, statement);
    query->bind(QStringLiteral("nome_recurso"), resourceName);
    query->bind(QStringLiteral("id_integracao_api"), idApi);
    if (alongside)
        SequenceDraw::openWith(*query, {alongside});
    else
        query->open();
    return query;
}

} // namespace

std::optional<IntegrationResource> IntegrationRegistry::Q_ParametrosIntegracao(qint64 idApi, const QString& resourceName,
                                                                               SequenceDraw* alongside)
{
    const auto query = openResourceRow(m_session, kParametrosIntegracao, idApi, resourceName, alongside);
    // No row means that this API has no resource of that name; the callers receive no value rather
    // than an exception.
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
    // Invalid when the stored pointer is empty or unreadable, so users of the date must check it;
    // the raw text stays in ponteiro.
    resource.dataInicial = readPointer(resource.ponteiro);
    return resource;
}

std::optional<StoredToken> IntegrationRegistry::Q_ValidaToken(qint64 idApi, const QString& resourceName)
{
    const auto query = openResourceRow(m_session, kValidaToken, idApi, resourceName);
    if (query->isEmpty())
        return std::nullopt;
    const auto text = [&](const char* column) { return query->value(0, QString::fromLatin1(column)).toString(); };
    StoredToken stored;
    stored.integracao = text("integracao");
    stored.nomeRecurso = text("nome_recurso");
    stored.token = text("token");
    stored.ponteiro = text("ponteiro");
    // The validity period starts at the resource's pointer. If that cannot be read, adding seconds
    // keeps it invalid, the end becomes an empty text and usable answers false.
    stored.validoAte = pointerText(readPointer(stored.ponteiro).addSecs(kTokenValidityMinutes * 60));
    stored.agora = readPointer(text("agora"));
    return stored;
}

// Changes only the token. Its validity is counted from the resource's pointer, which this
// statement leaves alone. The token sits on the API row, so all resources of that API share it.
void IntegrationRegistry::storeToken(qint64 idApi, const QString& token)
{
    db::Query update(m_session, QStringLiteral("UPDATE norva_mat.integracao_api SET token = :token\n"
                                               " WHERE id_integracao_api = :id_integracao_api"));
    update.bind(QStringLiteral("token"), token);
    update.bind(QStringLiteral("id_integracao_api"), idApi);
    update.execute();
}

// Clears the token for every resource of the API, while their pointers keep their values.
void IntegrationRegistry::forgetToken(qint64 idApi)
{
    db::Query update(m_session, QStringLiteral("UPDATE norva_mat.integracao_api SET token = NULL\n"
                                               " WHERE id_integracao_api = :id_integracao_api"));
    update.bind(QStringLiteral("id_integracao_api"), idApi);
    update.execute();
}

// Nothing happens until the caller executes the batch. That lets the move succeed or fail together
// with the other commands, such as the log row from addCallLogRow.
void IntegrationRegistry::addPointerMove(db::StatementBatch& batch, qint64 idRecurso)
{
    batch.add(kMovePointer).bind(QStringLiteral("id_integracao_recurso"), idRecurso);
}

} // namespace monitoring
