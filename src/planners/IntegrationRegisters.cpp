/*
 * Keeps the register of orders and customers already sent to a planner, answers questions about a
 * list of orders, and fills key list 1 for the statements that read it. Both register writers take
 * the same path: draw one id per record, fold the records into RegisterRows, then let registrar
 * upsert them through unnested arrays. Those arrays are matched by position, so ids, keys and
 * value columns must stay the same length. The order queries also send their whole list as one
 * array and so cost one statement however long it is.
 */
#include "planners/IntegrationRegisters.h"

#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/Transaction.h"
#include "db/SharedRoutines.h"
#include "core/Error.h"
#include "planners/OrderChecks.h"
#include "planners/RemittanceFiles.h"
#include "planners/SqlArrays.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// The id is missing from the DO UPDATE part, so an order sent again keeps the id of its first
// registration and the newly drawn one is lost. PostgreSQL refuses to update the same row twice in
// one ON CONFLICT statement, so a key should appear once per call.
const QString kUpsertPedido = QStringLiteral(
    "INSERT INTO norva_ven.pedido_integracao AS pi\n"
    "       (id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)\n"
    "SELECT r.id, r.pedido, r.situacao_pedido, r.situacao_integracao, :NOME_ARQUIVO\n"
    "  FROM unnest(:IDS::bigint[], :PEDIDOS::numeric[], :SITUACOES_PEDIDO::varchar[], :SITUACOES_INTEGRACAO::varchar[])\n"
    "       AS r(id, pedido, situacao_pedido, situacao_integracao)\n"
    "ON CONFLICT (sequencial_pedido) DO UPDATE\n"
    "   SET situacao_pedido = EXCLUDED.situacao_pedido,\n"
    "       situacao_integracao = EXCLUDED.situacao_integracao,\n"
    "       nome_arquivo = EXCLUDED.nome_arquivo");

const QString kUpsertCliente = QStringLiteral(
    "INSERT INTO norva_ven.cliente_integracao AS ci\n"
    "       (id_cliente_integracao, codigo_cliente, situacao_integracao, nome_arquivo)\n"
    "SELECT r.id, r.cliente, r.situacao_integracao, :NOME_ARQUIVO\n"
    "  FROM unnest(:IDS::bigint[], :CLIENTES::numeric[], :SITUACOES_INTEGRACAO::varchar[])\n"
    "       AS r(id, cliente, situacao_integracao)\n"
    "ON CONFLICT (codigo_cliente) DO UPDATE\n"
    "   SET situacao_integracao = EXCLUDED.situacao_integracao,\n"
    "       nome_arquivo = EXCLUDED.nome_arquivo");

