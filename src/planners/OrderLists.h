#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Query;
}

// The lists of the routing console: orders by tab and the return register.
enum class OrderTab { Pendentes, Inconsistentes, Enviados };

struct OrderListRequest {
    qint64 company = 0;
    QDate from; // an invalid date lists nothing
    QDate to;
    OrderTab tab = OrderTab::Pendentes;
    // Only these orders, when given; the rest of the list's rules still apply.
    std::optional<QList<qint64>> orders;
};

// The statement of a tab's list; named lists bind PEDIDOS.
QString orderListStatement(OrderTab tab, bool named = false);

// Opens list with the tab's statement and the request's binds; the query then holds the result.
void openOrderList(db::Query& list, const OrderListRequest& request);

struct ReturnListRequest {
    qint64 company = 0;
    QDate from;
    QDate to;
};

QString returnListStatement();
// Opens the return register list of the company's imports of the period, the first row current.
void openReturnList(db::Query& list, const ReturnListRequest& request);

// The companies the user may work with, as the company list offers them.
QString companyListStatement();
