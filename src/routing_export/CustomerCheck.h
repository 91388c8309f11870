#pragma once

#include <QTextStream>
#include <memory>

class RoutingContext;

// The SEFAZ check of the selected pending orders run before a dispatch; it may clear SELECIONADO
// of blocked orders in the pending dataset.
class CustomerCheck {
public:
    virtual ~CustomerCheck() = default;
    virtual void run(RoutingContext& console) = 0;
};

// The window's check (shows its window only when some selected order needs it) and the command
// line's check (prints one line per order examined).
std::unique_ptr<CustomerCheck> createWindowCustomerCheck();
std::unique_ptr<CustomerCheck> createConsoleCustomerCheck(QTextStream& out);
