#pragma once

#include "planners/RemittanceFiles.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"

#include <QString>

namespace db {
class Query;
}

// Roadnet product file REMESSA_PRODUTO: "CODIGO;DESCRICAO;" per product row. Order mode binds
// CODIGO_EMPRESA, the initial load binds nothing; both say when they are done. Returns the file's full
// path; on a failure it shows its own message and returns an empty text.
QString ExportarProdutosRoadnet(const RemittanceContext& context, const QString& folder, double company,
                                ModoProdutos mode, db::Query& produtos);

// The product line of a row of a product statement.
const platform::RecordLayout& registroProdutoRoadnet();
