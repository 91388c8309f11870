#pragma once

#include "planners/RemittanceFiles.h"

#include <QString>

namespace db {
class Query;
}

// PathFind product file REMESSA_PRODUTO: one 153-character record per product row. Mode 0 (order
// dispatch) binds CODIGO_EMPRESA; mode 1 (initial load) binds nothing and says when it is done.
// Returns the file's full path; on a failure it shows its own message and returns an empty text.
enum class ModoProdutos { Pedidos = 0, CargaInicial = 1 };
QString ExportarProdutosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 ModoProdutos mode, db::Query& produtos);

// The product record of a row of a product statement.
const platform::RecordLayout& registroProdutoRemessa();
