/*
 * Writes the product file as semicolon-separated code and description lines, handing the layout,
 * the dataset and the base name to the shared dataset writer and deciding here just whether a
 * company is bound.
 */
#include "planners/roadnet/U_ExportacaoRoadnetProdutos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

#include <optional>

const platform::RecordLayout& registroProdutoRoadnet()
{
    using namespace campo;
    static const platform::RecordLayout layout{{
        livre("CODIGO_PRODUTO"),
        livre("DESCRICAO"),
    }, QStringLiteral("produto"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral(";"), true};
    return layout;
}

QString ExportarProdutosRoadnet(const RemittanceContext& context, const QString& folder, double company,
                                ModoProdutos mode, db::Query& produtos)
{
    // An empty optional, not a company of 0, is what tells the writer to bind nothing.
    return writeDatasetRemittance(context, QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "), folder, QStringLiteral("REMESSA_PRODUTO"),
                                  registroProdutoRoadnet(), produtos,
                                  mode == ModoProdutos::Pedidos ? std::optional<double>(company) : std::nullopt,
                                  RemittanceEnd::Announce);
}
