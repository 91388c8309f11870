/*
 * Writes the order file by joining two datasets: the order rows drive the lines, and the item rows
 * that share an order's key extend its line. The work runs as a callback of the shared remittance
 * writer, which also receives a second callback that only closes the datasets. Both record parts
 * are built once and shared by reference.
 */
#include "planners/pathfind/U_ExportacaoPathFindPedidos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

const platform::RecordLayout& registroPedidoRemessa()
{
    using namespace campo;
    // The widths add up to 118, so the first item starts at column 119; an order with two items
    // gives a line of 118 + 2 * 68 = 254 characters.
    static const platform::RecordLayout layout{{
        brancos(15),
        brancos(1),
        brancos(3),
        alfa("CODIGO_CLIENTE", 15),
        alfa("TIPO_ENTREGA", 1),
        numerico("ANO", 4),
        numerico("MES", 2),
        numerico("DIA", 2),
        numerico("SEQUENCIAL_PEDIDO", 15),
        brancos(3),
        numerico("CODIGO_REPRESENTANTE", 8),
        alfa("NOME_REPRESENTANTE", 40),
        numerico("VALOR_TOTAL", 9),
    }, QStringLiteral("pedido"), QStringLiteral("SEQUENCIAL_PEDIDO")};
    return layout;
}

const platform::RecordLayout& registroItemPedidoRemessa()
{
    using namespace campo;
    static const platform::RecordLayout layout{{
        alfa("CODIGO_PRODUTO", 15),
        numerico("PESO_BRUTO", 15),
        numerico("VOLUME", 15),
        zeros(16),
        numerico("QUANTIDADE_CAIXA", 7),
    }, QStringLiteral("produto"), QStringLiteral("CODIGO_PRODUTO")};
    return layout;
}

QString ExportarPedidosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& pedidos, db::Query& itens)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "),
        [&]() {
            // The orders must be open before the progress is set up, because its total is their
            // row count.
            reopenWithCompany(pedidos, company);
            RemittanceFile file(context.session, folder, QStringLiteral("REMESSA_PEDIDO"));
            RemittanceProgress progress(context.progress, pedidos.rowCount(), file.path());
            reopenWithCompany(itens, company);
            const DatasetRows orderRows(pedidos);
            const DatasetRows itemRows(itens);
            // An order without items still ends its own line.
            writeLines(file,
                       platform::RecordFormatter(registroPedidoRemessa(), orderRows, registroItemPedidoRemessa(),
                                                 itemRows, kPedidoDoItem),
                       progress);
            // Closed only after the last line is written, since the formatter reads its rows from
            // both datasets.
            pedidos.close();
            itens.close();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivos gerados com sucesso!"));
            return file.path();
        },
        [&]() {
            // A throw before the closes above would skip them, so they are repeated here.
            pedidos.close();
            itens.close();
        });
}
