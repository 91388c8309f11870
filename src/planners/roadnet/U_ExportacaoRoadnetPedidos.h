#pragma once

#include "planners/RemittanceFiles.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// Roadnet order file "Pedido" (a ";"-separated line per order) and item file "Produto" (a line per
// item of those orders, numbered across the file). The item dataset holds the items of every order of
// the order dataset (one statement instead of one per order); both are bound to CODIGO_EMPRESA and
// reopened here. The two files appear together or not at all: on success both paths are appended to
// writtenFiles and the order file's full path is returned; on a failure the writer shows its own
// message, leaves neither file and returns an empty text.
QString ExportarPedidosRoadnet(const RemittanceContext& context, const QString& folder, double company,
                               db::Query& pedidos, db::Query& itens, QStringList& writtenFiles);

// The order line of a row of the order statement.
const platform::RecordLayout& registroPedidoRoadnet();
// The item line of a row of itensRoadnet.
const platform::RecordLayout& registroItemRoadnet();
// The item rows in the order of the order rows, items of one order in their own order, each with its
// line number (column LINHA) counted from 1 across all orders.
platform::TextRows itensRoadnet(const platform::RecordRows& pedidos, const platform::RecordRows& itens);
