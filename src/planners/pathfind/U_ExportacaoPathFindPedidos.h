#pragma once

#include "planners/RemittanceFiles.h"

#include <QString>

namespace db {
class Query;
}

// PathFind order file REMESSA_PEDIDO: per order row one line of a 118-character order part followed
// by one 68-character part per item. The item dataset holds the items of every order of the order
// dataset, ordered by order and product code (one statement instead of one per order); both are
// bound to CODIGO_EMPRESA and reopened here. Returns the file's full path; on a failure it shows its
// own message and returns an empty text.
QString ExportarPedidosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& pedidos, db::Query& itens);

// The order part of a row of the order statement, and the item part of a row of the item statement.
const platform::RecordLayout& registroPedidoRemessa();
const platform::RecordLayout& registroItemPedidoRemessa();
// The column that joins items to their order.
inline const QString kPedidoDoItem = QStringLiteral("SEQUENCIAL_PEDIDO");
