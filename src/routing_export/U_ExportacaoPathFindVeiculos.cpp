#include "routing_export/U_ExportacaoPathFindVeiculos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

RegistroVeiculoRemessa::RegistroVeiculoRemessa(const db::Dataset& veiculos)
    : m_rows(veiculos),
      m_placa(veiculos.requireColumn(QStringLiteral("NUMERO_PLACA"))),
      m_codigo(veiculos.requireColumn(QStringLiteral("CODIGO"))),
      m_situacao(veiculos.requireColumn(QStringLiteral("SITUACAO"))),
      m_capacidadeCarga(veiculos.requireColumn(QStringLiteral("CAPACIDADE_CARGA"))),
      m_capacidadeM3(veiculos.requireColumn(QStringLiteral("CAPACIDADE_M3")))
{
}

QString RegistroVeiculoRemessa::text(int row, int column) const { return textoCampo(m_rows.value(row, column)); }

QString RegistroVeiculoRemessa::operator()(int row) const
{
    QString record;
    record.reserve(71);
    record += FormatarCampo(text(row, m_placa), 'A', 20);
    record += FormatarCampo(text(row, m_codigo), 'N', 15);
    record += FormatarCampo(text(row, m_situacao), 'N', 3);
    record += FormatarCampo(text(row, m_capacidadeCarga), 'N', 9);
    record += FormatarCampo(QString(), 'N', 4);
    record += FormatarCampo(QString(), 'N', 3);
    record += FormatarCampo(QString(), 'N', 7);
    record += FormatarCampo(text(row, m_capacidadeM3), 'N', 10);
    return record;
}

QString ExportarVeiculosPathFind(const RemittanceContext& context, const QString& folder, db::Query& veiculos)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o seguinte erro: "),
        [&]() {
            reopenWithCompany(veiculos, std::nullopt);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_VEICULO"), veiculos.rowCount(),
                                                  RegistroVeiculoRemessa(veiculos));
            veiculos.close();
            context.progress.hidePanel();
            context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { veiculos.close(); });
}
