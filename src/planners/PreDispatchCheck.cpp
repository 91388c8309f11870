/*
 * Examines a list of orders before dispatch and collects, per order, the problems that would
 * refuse, drop or damage it. checkOrders drives the work: one statement brings a row per order for
 * the checks on order, customer and place, a second brings products without a box quantity, and
 * for layouts that ask for it the remittance statements are run to measure values against their
 * record fields. All steps add to one shared Findings object. The order rows must be read first,
 * because the later steps use the orders found and the customer-to-orders map gathered there.
 */
#include "planners/PreDispatchCheck.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "planners/OrderStatements.h"
#include "planners/Planner.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/SqlArrays.h"
#include "planners/pathfind/U_ExportacaoPathFindClientes.h"
#include "planners/pathfind/U_ExportacaoPathFindPedidos.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Number of the key list that checkOrders clears and fills; both calls must name the same one.
constexpr int kKeyList = 1;

// The customer is the shipment customer when the order has one, else the ordering customer. The
// left joins keep orders without a delivery place or integration row. The lateral subquery yields
// one row even for an order without items, with ITENS 0 and null totals. Should an order have
// several integration rows it comes back several times, and Findings drops the repeated messages.
QString orderStatement()
{
    using RemittanceStatements::efetivo;
    return QStringLiteral(
               "SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, P.SITUACAO_SINTEGRA, P.SEQUENCIAL_ROMANEIO,\n"
               "       C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, C.SITUACAO SITUACAO_CLIENTE,\n"
               "       L.SEQUENCIAL_LOCAL_ENTREGA, L.DESCRICAO LOCAL_ENTREGA,\n"
               "       %1 LATITUDE, %2 LONGITUDE, %3 CEP, %4 UF,\n"
               "       PI.SITUACAO_INTEGRACAO, PI.NOME_ARQUIVO,\n"
               "       T.ITENS, T.TOTAL_QTDE, T.TOTAL_PESO\n"
               "  FROM NORVA_VEN.PEDIDO P\n"
               "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
               "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "  LEFT JOIN NORVA_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "  LEFT JOIN LATERAL (SELECT COUNT(*) ITENS, SUM(%5) TOTAL_QTDE, SUM(%6) TOTAL_PESO\n"
               "                       FROM NORVA_VEN.ITEM_PEDIDO IT\n"
               "                       LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               "                      WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) T ON TRUE\n"
               " WHERE P.SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS numeric[]))")
        .arg(efetivo(QStringLiteral("LATITUDE")), efetivo(QStringLiteral("LONGITUDE")), efetivo(QStringLiteral("CEP")),
             efetivo(QStringLiteral("UF")), OrderStatements::itemUnits(), OrderStatements::itemWeight());
}

// A null box quantity counts as 0, so null, zero and negative are all returned. The column order
// matters: checkProducts reads the columns by position.
QString productStatement()
{
    return QStringLiteral(
        "SELECT IT.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO, PR.DESCRICAO, PR.QUANTIDADE_CAIXA\n"
        "  FROM NORVA_VEN.ITEM_PEDIDO IT\n"
        "  JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
        " WHERE IT.SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS numeric[]))\n"
        "   AND COALESCE(PR.QUANTIDADE_CAIXA, 0) <= 0\n"
        " ORDER BY IT.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO");
}

