/*
 * Describes the product record as a list of fixed-width fields and writes a REMESSA_PRODUTO file
 * by giving that list and the query's rows to the general record formatter. The mode decides
 * whether the query is bound to a company and whether a success message follows.
 */
#include "routing_export/U_ExportacaoPathFindProdutos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

const platform::RecordLayout& registroProdutoRemessa()
{
    using namespace campo;
    // Built on the first call and shared afterwards. The order of the entries is the order in the
    // record, and their widths add up to 153.
    static const platform::RecordLayout layout{{
        alfa("CODIGO_PRODUTO", 15),
        alfa("SEQUENCIAL_LINHA", 10),
        alfa("DESCRICAO", 60),
        brancos(2),
        numerico("QUANTIDADE_CAIXA", 5),
        numerico("PESO_BRUTO", 15),
        numerico("PESO_LIQUIDO", 15),
        zeros(15),
        zeros(15),
        alfa("SITUACAO", 1),
    }, QStringLiteral("produto"), QStringLiteral("CODIGO_PRODUTO")};
    return layout;
}

QString ExportarProdutosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 ModoProdutos mode, db::Query& produtos)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "),
        [&]() {
            // Only the Pedidos mode passes the company; otherwise the query is reopened without
            // one.
            reopenWithCompany(produtos, mode == ModoProdutos::Pedidos ? std::optional<double>(company) : std::nullopt);
            const DatasetRows rows(produtos);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_PRODUTO"),
                                                  platform::RecordFormatter(registroProdutoRemessa(), rows));
            produtos.close();
            context.progress.hidePanel();
            if (mode == ModoProdutos::CargaInicial)
                context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { produtos.close(); });
}
