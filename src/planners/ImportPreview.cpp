#include "planners/ImportPreview.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "planners/ReturnImportRun.h"
#include "planners/OrderStatements.h"
#include "planners/Planner.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"

namespace {

// Boxes are kept as lines, questions answered Yes, no file chosen: the preview shows nothing itself.
class CollectingDialogs : public platform::Dialogs {
public:
    explicit CollectingDialogs(QStringList& lines) : m_lines(lines) {}
    void information(const QString& text, const QString&) override { m_lines << QStringLiteral("informação: ") + text; }
    void warning(const QString& text, const QString&) override { m_lines << QStringLiteral("aviso: ") + text; }
    void error(const QString& text, const QString&) override { m_lines << QStringLiteral("erro: ") + text; }
    bool question(const QString&, const QString&) override { return true; }
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }

private:
    QStringList& m_lines;
};

QString manifestsStatement()
{
    return QStringLiteral(
               "SELECT RO.SEQUENCIAL_ROMANEIO, COALESCE(NULLIF(RO.PLACA_VEICULO, ''), NULLIF(E.NUMERO_PLACA, ''), R.PLACA) PLACA,\n"
               "       P.SEQUENCIAL_PEDIDO,\n"
               "       COALESCE(P.ORDEM_CARREGAMENTO, R.ORDEM_CARREGAMENTO) ORDEM,\n"
               "       COALESCE(M.PESO, 0) PESO, COALESCE(M.VALOR, 0) VALOR\n"
               "  FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R\n"
               "  JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
               "  JOIN NORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
               "  LEFT JOIN NORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = RO.CODIGO_VEICULO\n"
               "  LEFT JOIN LATERAL (SELECT SUM(%1) PESO, SUM(%2) VALOR\n"
               "                       FROM NORVA_VEN.ITEM_PEDIDO IT\n"
               "                       LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               "                      WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) M ON TRUE\n"
               " WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR\n"
               " ORDER BY RO.SEQUENCIAL_ROMANEIO, ORDEM NULLS LAST, P.SEQUENCIAL_PEDIDO")
        .arg(OrderStatements::itemWeight(), OrderStatements::itemValue());
}

} // namespace

QList<PreviewManifest> importedManifests(db::Session& session, qint64 registerId)
{
    QList<PreviewManifest> manifests;
    if (registerId <= 0)
        return manifests;
    db::Query query(session, manifestsStatement());
    query.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), registerId);
    query.open();
    for (int row = 0; row < query.rowCount(); ++row) {
        const qint64 romaneio = query.value(row, 0).toInt();
        if (manifests.isEmpty() || manifests.last().romaneio != romaneio)
            manifests.append(PreviewManifest{romaneio, query.value(row, 1).toString().trimmed(), {}, 0, 0});
        PreviewManifest& manifest = manifests.last();
        manifest.pedidos.append(query.value(row, 2).toInt());
        manifest.peso += query.value(row, 4).toDouble();
        manifest.valor += query.value(row, 5).toDouble();
    }
    return manifests;
}

ImportPreview previewReturn(RoutingContext& context, const ImportRequest& request)
{
    ImportPreview preview;
    if (plannerFor(request.layout).capabilities().returnSource == ReturnSource::File)
        preview.previous = return_digest::findImportOfFile(context.session(), request.company, request.path);

    CollectingDialogs dialogs(preview.messages);
    RoutingContext quiet(context.session(), dialogs, context.progress(), context.parameters());
    // Everything the import does, committed or not, happens inside this transaction (its own commits
    // only release savepoints of it), and this transaction is never committed.
    db::Transaction never(context.session());
    try {
        ImportResult result = importReturn(quiet, request);
        preview.outcome = result.outcome;
        if (result.run) {
            if (result.outcome.kind() != ImportOutcome::Kind::Abandoned) {
                const InconsistencyList& list = result.run->inconsistencias();
                for (int row = 0; row < list.count(); ++row)
                    preview.inconsistencies.append(list.at(row));
            }
            preview.manifests = importedManifests(context.session(), qint64(result.run->registerId()));
        }
    } catch (...) {
        never.rollback();
        throw;
    }
    never.rollback();
    return preview;
}

QString previewLine(const PreviewManifest& manifest)
{
    QStringList pedidos;
    for (qint64 pedido : manifest.pedidos)
        pedidos << QString::number(pedido);
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(manifest.romaneio)
        .arg(manifest.placa, pedidos.join(u','))
        .arg(manifest.peso, 0, 'f', 3)
        .arg(manifest.valor, 0, 'f', 2);
}

QString inconsistencyLine(const ReturnInconsistency& record)
{
    QString descricao = record.descricao;
    descricao.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    descricao.replace(u'\r', u' ');
    descricao.replace(u'\n', u' ');
    descricao.replace(u'\t', u' ');
    return QStringLiteral("%1\t%2\t%3").arg(qint64(record.pedido)).arg(record.placa, descricao);
}