std::optional<double> coordinate(QString text)
{
    text = text.trimmed().replace(u',', u'.');
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Collects findings grouped by order and drops exact repeats, so the checks may report the same
// thing for several rows without counting.
class Findings {
public:
    void add(qint64 pedido, const QString& campo, const QString& mensagem)
    {
        // The key joins order, field and message, so the same message under another field or order
        // is still kept. The two texts go into a single arg call so that a "%" sequence inside the
        // first is not taken for a placeholder.
        const QString key = QStringLiteral("%1\t%2\t%3").arg(pedido).arg(campo, mensagem);
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_byOrder[pedido].append(CheckFinding{pedido, campo, mensagem});
    }
    // The hash has no useful order of its own, so the result follows the caller's list; within one
    // order, findings stay in the order they were added. An order without findings adds nothing,
    // and one listed twice has its findings twice.
    QList<CheckFinding> inOrder(const QList<qint64>& orders) const
    {
        QList<CheckFinding> all;
        for (qint64 pedido : orders)
            all += m_byOrder.value(pedido);
        return all;
    }

private:
    QSet<QString> m_seen;
    QHash<qint64, QList<CheckFinding>> m_byOrder;
};

// The place the stop is at: the delivery place when the order names one, else the customer.
QString whose(const db::Query& row, int r)
{
    const db::Value place = row.value(r, QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"));
    if (!place.isNull())
        return QStringLiteral("O local de entrega %1 (%2)").arg(place.toInt()).arg(row.value(r, QStringLiteral("LOCAL_ENTREGA")).toString());
    return QStringLiteral("O cliente %1 (%2)").arg(row.value(r, QStringLiteral("CODIGO_CLIENTE")).toInt())
        .arg(row.value(r, QStringLiteral("RAZAO_SOCIAL")).toString());
}

// Checks what can be judged from the order row alone. Besides the findings it fills two outputs
// for later steps: found, from which checkOrders tells the missing orders, and ordersOfCustomer,
// which leads from a customer record back to its orders.
void checkOrderRows(db::Session& session, qint64 company, const QString& pedidos, Findings& findings,
                    QHash<qint64, QList<qint64>>& ordersOfCustomer, QSet<qint64>& found)
{
    db::Query rows(session, orderStatement());
    rows.bind(QStringLiteral("PEDIDOS"), pedidos);
    rows.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 pedido = rows.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
        found.insert(pedido);
        ordersOfCustomer[rows.value(r, QStringLiteral("CODIGO_CLIENTE")).toInt()].append(pedido);
        const qint64 empresa = rows.value(r, QStringLiteral("CODIGO_EMPRESA")).toInt();
        if (empresa != company)
            findings.add(pedido, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("O pedido é da empresa %1, não da empresa %2.").arg(empresa).arg(company));
        if (rows.value(r, QStringLiteral("SITUACAO_INTEGRACAO")).toString() == QLatin1String("E"))
            findings.add(pedido, QStringLiteral("PEDIDO_INTEGRACAO"),
                         QStringLiteral("O pedido já foi enviado ao roteirizador (arquivo %1).")
                             .arg(rows.value(r, QStringLiteral("NOME_ARQUIVO")).toString()));
        const db::Value romaneio = rows.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO"));
        // Null and 0 both mean that the order is in no manifest.
        if (!romaneio.isNull() && romaneio.toInt() > 0)
            findings.add(pedido, QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("O pedido já está no romaneio %1.").arg(romaneio.toInt()));

        // This text names the customer even when the goods go to a delivery place, because the two
        // checks below concern the customer; the address checks use whose() instead.
        const QString cliente = QStringLiteral("O cliente %1 (%2)").arg(rows.value(r, QStringLiteral("CODIGO_CLIENTE")).toInt())
                                    .arg(rows.value(r, QStringLiteral("RAZAO_SOCIAL")).toString());
        if (rows.value(r, QStringLiteral("SITUACAO_SINTEGRA")).toString() == QLatin1String("B"))
            findings.add(pedido, QStringLiteral("SITUACAO_SINTEGRA"), cliente + QStringLiteral(" está bloqueado pela consulta da SEFAZ."));
        const QString situacao = rows.value(r, QStringLiteral("SITUACAO_CLIENTE")).toString();
        // Any value other than 'A' counts as inactive, a blank one included.
        if (situacao != QLatin1String("A"))
            findings.add(pedido, QStringLiteral("SITUACAO"), cliente + QStringLiteral(" não está ativo (situação %1).").arg(situacao));

        const QString local = whose(rows, r);
        const QString latitude = rows.value(r, QStringLiteral("LATITUDE")).toString();
        const QString longitude = rows.value(r, QStringLiteral("LONGITUDE")).toString();
        // One blank coordinate is enough to count as missing. Blanks are sorted out first so that
        // "missing" and "invalid" get different messages.
        if (latitude.trimmed().isEmpty() || longitude.trimmed().isEmpty()) {
            findings.add(pedido, QStringLiteral("LATITUDE/LONGITUDE"), local + QStringLiteral(" não tem coordenadas."));
        } else {
            const auto lat = coordinate(latitude);
            const auto lon = coordinate(longitude);
            // The empty optionals are tested before they are read. The limits themselves pass:
            // latitude 90 is accepted, 90.1 is not. The pair 0, 0 is refused, but a single zero is
            // valid, so 0 and -51.5 pass.
            if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180 || (*lat == 0 && *lon == 0))
                findings.add(pedido, QStringLiteral("LATITUDE/LONGITUDE"),
                             local + QStringLiteral(" tem coordenadas inválidas (%1, %2).").arg(latitude, longitude));
        }
        QString cep = rows.value(r, QStringLiteral("CEP")).toString();
        // Only digits count, so "12345-678" has 8 and passes, while "1234-567" has 7 and is
        // reported. The message shows the text as stored.
        cep.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (cep.isEmpty())
            findings.add(pedido, QStringLiteral("CEP"), local + QStringLiteral(" não tem CEP."));
        else if (cep.size() != 8)
            findings.add(pedido, QStringLiteral("CEP"), local + QStringLiteral(" tem um CEP que não tem 8 dígitos (%1).")
                                                                .arg(rows.value(r, QStringLiteral("CEP")).toString()));
        const QString uf = rows.value(r, QStringLiteral("UF")).toString().trimmed();
        // "EX" in any letter case marks a foreign place. Both cases share one finding because the
        // result is the same: the customer is left out of the customer file.
        if (uf.isEmpty() || uf.compare(QLatin1String("EX"), Qt::CaseInsensitive) == 0)
            findings.add(pedido, QStringLiteral("UF"),
                         local + (uf.isEmpty() ? QStringLiteral(" não tem UF") : QStringLiteral(" fica no exterior"))
                             + QStringLiteral(": não vai no arquivo de clientes."));

        const qint64 itens = rows.value(r, QStringLiteral("ITENS")).toInt();
        if (itens == 0) {
            findings.add(pedido, QStringLiteral("ITENS"), QStringLiteral("O pedido não tem itens."));
            // Without items both totals are null, so the weight and volume checks would only add
            // noise to the finding just made.
            continue;
        }
        if (rows.value(r, QStringLiteral("TOTAL_PESO")).toDouble() <= 0)
            findings.add(pedido, QStringLiteral("TOTAL_PESO"), QStringLiteral("O peso do pedido é zero."));
        if (rows.value(r, QStringLiteral("TOTAL_QTDE")).toDouble() <= 0)
            findings.add(pedido, QStringLiteral("TOTAL_QTDE"), QStringLiteral("A quantidade de volumes do pedido é zero."));
    }
}

