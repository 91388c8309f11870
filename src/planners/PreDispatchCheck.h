#pragma once

#include "core/Layouts.h"

#include <QList>
#include <QString>

namespace db {
class Session;
}

// The pre-dispatch check ("Verificar"): what the company's layout would refuse, leave out or send
// wrong for each order, found before anything is sent. It reads only: the key list it fills for the
// remittance statements is written inside a transaction that is rolled back.
struct CheckFinding {
    qint64 pedido = 0;
    QString campo;    // the column or record field concerned
    QString mensagem;
};

// Findings, per order in the order given, of these kinds:
//  - the order is missing, of another company, already sent (order-integration register) or already in
//    a manifest;
//  - the customer is blocked (the order's SEFAZ situation 'B', or the customer not active);
//  - the customer, or the delivery place the order names, has no or unreadable coordinates, no postal
//    code, no state or a foreign one (PathFind leaves such a customer out of its file);
//  - the order has no items, zero weight or zero units;
//  - a product of the order has no box quantity;
//  - for the fixed-width PathFind files (layout 3), a value wider than its field: a number that does not
//    fit stops the file, a text is cut.
QList<CheckFinding> checkOrders(db::Session& session, qint64 company, RoutingLayout layout, const QList<qint64>& orders);

// "pedido<TAB>campo<TAB>mensagem".
QString findingLine(const CheckFinding& finding);
