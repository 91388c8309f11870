/*
 * Describes the vehicle record and writes it through the shared dataset writer, passing no company
 * because the statement has nothing to bind.
 */
#include "planners/pathfind/U_ExportacaoPathFindVeiculos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

const platform::RecordLayout& registroVeiculoRemessa()
{
    using namespace campo;
    // Position alone identifies a field, so the three zero fillers must stay: they take columns 48
    // to 61 and put CAPACIDADE_M3 at 62 to 71.
    static const platform::RecordLayout layout{{
        alfa("NUMERO_PLACA", 20),
        numerico("CODIGO", 15),
        numerico("SITUACAO", 3),
        numerico("CAPACIDADE_CARGA", 9),
        zeros(4),
        zeros(3),
        zeros(7),
        numerico("CAPACIDADE_M3", 10),
    }, QStringLiteral("veículo"), QStringLiteral("NUMERO_PLACA")};
    return layout;
}

QString ExportarVeiculosPathFind(const RemittanceContext& context, const QString& folder, db::Query& veiculos)
{
    return writeDatasetRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o seguinte erro: "), folder,
        QStringLiteral("REMESSA_VEICULO"), registroVeiculoRemessa(), veiculos, std::nullopt, RemittanceEnd::Announce);
}