// A code held as text in a record, as a number; surrounding blanks are ignored.
QString codigoNumerico(const QString& text)
{
    // Up to 18 digits always fit a signed 64-bit integer, so this short path needs no range check.
    // Longer, signed or decimal texts go through the parse below.
    const QString trimmed = text.trimmed();
    // Plain digits, as codes nearly always are, are a number without parsing one.
    if (!trimmed.isEmpty() && trimmed.size() <= 18
        && std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return trimmed;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw norva::Error(QStringLiteral("'%1' não é um número válido.").arg(trimmed));
    return trimmed;
}

// Qt tells a null QString from an empty one; here an empty text comes out null and other text
// unchanged.
QString nullable(const QString& text) { return text.isEmpty() ? QString() : text; }

QStringList idTexts(const QList<qint64>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (qint64 id : ids)
        texts.append(QString::number(id));
    return texts;
}

// One register row per key: a key met twice keeps its first drawn id and its last values, which is
// where registering the records one by one would leave it.
struct RegisterRows {
    // Entry i of ids, of keys and of each list in columns describes the same register row. columns
    // is held by column, not by row, so that each list can be bound as one array.
    QStringList ids;
    QStringList keys;
    QList<QStringList> columns;

    void add(const QString& id, const QString& key, const QStringList& values)
    {
        // Example: ids 1, 2, 3 with keys 10, 20, 10 and values A, B, C leave ids 1, 2, keys 10, 20
        // and the column C, B. Id 3 is never used.
        const auto found = m_positions.constFind(key);
        if (found != m_positions.constEnd()) {
            for (qsizetype c = 0; c < values.size(); ++c)
                columns[c][*found] = values[c];
            return;
        }
        // The position is the size before the append; inserting after it would point one row too
        // far.
        m_positions.insert(key, ids.size());
        ids.append(id);
        keys.append(key);
        // The first row fixes the number of columns, so later calls must pass as many values.
        if (columns.isEmpty())
            columns.resize(values.size());
        for (qsizetype c = 0; c < values.size(); ++c)
            columns[c].append(values[c]);
    }

private:
    QHash<QString, qsizetype> m_positions;
};

// Runs the upsert for rows [first, last) with keys bound under keyBind and value columns under valueBinds.
void upsert(db::Session& session, const QString& sql, const QString& fileName, const RegisterRows& rows,
            const QString& keyBind, const QStringList& valueBinds, qsizetype first, qsizetype last)
{
    db::Query query(session, sql);
    query.bind(QStringLiteral("NOME_ARQUIVO"), fileName);
    // The same slice is cut from ids, keys and columns. With first 2 and last 3 it is the single
    // row at index 2.
    query.bind(QStringLiteral("IDS"), arrayLiteral(rows.ids.mid(first, last - first)));
    query.bind(keyBind, arrayLiteral(rows.keys.mid(first, last - first)));
    for (qsizetype c = 0; c < valueBinds.size(); ++c)
        query.bind(valueBinds[c], arrayLiteral(rows.columns[c].mid(first, last - first)));
    query.execute();
}

// All rows in one statement; when that fails, row by row in list order so that the rows before the
// failing one stay registered, and the failing row's error is raised.
void registrar(db::Session& session, const QString& sql, const QString& fileName, const RegisterRows& rows,
               const QString& keyBind, const QStringList& valueBinds)
{
    if (rows.ids.isEmpty())
        return;
    // Each attempt under its own savepoint, so a failure leaves the session's transaction usable.
    try {
        // When upsert throws, this transaction goes out of scope without a commit and the loop
        // below starts over from the first row. The error is swallowed because a row that really
        // cannot be written raises it again there.
        db::Transaction all(session);
        upsert(session, sql, fileName, rows, keyBind, valueBinds, 0, rows.ids.size());
        all.commit();
        return;
    } catch (const std::exception&) {
    }
    // With three rows of which the second fails, the first is committed, the second's error leaves
    // the function and the third is not tried. The loop also settles keys that differ as text but
    // are equal as numbers, such as "7" and "007": they clash in the single statement, while here
    // the second simply updates the first.
    for (qsizetype i = 0; i < rows.ids.size(); ++i) {
        db::Transaction one(session);
        upsert(session, sql, fileName, rows, keyBind, valueBinds, i, i + 1);
        one.commit();
    }
}

} // namespace

void GravarPedidoIntegracao(db::Session& session, const QList<RegistroIntegracaoPedido>& pedidos,
                            const QString& fileName)
{
    // Ids are drawn by record count, duplicates included, because the loop below pairs record i
    // with id i.
    const QList<qint64> ids = ProximosSequenciais(session, QStringLiteral("NORVA_VEN.SQ_PEDIDO_INTEGRACAO"),
                                                  int(pedidos.size()));
    const QStringList idTexto = idTexts(ids);
    RegisterRows rows;
    // Every order number is checked before the first upsert, so an invalid one throws with nothing
    // registered by this call.
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        const RegistroIntegracaoPedido& pedido = pedidos[i];
        rows.add(idTexto[i], codigoNumerico(pedido.numeroPedido),
                 {nullable(pedido.situacaoPedido), nullable(pedido.situacaoIntegracao)});
    }
    registrar(session, kUpsertPedido, fileName, rows, QStringLiteral("PEDIDOS"),
              {QStringLiteral("SITUACOES_PEDIDO"), QStringLiteral("SITUACOES_INTEGRACAO")});
}

