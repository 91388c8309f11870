/*
 * Writes a REMESSA_PEDIDO file in which an order and its items share one line. Two queries are
 * opened for the same company; the item rows are first indexed as row ranges by order number, then
 * each order row writes its own part followed by the parts in its range. The two record classes
 * only format rows of their own dataset. The index depends on the items of an order being
 * adjacent.
 */
#include "routing_export/U_ExportacaoPathFindPedidos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

#include <QHash>
#include <utility>

namespace {

// Rows [first, end) of each order in an item dataset ordered by order.
QHash<qint64, std::pair<int, int>> itemRanges(const db::Dataset& itens)
{
    // Item rows for orders 7, 7, 9 give 7 the range [0, 2) and 9 the range [2, 3).
    QHash<qint64, std::pair<int, int>> ranges;
    const int pedido = itens.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    for (int row = 0; row < itens.rowCount(); ++row) {
        const qint64 numero = itens.value(row, pedido).toInt();
        auto found = ranges.find(numero);
        // A repeated order only moves the end of its range. With rows 7, 9, 7 the range of order 7
        // would be [0, 3) and take in the item of order 9, so the statement's sort order must be
        // kept.
        if (found == ranges.end())
            ranges.insert(numero, {row, row + 1});
        else
            found->second = row + 1;
    }
    return ranges;
}

} // namespace

// Needs an open dataset, since the column positions are taken from it here, and keeps only a
// reference to it.
RegistroPedidoRemessa::RegistroPedidoRemessa(const db::Dataset& pedidos)
    : m_rows(pedidos),
      m_cliente(pedidos.requireColumn(QStringLiteral("CODIGO_CLIENTE"))),
      m_tipoEntrega(pedidos.requireColumn(QStringLiteral("TIPO_ENTREGA"))),
      m_ano(pedidos.requireColumn(QStringLiteral("ANO"))),
      m_mes(pedidos.requireColumn(QStringLiteral("MES"))),
      m_dia(pedidos.requireColumn(QStringLiteral("DIA"))),
      m_pedido(pedidos.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"))),
      m_codigoRepresentante(pedidos.requireColumn(QStringLiteral("CODIGO_REPRESENTANTE"))),
      m_nomeRepresentante(pedidos.requireColumn(QStringLiteral("NOME_REPRESENTANTE"))),
      m_valorTotal(pedidos.requireColumn(QStringLiteral("VALOR_TOTAL")))
{
}

QString RegistroPedidoRemessa::text(int row, int column) const { return textoCampo(m_rows.value(row, column)); }

QString RegistroPedidoRemessa::operator()(int row) const
{
    QString part;
    // The widths below add up to 118: 19 for the three empty leading fields and 99 for the rest.
    part.reserve(118);
    part += FormatarCampo(QString(), 'A', 15);
    part += FormatarCampo(QString(), 'A', 1);
    part += FormatarCampo(QString(), 'A', 3);
    part += FormatarCampo(text(row, m_cliente), 'A', 15);
    part += FormatarCampo(text(row, m_tipoEntrega), 'A', 1);
    // Year, month and day come from separate columns and together fill eight characters.
    part += FormatarCampo(text(row, m_ano), 'N', 4);
    part += FormatarCampo(text(row, m_mes), 'N', 2);
    part += FormatarCampo(text(row, m_dia), 'N', 2);
    part += FormatarCampo(text(row, m_pedido), 'N', 15);
    part += FormatarCampo(QString(), 'A', 3);
    part += FormatarCampo(text(row, m_codigoRepresentante), 'N', 8);
    part += FormatarCampo(text(row, m_nomeRepresentante), 'A', 40);
    part += FormatarCampo(text(row, m_valorTotal), 'N', 9);
    return part;
}

RegistroItemPedidoRemessa::RegistroItemPedidoRemessa(const db::Dataset& itens)
    : m_rows(itens),
      m_produto(itens.requireColumn(QStringLiteral("CODIGO_PRODUTO"))),
      m_pesoBruto(itens.requireColumn(QStringLiteral("PESO_BRUTO"))),
      m_volume(itens.requireColumn(QStringLiteral("VOLUME"))),
      m_caixa(itens.requireColumn(QStringLiteral("QUANTIDADE_CAIXA")))
{
}

QString RegistroItemPedidoRemessa::text(int row, int column) const { return textoCampo(m_rows.value(row, column)); }

QString RegistroItemPedidoRemessa::operator()(int row) const
{
    QString part;
    // Five fields of 15, 15, 15, 16 and 7 characters make 68, so a line for an order with three
    // items has 118 + 3 * 68 = 322 characters.
    part.reserve(68);
    part += FormatarCampo(text(row, m_produto), 'A', 15);
    part += FormatarCampo(text(row, m_pesoBruto), 'N', 15);
    part += FormatarCampo(text(row, m_volume), 'N', 15);
    // This empty numeric field holds its place so that the box quantity starts at character 62 of
    // the part.
    part += FormatarCampo(QString(), 'N', 16);
    part += FormatarCampo(text(row, m_caixa), 'N', 7);
    return part;
}

QString ExportarPedidosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& pedidos, db::Query& itens)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "),
        [&]() {
            // Opened before the file object is made, so a failing order query ends the export
            // first; the progress panel also needs its row count.
            reopenWithCompany(pedidos, company);
            RemittanceFile file(context.session, folder, QStringLiteral("REMESSA_PEDIDO"));
            RemittanceProgress progress(context.progress, pedidos.rowCount(), file.path());
            reopenWithCompany(itens, company);
            // Built once before the loop, so finding an order's items is a lookup instead of a
            // scan of the whole item dataset.
            const QHash<qint64, std::pair<int, int>> ranges = itemRanges(itens);
            const RegistroPedidoRemessa pedido(pedidos);
            const RegistroItemPedidoRemessa item(itens);
            const int numero = pedidos.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
            for (int row = 0; row < pedidos.rowCount(); ++row) {
                progress.rowWritten(row);
                file.write(pedido(row));
                // An order missing from the index gets {0, 0}, so the item loop does not run. The
                // key is read with the same conversion as in itemRanges, which keeps the two
                // matching.
                const auto range = ranges.value(pedidos.value(row, numero).toInt(), {0, 0});
                for (int itemRow = range.first; itemRow < range.second; ++itemRow)
                    file.write(item(itemRow));
                // An order without items still ends its own line.
                file.endLine();
            }
            progress.finished(pedidos.rowCount());
            // The file is closed before the success message, so the user is not told it is ready
            // while it is still open.
            file.close();
            pedidos.close();
            itens.close();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivos gerados com sucesso!"));
            return file.path();
        },
        [&]() {
            // Closes both queries whichever step failed, even if that was before the items were
            // opened.
            pedidos.close();
            itens.close();
        });
}
