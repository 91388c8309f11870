/*
 * Writes the orders of a dispatch and their items as two semicolon-separated text files that stand
 * or fall as a pair. Both datasets are reopened for the company, itensRoadnet regroups and numbers
 * the item rows under their orders, and the two record layouts turn rows into lines. Orders go out
 * in blocks with progress, the items in one piece afterwards. The order file is closed first, so a
 * failing close of the item file has to take the order file away again.
 */
#include "planners/roadnet/U_ExportacaoRoadnetPedidos.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <vector>

namespace {

const QString kPedido = QStringLiteral("SEQUENCIAL_PEDIDO");
// The sequence matters: itensRoadnet takes the first entry as the grouping key and copies the rest
// by position. kPedido is defined above because objects of one source file are initialized in
// order of definition.
const QStringList kColunasItem = {kPedido, QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("PESO_BRUTO"),
                                  QStringLiteral("VALOR_TOTAL"), QStringLiteral("QUANTIDADE_CAIXA")};
constexpr int kOrdersPerWrite = 100;

} // namespace

const platform::RecordLayout& registroPedidoRoadnet()
{
    using namespace campo;
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid for a formatter that holds on to it.
    static const platform::RecordLayout layout{{
        livre("SEQUENCIAL_PEDIDO"),
        livre("CODIGO_CLIENTE"),
        livre("CODIGO_REPRESENTANTE"),
        livre("NOME_REPRESENTANTE"),
        livre("TOTAL_PESO"),
        livre("VALOR_TOTAL"),
        livre("TOTAL_QTDE"),
    }, QStringLiteral("pedido"), QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral(";")};
    return layout;
}

const platform::RecordLayout& registroItemRoadnet()
{
    using namespace campo;
    static const platform::RecordLayout layout{{
        livre("SEQUENCIAL_PEDIDO"),
        livre("CODIGO_PRODUTO"),
        livre("PESO_BRUTO"),
        livre("VALOR_TOTAL"),
        livre("QUANTIDADE_CAIXA"),
        livre("LINHA"),
    }, QStringLiteral("produto"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral(";")};
    return layout;
}

platform::TextRows itensRoadnet(const platform::RecordRows& pedidos, const platform::RecordRows& itens)
{
    std::vector<int> columns;
    for (const QString& column : kColunasItem)
        columns.push_back(itens.requireColumn(column));
    // The order column is read once per item: it is both the key and the line's first value.
    std::vector<QString> orderOfItem;
    orderOfItem.reserve(size_t(itens.rowCount()));
    QHash<QString, std::vector<int>> itemsOfOrder;
    for (int row = 0; row < itens.rowCount(); ++row) {
        orderOfItem.push_back(itens.text(row, columns.front()));
        // Row numbers arrive in ascending order, which keeps the items of one order in dataset
        // order.
        itemsOfOrder[orderOfItem.back()].push_back(row);
    }

    platform::TextRows rows(kColunasItem + QStringList{QStringLiteral("LINHA")});
    const int pedido = pedidos.requireColumn(kPedido);
    int linha = 1;
    for (int order = 0; order < pedidos.rowCount(); ++order) {
        // Keys are compared as text, so both datasets must render an order number alike: "10"
        // would not find "10.0".
        const auto items = itemsOfOrder.constFind(pedidos.text(order, pedido));
        if (items == itemsOfOrder.constEnd())
            continue;
        for (int row : *items) {
            QStringList values;
            values.reserve(qsizetype(columns.size()) + 1);
            values << orderOfItem[size_t(row)];
            // Starts at 1 because value 0, the order, has just been taken from orderOfItem.
            for (size_t column = 1; column < columns.size(); ++column)
                values << itens.text(row, columns[column]);
            values << QString::number(linha++);
            rows.append(values);
        }
    }
    return rows;
}

QString ExportarPedidosRoadnet(const RemittanceContext& context, const QString& folder, double company,
                               db::Query& pedidos, db::Query& itens, QStringList& writtenFiles)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "),
        [&]() {
            reopenWithCompany(pedidos, company);
            // One server date for both names, so that the two files of a dispatch never straddle midnight;
            // the order file's name is chosen first, each with its own counter.
            criarPastaExportacao(folder);
            const QDate date = DataHoraServidor(context.session).date();
            // The inner function holds its own copies of folder, base and date, so it does not
            // depend on this scope and works with the same date at each call.
            const auto freeName = [&folder, date](const QString& base) -> RemittanceFile::FreeName {
                return [folder, base, date]() { return RemittanceFile::nomeLivre(folder, base, date); };
            };
            RemittanceFile orderFile(freeName(QStringLiteral("Pedido")));
            RemittanceFile itemFile(freeName(QStringLiteral("Produto")));
            RemittanceProgress progress(context.progress, pedidos.rowCount(), orderFile.path());
            reopenWithCompany(itens, company);
            const DatasetRows orderRows(pedidos);
            const DatasetRows itemRows(itens);
            const platform::TextRows numbered = itensRoadnet(orderRows, itemRows);
            const platform::RecordFormatter orderLines(registroPedidoRoadnet(), orderRows);
            const int orders = orderLines.rowCount();
            for (int first = 0; first < orders; first += kOrdersPerWrite) {
                // first equals the number of orders already written: 0, then 100, then 200.
                progress.rowWritten(first);
                // The end is exclusive and capped for the last block: with 250 orders the third
                // pass asks for 200 to 250.
                orderFile.write(orderLines.lines(first, std::min(first + kOrdersPerWrite, orders)));
            }
            itemFile.write(platform::formatRecords(registroItemRoadnet(), numbered));
            progress.finished(orders);
            orderFile.close();
            try {
                itemFile.close();
            } catch (...) {
                // The planner reads the two files together: an order file without its items must not stay.
                QFile::remove(orderFile.path());
                throw;
            }
            pedidos.close();
            itens.close();
            // Reached only after both closes succeeded, so the caller's list gains both paths or
            // neither.
            writtenFiles << orderFile.path() << itemFile.path();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivos gerados com sucesso!"));
            return orderFile.path();
        },
        [&]() {
            pedidos.close();
            itens.close();
        });
}
