/*
 * Writes one row to the integration log for a call to an external API and, unless the entry
 * forbids it, moves the resource's pointer with it. GravaLogIntegracao fills in a missing log id
 * and resource id, then lets addCallLogRow queue the commands in a batch; callers with a larger
 * unit of work use addCallLogRow directly with both ids set. The status helpers derive the row's
 * texts and its resolve flag from the HTTP status and the failed flag.
 */
#include "monitoring/CallLog.h"

#include "db/Query.h"
#include "db/Sequences.h"
#include "db/StatementBatch.h"
#include "monitoring/IntegrationRegistry.h"
#include "monitoring/MonitoringLog.h"

#include <cmath>

namespace monitoring {

QString operationWord(OperationKind kind)
{
    switch (kind) {
    case OperationKind::Inclusao: return QStringLiteral("INCLUSÃO");
    case OperationKind::Alteracao: return QStringLiteral("ALTERAÇÃO");
    case OperationKind::Consulta: return QStringLiteral("CONSULTA");
    case OperationKind::Exclusao: return QStringLiteral("EXCLUSÃO");
    case OperationKind::Patch: return QStringLiteral("PATCH");
    }
    return QStringLiteral("INCLUSÃO");
}

// The failed flag matters only for 2xx: 200 without it is concluded, while 200 with it matches no
// range and ends as the unknown error. 404 and the module's own 999 count as pending at the
// client, 503 as pending at the server.
QString situacaoDoStatus(int status, bool failed)
{
    if (status >= 200 && status <= 299 && !failed)
        return QStringLiteral("Integração Concluida");
    if ((status >= 300 && status <= 414) || status == 999)
        return QStringLiteral("Integração Pendente (Cliente)");
    if (status >= 500 && status <= 511)
        return QStringLiteral("Integração Pendente (Servidor)");
    return QStringLiteral("ERRO DESCONHECIDO");
}

int resolveIntegracao(int status, bool failed)
{
    return status >= 200 && status <= 299 && !failed ? 0 : 1;
}

QString identificador(const QString& situation, OperationKind kind)
{
    return situation.isEmpty() ? operationWord(kind) : situation + QLatin1Char(' ') + operationWord(kind);
}

bool GravaLogIntegracao(db::Session& session, const CallLogEntry& entry)
{
    CallLogEntry row = entry;
    // A sequence value is never given back, so it is drawn before the row is written, together with the
    // resource lookup when there is one; the row and the pointer then go in one round trip, as one unit.
    std::optional<SequenceDraw> draw;
    // Only prepared here; the value is fetched below, either alongside the resource lookup or by
    // its own open.
    if (row.idLog == 0)
        draw.emplace(session, QString::fromLatin1(kCallLogSequence));
    if (row.idRecurso == 0) {
        const std::optional<IntegrationResource> resource =
            IntegrationRegistry(session).Q_ParametrosIntegracao(row.idApi, row.resourceName, draw ? &*draw : nullptr);
        // Leaves before the batch exists, so neither a row nor a pointer move is written.
        if (!resource)
            return false;
        row.idRecurso = resource->idRecurso;
    } else if (draw) {
        draw->open();
    }
    if (draw)
        row.idLog = draw->values().value(0);
    db::StatementBatch batch(session);
    addCallLogRow(batch, row);
    batch.execute();
    return true;
}

void addCallLogRow(db::StatementBatch& batch, const CallLogEntry& entry)
{
    // The reply is bound once but fills two columns, json_retorno and mensagem_retorno. The
    // timestamp comes from the server's clock in the same text form as the pointer.
    db::Query& insert = batch.add(QStringLiteral(
        "INSERT INTO norva_mat.integracao_log\n"
        "  (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,\n"
        "   json_envio, json_retorno, mensagem_retorno, resolve_integracao)\n"
        "VALUES (:id_integracao_log, :id_integracao_recurso,\n"
        "        TO_CHAR(CLOCK_TIMESTAMP()::timestamp, 'DD/MM/YYYY HH24:MI:SS'), :identificador, :chave,\n"
        "        :situacao, :json_envio, :json_retorno, :json_retorno, :resolve_integracao)"));
    insert.bind(QStringLiteral("id_integracao_log"), entry.idLog);
    insert.bind(QStringLiteral("id_integracao_recurso"), entry.idRecurso);
    insert.bind(QStringLiteral("identificador"), identificador(entry.situation, entry.kind));
    insert.bind(QStringLiteral("chave"), entry.key);
    insert.bind(QStringLiteral("situacao"), situacaoDoStatus(entry.status, entry.failed));
    insert.bind(QStringLiteral("json_envio"), entry.request);
    insert.bind(QStringLiteral("json_retorno"), entry.reply);
    insert.bind(QStringLiteral("resolve_integracao"), resolveIntegracao(entry.status, entry.failed));
    // Queued in the same batch as the insert, so the pointer moves only together with its log row.
    if (entry.movesPointer)
        IntegrationRegistry::addPointerMove(batch, entry.idRecurso);
}

QString elementReplyText(const nlohmann::ordered_json& element, qsizetype replyBytes)
{
    // The replace handler substitutes invalid UTF-8; the default one would throw and lose the log
    // row.
    const QString own = QString::fromStdString(element.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return excerpt(own, kElementReplyCharacters) + QStringLiteral(" (resposta de %1 bytes)").arg(replyBytes);
}

qint64 Sequence(db::Session& session, const QString& sequenceName)
{
    return qint64(ProximoSequencial(session, sequenceName));
}

QString keyText(qint64 key)
{
    return QString::number(key);
}

} // namespace monitoring
