#pragma once

#include <QString>
#include <QStringList>

// The order lists of the routing console and the item measures every order statement shares.
//
// The list statements bind CODIGO_EMPRESA (number), DATA_INICIAL and DATA_FINAL (dates; whole days,
// both inclusive). The date the period applies to is the one the company's ROTEIRIZAR_PEDIDOS_FILTRO
// names: 'E' issue, 'F' billing, 'T' delivery; a company without a parameters row lists nothing.
namespace OrderStatements {

// Measures of one item, as SQL expressions over NORVA_VEN.ITEM_PEDIDO aliased IT and
// NORVA_VEN.PRODUTO aliased PR (outer-joined: every PR column may be null).
QString itemUnits();
QString itemWeight();
// Already rounded to 2 decimals, 0 when null, ready to be summed.
QString itemValue();

// "Pendentes" (Q_Pedidos), "Inconsistentes" (Q_PedidosInconsistente), "Enviados" (Q_PedidosEnviados).
QString pendentes();
QString inconsistentes();
QString enviados();
// The same lists cut down to the orders bound as PEDIDOS (array literal of order numbers), for a caller
// that names its orders and needs no other row.
QString pendentesNomeados();
QString enviadosNomeados();

// Output columns of each statement, in order.
QStringList pendentesColumns();
QStringList inconsistentesColumns();
QStringList enviadosColumns();

} // namespace OrderStatements