void GravarClienteIntegracao(db::Session& session, const QList<TClienteRastreador>& clientes, const QString& fileName)
{
    const QList<qint64> ids = ProximosSequenciais(session, QStringLiteral("NORVA_VEN.SQ_CLIENTE_INTEGRACAO"),
                                                  int(clientes.size()));
    const QStringList idTexto = idTexts(ids);
    RegisterRows rows;
    // The text in FCNPJ is what becomes codigo_cliente, so it must be numeric; two records with
    // the same text end up as one row.
    for (qsizetype i = 0; i < clientes.size(); ++i)
        rows.add(idTexto[i], codigoNumerico(clientes[i].FCNPJ), {nullable(clientes[i].FSituacaoIntegracao)});
    registrar(session, kUpsertCliente, fileName, rows, QStringLiteral("CLIENTES"),
              {QStringLiteral("SITUACOES_INTEGRACAO")});
}

QSet<qint64> TravarPedidosJaEnviados(db::Session& session, const QList<qint64>& pedidos)
{
    QSet<qint64> enviados;
    if (pedidos.isEmpty())
        return enviados;
    QStringList numeros;
    for (qint64 pedido : pedidos)
        numeros.append(QString::number(pedido));
    // The locks must come before the read. In the opposite order, another dispatch could register
    // an order between the two statements and it would be sent twice.
    travarPedidos(session, pedidos);
    // A statement of its own: it sees what a dispatch that held the locks before has registered.
    db::Query sent(session, QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM NORVA_VEN.PEDIDO_INTEGRACAO\n"
                                           " WHERE SEQUENCIAL_PEDIDO = ANY(:PEDIDOS::bigint[])"));
    sent.bind(QStringLiteral("PEDIDOS"), arrayLiteral(numeros));
    sent.open();
    for (int row = 0; row < sent.rowCount(); ++row)
        enviados.insert(sent.value(row, 0).toInt());
    return enviados;
}

QList<qint64> PedidosForaDaEmpresa(db::Session& session, qint64 company, const QList<qint64>& pedidos)
{
    QList<qint64> fora;
    if (pedidos.isEmpty())
        return fora;
    QStringList numeros;
    for (qint64 pedido : pedidos)
        numeros.append(QString::number(pedido));
    // The given list drives the query, so a number without an order row is reported too. For 9, 5,
    // 7, with 5 the company's, 9 another company's and 7 unknown, the answer is 7, 9. A number
    // given twice is reported twice.
    db::Query query(session, QStringLiteral("SELECT l.n FROM unnest(:PEDIDOS::numeric[]) AS l(n)\n"
                                            " WHERE NOT EXISTS (SELECT 1 FROM NORVA_VEN.PEDIDO P\n"
                                            "                    WHERE P.SEQUENCIAL_PEDIDO = l.n AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
                                            " ORDER BY l.n"));
    query.bind(QStringLiteral("PEDIDOS"), arrayLiteral(numeros));
    query.bind(QStringLiteral("CODIGO_EMPRESA"), company);
    query.open();
    for (int row = 0; row < query.rowCount(); ++row)
        fora.append(query.value(row, 0).toInt());
    return fora;
}

int CarregarPedidosSelecionados(db::Session& session, const db::Dataset& pedidos, const QList<int>& rows)
{
    // Clearing comes before the early returns, so a closed or empty dataset leaves key list 1
    // empty instead of holding the keys of an earlier selection.
    ApagaClausulaIn(session, 1);
    if (!pedidos.isOpen() || pedidos.isEmpty())
        return 0;
    const int numero = pedidos.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    QStringList numeros;
    // The entries of rows index the dataset directly and must be valid row numbers in it. A value
    // that is not a number throws here, after the clearing and before the insert.
    for (int row : rows)
        numeros.append(codigoNumerico(textoCampo(pedidos.value(row, numero))));
    if (numeros.isEmpty())
        return 0;
    // One statement for the whole list; the rows keep the dataset's order.
    db::Query query(session, QStringLiteral("INSERT INTO norva.clausula_in (chave, numero)\n"
                                            "SELECT 1, n FROM unnest(:NUMEROS::numeric[]) WITH ORDINALITY AS l(n, i)\n"
                                            " ORDER BY i"));
    query.bind(QStringLiteral("NUMEROS"), arrayLiteral(numeros));
    query.execute();
    return int(numeros.size());
}