// A product on several lines of one order gives the same text each time, which Findings reduces to
// one entry.
void checkProducts(db::Session& session, const QString& pedidos, Findings& findings)
{
    db::Query rows(session, productStatement());
    rows.bind(QStringLiteral("PEDIDOS"), pedidos);
    rows.open();
    for (int r = 0; r < rows.rowCount(); ++r)
        findings.add(rows.value(r, 0).toInt(), QStringLiteral("QUANTIDADE_CAIXA"),
                     QStringLiteral("O produto %1 (%2) não tem quantidade por caixa.")
                         .arg(rows.value(r, 1).toString(), rows.value(r, 2).toString()));
}

// Every field of the layout against the rows: numbers that do not fit and texts that would be cut.
void checkWidths(const platform::RecordLayout& layout, const db::Query& rows, const QString& recordName,
                 const std::function<QList<qint64>(int row)>& ordersOf, Findings& findings)
{
    // The file writers read their rows through the same class, so what is measured here is the
    // text that would be written.
    const DatasetRows texts(rows);
    for (const platform::RecordField& field : layout.fields) {
        // Fields without a column hold fixed content, those without a width have no limit, and
        // Uncut ones are not shortened: none of them can lose data.
        if (field.column.isEmpty() || field.width <= 0 || (field.transforms & platform::RecordField::Uncut))
            continue;
        const int column = rows.columnIndex(field.column);
        // A layout column that the dataset lacks is passed over here instead of raising an error.
        if (column < 0)
            continue;
        // A copy of the field that formats without cutting, which shows the length the text has
        // after its transforms. With width 10, a text that formats to 14 characters is reported;
        // one that trimming brings down to 10 is not.
        platform::RecordField whole = field;
        whole.transforms |= platform::RecordField::Uncut;
        for (int r = 0; r < texts.rowCount(); ++r) {
            const QString value = texts.text(r, column);
            QString message;
            // Overflow is tested first because it stops the whole file, whereas a long text merely
            // loses its end. Zero-filled fields are left to this test and skip the length
            // comparison below.
            if (field.overflows(value))
                message = QStringLiteral("O valor %1 não cabe nas %2 posições do campo %3 do registro de %4: o arquivo não seria gerado.")
                              .arg(value.trimmed()).arg(field.width).arg(field.column, recordName);
            else if (!(field.transforms & platform::RecordField::ZeroFill) && whole.format(value).size() > field.width)
                message = QStringLiteral("O texto \"%1\" tem %2 caracteres e o campo %3 do registro de %4 tem %5: seria cortado.")
                              .arg(value.trimmed()).arg(whole.format(value).size()).arg(field.column, recordName).arg(field.width);
            if (message.isEmpty())
                continue;
            // One record can serve several orders, and each of them gets the finding. If ordersOf
            // knows no order for the row, nothing is reported.
            for (qint64 pedido : ordersOf(r))
                findings.add(pedido, field.column, message);
        }
    }
}

