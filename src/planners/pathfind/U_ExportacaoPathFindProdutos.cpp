/*
 * Describes the product record and writes it through the shared dataset writer, with the mode
 * deciding how the statement is bound and how the run ends. The record is the same in both modes.
 */
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

const platform::RecordLayout& registroProdutoRemessa()
{
    using namespace campo;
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
    // This one flag settles two choices: order dispatch passes the company and hides the panel,
    // while the initial load passes no company, so the company argument has no effect there.
    const bool pedidos = mode == ModoProdutos::Pedidos;
    return writeDatasetRemittance(context, QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "), folder, QStringLiteral("REMESSA_PRODUTO"),
                                  registroProdutoRemessa(), produtos, pedidos ? std::optional<double>(company) : std::nullopt,
                                  pedidos ? RemittanceEnd::HidePanel : RemittanceEnd::Announce);
}
