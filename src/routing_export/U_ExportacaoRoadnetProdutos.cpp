/*
 * Writes the REMESSA_PRODUTO file with two fields per product, code and description, separated by
 * semicolons. The export reopens the product statement as the mode requires, writes its rows
 * through the layout and closes it before reporting success.
 */
#include "routing_export/U_ExportacaoRoadnetProdutos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

#include <optional>

const platform::RecordLayout& registroProdutoRoadnet()
{
    using namespace campo;
    // The fields are declared without a width, unlike those of the fixed-width files, so a reader
    // finds them by the separator and not by position.
    static const platform::RecordLayout layout{{
        livre("CODIGO_PRODUTO"),
        livre("DESCRICAO"),
    }, QStringLiteral("produto"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral(";"), true};
    return layout;
}

QString ExportarProdutosRoadnet(const RemittanceContext& context, const QString& folder, double company,
                                ModoProdutos mode, db::Query& produtos)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "),
        [&]() {
            // Only Pedidos passes the company on; with the other mode the company argument is
            // ignored and the statement is reopened without one.
            reopenWithCompany(produtos, mode == ModoProdutos::Pedidos ? std::optional<double>(company) : std::nullopt);
            const DatasetRows rows(produtos);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_PRODUTO"),
                                                  platform::RecordFormatter(registroProdutoRoadnet(), rows));
            produtos.close();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { produtos.close(); });
}
