/*
 * Turns the rows of a vehicle statement into the fixed-width REMESSA_VEICULO file. The export
 * hands writeRemittance one function that reopens the statement, writes its rows through the
 * layout, closes it and reports success, and a second one that only closes the statement. The
 * layout is built on first use and shared by later exports.
 */
#include "routing_export/U_ExportacaoPathFindVeiculos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

const platform::RecordLayout& registroVeiculoRemessa()
{
    using namespace campo;
    // The widths 20, 15, 3, 9, 4, 3, 7 and 10 add up to the 71 characters of a record, so changing
    // one of them moves every column after it.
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
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o seguinte erro: "),
        [&]() {
            reopenWithCompany(veiculos, std::nullopt);
            const DatasetRows rows(veiculos);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_VEICULO"),
                                                  platform::RecordFormatter(registroVeiculoRemessa(), rows));
            veiculos.close();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { veiculos.close(); });
}
