/*
 * Finds out what a return import would do by running the real one and undoing it, and reads back
 * the manifests that hold an import's orders. previewReturn swaps in dialogs that collect text,
 * calls importReturn inside an outer transaction, copies the outcome out and rolls back.
 * importedManifests folds one row per order into manifests and depends on the sort order of its
 * statement. The two line functions turn results into tab-separated text.
 */
#include "planners/ImportPreview.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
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
    // The first plate that is not empty wins: the manifest's, then the vehicle's, then the one in
    // the return, which is taken as it is. The lateral subquery sums the items per order, so an
    // order with three items still gives one row, and an order without items weighs 0. Sorting by
    // manifest first keeps the rows of a manifest together, which importedManifests needs.
    return QStringLiteral(
               "SELECT RO.SEQUENCIAL_ROMANEIO, COALESCE(NULLIF(RO.PLACA_VEICULO, ''), NULLIF(E.NUMERO_PLACA, ''), R.PLACA) PLACA,\n"
               "       P.SEQUENCIAL_PEDIDO,\n"
               "       COALESCE(P.ORDEM_CARREGAMENTO, R.ORDEM_CARREGAMENTO) ORDEM,\n"
               "       COALESCE(M.PESO, 0) PESO, COALESCE(M.VALOR, 0) VALOR, C.RAZAO_SOCIAL,\n"
               "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CIDADE ELSE L.CIDADE END CIDADE\n"
               "  FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R\n"
               "  JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
               "  JOIN NORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
               "  LEFT JOIN NORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = RO.CODIGO_VEICULO\n"
               "  LEFT JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
               "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "  LEFT JOIN LATERAL (SELECT SUM(%1) PESO, SUM(%2) VALOR\n"
               "                       FROM NORVA_VEN.ITEM_PEDIDO IT\n"
               "                       LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               "                      WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) M ON TRUE\n"
               " WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR\n"
               " ORDER BY RO.SEQUENCIAL_ROMANEIO, ORDEM NULLS LAST, P.SEQUENCIAL_PEDIDO")
        .arg(OrderStatements::itemWeight(), OrderStatements::itemValue());
}

} // namespace

QList<ImportedManifest> importedManifests(db::Session& session, qint64 registerId)
{
    QList<ImportedManifest> manifests;
    if (registerId <= 0)
        return manifests;
    db::Query query(session, manifestsStatement());
    query.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), registerId);
    query.open();
    for (int row = 0; row < query.rowCount(); ++row) {
        const qint64 romaneio = query.value(row, 0).toInt();
        // Rows arrive sorted by manifest, so a changed number starts a new entry: rows 7, 7, 9
        // give two manifests, with two orders and one.
        if (manifests.isEmpty() || manifests.last().romaneio != romaneio)
            manifests.append(ImportedManifest{romaneio, query.value(row, 1).toString().trimmed(), {}, 0, 0, {}});
        PreviewManifest& manifest = manifests.last();
        manifest.pedidos.append(query.value(row, 2).toInt());
        manifest.peso += query.value(row, 4).toDouble();
        manifest.valor += query.value(row, 5).toDouble();
        manifest.paradas.append(ManifestStop{query.value(row, 6).toString().trimmed(), query.value(row, 7).toString().trimmed()});
    }
    return manifests;
}

ImportPreview previewReturn(RoutingContext& context, const ImportRequest& request)
{
    ImportPreview preview;
    // The lookup applies to planners whose return is a file, and it runs before the import so that
    // the trial's own register row cannot be found as an earlier import.
    if (plannerFor(request.layout).capabilities().returnSource == ReturnSource::File)
        preview.previous = return_digest::findImportOfFile(context.session(), request.company, request.path);

    CollectingDialogs dialogs(preview.messages);
    // The second context shares the session, so the import's work falls under the transaction
    // opened next; only the dialogs differ.
    RoutingContext quiet(context.session(), dialogs, context.progress(), context.parameters());
    // Everything the import does, committed or not, happens inside this transaction (its own commits
    // only release savepoints of it), and this transaction is never committed.
    db::Transaction never(context.session());
    try {
        ImportResult result = importReturn(quiet, request);
        preview.outcome = result.outcome;
        if (result.outcome.kind() != ImportOutcome::Kind::Abandoned)
            preview.inconsistencies = result.inconsistencies;
        preview.manifests = result.manifests;
    } catch (...) {
        never.rollback();
        throw;
    }
    // The results are already copied into preview, so undoing the rows loses nothing the caller
    // gets.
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
    // CR LF is replaced before the single characters, so a Windows line end becomes one space and
    // not two; tabs go too because they separate the fields.
    descricao.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    descricao.replace(u'\r', u' ');
    descricao.replace(u'\n', u' ');
    descricao.replace(u'\t', u' ');
    // Filling in plate and message in one call keeps a "%3" inside the plate from being replaced
    // by the message.
    return QStringLiteral("%1\t%2\t%3").arg(qint64(record.pedido)).arg(record.placa, descricao);
}
