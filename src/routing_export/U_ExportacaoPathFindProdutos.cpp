#include "routing_export/U_ExportacaoPathFindProdutos.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Progress.h"

RegistroProdutoRemessa::RegistroProdutoRemessa(const db::Dataset& produtos)
    : m_rows(produtos),
      m_codigo(produtos.requireColumn(QStringLiteral("CODIGO_PRODUTO"))),
      m_linha(produtos.requireColumn(QStringLiteral("SEQUENCIAL_LINHA"))),
      m_descricao(produtos.requireColumn(QStringLiteral("DESCRICAO"))),
      m_caixa(produtos.requireColumn(QStringLiteral("QUANTIDADE_CAIXA"))),
      m_pesoBruto(produtos.requireColumn(QStringLiteral("PESO_BRUTO"))),
      m_pesoLiquido(produtos.requireColumn(QStringLiteral("PESO_LIQUIDO"))),
      m_situacao(produtos.requireColumn(QStringLiteral("SITUACAO")))
{
}

QString RegistroProdutoRemessa::text(int row, int column) const { return textoCampo(m_rows.value(row, column)); }

QString RegistroProdutoRemessa::operator()(int row) const
{
    QString record;
    record.reserve(153);
    record += FormatarCampo(text(row, m_codigo), 'A', 15);
    record += FormatarCampo(text(row, m_linha), 'A', 10);
    record += FormatarCampo(text(row, m_descricao), 'A', 60);
    record += FormatarCampo(QString(), 'A', 2);
    record += FormatarCampo(text(row, m_caixa), 'N', 5);
    record += FormatarCampo(text(row, m_pesoBruto), 'N', 15);
    record += FormatarCampo(text(row, m_pesoLiquido), 'N', 15);
    record += FormatarCampo(QString(), 'N', 15);
    record += FormatarCampo(QString(), 'N', 15);
    record += FormatarCampo(text(row, m_situacao), 'A', 1);
    return record;
}

QString ExportarProdutosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 ModoProdutos mode, db::Query& produtos)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "),
        [&]() {
            reopenWithCompany(produtos, mode == ModoProdutos::Pedidos ? std::optional<double>(company) : std::nullopt);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_PRODUTO"), produtos.rowCount(),
                                                  RegistroProdutoRemessa(produtos));
            produtos.close();
            context.progress.hidePanel();
            if (mode == ModoProdutos::CargaInicial)
                context.dialogs.information(QStringLiteral("Arquivo gerado com sucesso!"));
            return path;
        },
        [&]() { produtos.close(); });
}
