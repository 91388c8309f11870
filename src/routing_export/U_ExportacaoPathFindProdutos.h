#pragma once

#include "routing_export/RemittanceFiles.h"

#include <QString>

namespace db {
class Dataset;
class Query;
}

// PathFind product file REMESSA_PRODUTO: one 153-character record per product row. Mode 0 (order
// dispatch) binds CODIGO_EMPRESA; mode 1 (initial load) binds nothing and says when it is done.
// Returns the file's full path; on a failure it shows its own message and returns an empty text.
enum class ModoProdutos { Pedidos = 0, CargaInicial = 1 };
QString ExportarProdutosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 ModoProdutos mode, db::Query& produtos);

// Product records of the rows of a product statement.
class RegistroProdutoRemessa {
public:
    explicit RegistroProdutoRemessa(const db::Dataset& produtos);
    QString operator()(int row) const;

private:
    QString text(int row, int column) const;

    const db::Dataset& m_rows;
    int m_codigo, m_linha, m_descricao, m_caixa, m_pesoBruto, m_pesoLiquido, m_situacao;
};
