/*
 * Reads the manifests and orders of one import into a master and detail view. open loads both
 * queries for a register ID, and showOrdersOf then copies the orders of one manifest from the
 * loaded order query into a separate dataset, without going back to the database. The orders must
 * therefore be open before any manifest is shown.
 */
#include "planners/RoutedDetails.h"

RoutedDetails::RoutedDetails(db::Session& session)
    : m_manifests(session, manifestStatement()), m_orders(session, orderStatement())
{
}

// The joins give one row per order, and the GROUP BY folds them into one per manifest. Orders
// without a manifest drop out, while a manifest without a known vehicle stays because of the left
// joins.
QString RoutedDetails::manifestStatement()
{
    return QStringLiteral(
        "SELECT p.sequencial_romaneio, ro.id_integracao_ravex, ro.data_saida, ro.hora_saida, e.numero_placa,\n"
        "       m.descricao modelo, pr.descricao proprietario\n"
        "  FROM norva_ven.retorno_roteirizador_pedido r\n"
        "  JOIN norva_ven.pedido p ON r.sequencial_pedido = p.sequencial_pedido\n"
        "  JOIN norva_ven.romaneio ro ON p.sequencial_romaneio = ro.sequencial_romaneio\n"
        "  LEFT JOIN norva_fro.equipamento e ON ro.codigo_veiculo = e.codigo_equipamento\n"
        "  LEFT JOIN norva_fro.proprietario pr ON e.codigo_proprietario = pr.codigo_proprietario\n"
        "  LEFT JOIN norva_fro.modelo m ON e.codigo_modelo = m.codigo_modelo\n"
        " WHERE r.id_retorno_roteirizador = :id_retorno_roteirizador\n"
        " GROUP BY p.sequencial_romaneio, ro.id_integracao_ravex, ro.data_saida, ro.hora_saida, e.numero_placa,\n"
        "          m.descricao, pr.descricao\n"
        " ORDER BY p.sequencial_romaneio");
}

// Unlike the manifest query this does not require a manifest, so an order that has lost its own is
// still listed here.
QString RoutedDetails::orderStatement()
{
    return QStringLiteral(
        "SELECT p.sequencial_pedido, p.data_emissao, c.razao_social, p.valor, p.ordem_carregamento,\n"
        "       p.sequencial_romaneio, p.id_integracao_ravex\n"
        "  FROM norva_ven.retorno_roteirizador_pedido r\n"
        "  JOIN norva_ven.pedido p ON r.sequencial_pedido = p.sequencial_pedido\n"
        "  JOIN norva_fin.cliente c ON p.codigo_cliente    = c.codigo_cliente\n"
        " WHERE r.id_retorno_roteirizador = :id_retorno_roteirizador\n"
        " ORDER BY p.sequencial_pedido");
}

void RoutedDetails::open(const db::Value& idRetornoRoteirizador)
{
    // A null ID stays null: comparing a column with NULL is never true in SQL, so both queries
    // come back empty.
    const db::Value id = idRetornoRoteirizador.isNull() ? db::Value() : db::Value(idRetornoRoteirizador.toInt());
    m_orders.close();
    m_orders.bind(QStringLiteral("id_retorno_roteirizador"), id);
    m_orders.open();
    m_manifests.close();
    m_manifests.bind(QStringLiteral("id_retorno_roteirizador"), id);
    m_manifests.open();
    // Fills the detail for the first manifest, or empties it when there is none.
    showOrdersOf(m_manifests.isEmpty() ? db::Value() : m_manifests.value(0, QStringLiteral("SEQUENCIAL_ROMANEIO")));
    if (!m_manifests.isEmpty())
        m_manifests.setCurrentRow(0);
}

// Refills the detail from the rows already in m_orders. The columns are defined even when no row
// follows, so an empty detail keeps its structure.
void RoutedDetails::showOrdersOf(const db::Value& sequencialRomaneio)
{
    QStringList names = m_orders.columnNames();
    std::vector<db::Value::Kind> kinds;
    for (int column = 0; column < m_orders.columnCount(); ++column)
        kinds.push_back(m_orders.columnKind(column));
    m_manifestOrders.disableControls();
    m_manifestOrders.defineColumns(names, kinds);
    const int manifestColumn = m_orders.columnIndex(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    if (!sequencialRomaneio.isNull() && manifestColumn >= 0) {
        for (int row = 0; row < m_orders.rowCount(); ++row) {
            // Compared as integers, so the two values need not be of the same kind.
            if (m_orders.value(row, manifestColumn).toInt() != sequencialRomaneio.toInt())
                continue;
            std::vector<db::Value> values;
            for (int column = 0; column < m_orders.columnCount(); ++column)
                values.push_back(m_orders.value(row, column));
            m_manifestOrders.appendRow(values);
        }
    }
    m_manifestOrders.enableControls();
}
