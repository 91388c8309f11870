#pragma once

#include "formats/Workbook.h"
#include "planners/U_RegistrosRoteirizador.h"

#include <QList>
#include <QString>
#include <functional>

// The order and customer workbooks Visilog reads: one sheet, the titles and column widths in row 1,
// one record per following row. Texts are text cells, the planner's figures numeric cells and the
// delivery date a date cell shown as day/month/four-digit year (empty without a date).
namespace visilog_workbooks {

extern const QString SheetPedidos;
extern const QString SheetClientes;
// Day/month/four-digit year, as the planner expects to see the delivery date.
extern const QString FormatoData;

// Called after each record's row with the number of rows written so far.
using RowWritten = std::function<void(int)>;

platform::Workbook pedidos(const QList<TPedidoRastreador>& records, const RowWritten& rowWritten = {});
platform::Workbook clientes(const QList<TClienteRastreador>& records, const RowWritten& rowWritten = {});

// The titles of row 1, in column order.
QStringList titulosPedidos();
QStringList titulosClientes();

} // namespace visilog_workbooks