// Runs the four remittance statements and measures their rows. They are bound to the company
// alone, so the key list must already hold the orders when this is called.
void checkPathFindWidths(db::Session& session, qint64 company, const QHash<qint64, QList<qint64>>& ordersOfCustomer,
                         Findings& findings)
{
    // Opens a statement for the company and hands over ownership; the query must outlive its
    // checkWidths call, whose lambda reads from it by row.
    const auto bound = [&](const QString& sql) {
        auto query = std::make_unique<db::Query>(session, sql);
        query->bind(QStringLiteral("CODIGO_EMPRESA"), company);
        query->open();
        return query;
    };
    const auto clientes = bound(RemittanceStatements::qryRemessaCliente());
    const int codigoCliente = clientes->columnIndex(QStringLiteral("CODIGO_CLIENTE"));
    // A customer row carries no order number, so the map from checkOrderRows supplies the orders.
    // Both sides use the same code: the shipment customer if there is one.
    checkWidths(registroClienteRemessa(), *clientes, QStringLiteral("cliente"),
                [&](int r) { return ordersOfCustomer.value(clientes->value(r, codigoCliente).toInt()); }, findings);

    const auto pedidos = bound(RemittanceStatements::qryRemessaPedido());
    const int pedido = pedidos->columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    checkWidths(registroPedidoRemessa(), *pedidos, QStringLiteral("pedido"),
                [&](int r) { return QList<qint64>{pedidos->value(r, pedido).toInt()}; }, findings);

    const auto itens = bound(RemittanceStatements::qryRemessaItensPedidos());
    const int itemPedido = itens->columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    const int itemProduto = itens->columnIndex(QStringLiteral("CODIGO_PRODUTO"));
    // Product rows carry no order number either, so the item rows are used to build the way back.
    // If product A is in orders 7 and 9, a finding on its record goes to both. This must be
    // complete before the products are checked.
    QHash<QString, QList<qint64>> ordersOfProduct;
    for (int r = 0; r < itens->rowCount(); ++r) {
        QList<qint64>& list = ordersOfProduct[itens->value(r, itemProduto).toString()];
        const qint64 order = itens->value(r, itemPedido).toInt();
        // The same product may stand on several lines of one order; the order is listed once.
        if (!list.contains(order))
            list.append(order);
    }
    checkWidths(registroItemPedidoRemessa(), *itens, QStringLiteral("item de pedido"),
                [&](int r) { return QList<qint64>{itens->value(r, itemPedido).toInt()}; }, findings);

    const auto produtos = bound(RemittanceStatements::qryRemessaProduto());
    const int produto = produtos->columnIndex(QStringLiteral("CODIGO_PRODUTO"));
    checkWidths(registroProdutoRemessa(), *produtos, QStringLiteral("produto"),
                [&](int r) { return ordersOfProduct.value(produtos->value(r, produto).toString()); }, findings);
}

} // namespace

QList<CheckFinding> checkOrders(db::Session& session, qint64 company, RoutingLayout layout, const QList<qint64>& orders)
{
    QStringList numbers;
    for (qint64 order : orders)
        numbers << QString::number(order);
    // Both statements take the order numbers as one text parameter and cast it to an array, so
    // their SQL is the same for any number of orders.
    const QString pedidos = arrayLiteral(numbers);

    Findings findings;
    QHash<qint64, QList<qint64>> ordersOfCustomer;
    QSet<qint64> found;
    // Nothing of the check stays: the key list of the remittance statements goes with the rollback.
    db::Transaction readOnly(session);
    checkOrderRows(session, company, pedidos, findings, ordersOfCustomer, found);
    // Must follow checkOrderRows, which fills found; before that call every order would look
    // missing.
    for (qint64 order : orders)
        if (!found.contains(order))
            findings.add(order, QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("O pedido não existe."));
    checkProducts(session, pedidos, findings);
    if (plannerFor(layout).capabilities().checksPathFindWidths) {
        // Emptied first so that keys already in the list do not bring other orders into the
        // statements. Orders that were not found are left out.
        ApagaClausulaIn(session, kKeyList);
        for (qint64 order : orders)
            if (found.contains(order))
                InsereClausulaIn(session, kKeyList, double(order));
        checkPathFindWidths(session, company, ordersOfCustomer, findings);
    }
    // By now the findings hold their own copies of the texts and the queries of the checks are
    // gone, so the rollback takes nothing that is still needed.
    readOnly.rollback();
    return findings.inOrder(orders);
}

// Tabs and line breaks in the message become blanks, one for one, because the tab separates the
// three parts and a finding has to stay on one line: "a\r\nb" becomes "a", two blanks and "b".
QString findingLine(const CheckFinding& finding)
{
    QString mensagem = finding.mensagem;
    mensagem.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return QStringLiteral("%1\t%2\t%3").arg(finding.pedido).arg(finding.campo, mensagem);
}
