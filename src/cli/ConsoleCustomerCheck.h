#pragma once

#include "routing_export/CustomerCheck.h"

#include <QTextStream>

// The command line's check: the same walk as the window's, one printed line per order examined.
class ConsoleCustomerCheck : public CustomerCheck {
public:
    explicit ConsoleCustomerCheck(QTextStream& out) : m_out(out) {}
    void run(RoutingContext& console) override;

private:
    QTextStream& m_out;
};
