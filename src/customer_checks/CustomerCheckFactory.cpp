#include "routing_export/CustomerCheck.h"

namespace {

// Placeholder until the SEFAZ check lands: nothing to check.
class NoCustomerCheck : public CustomerCheck {
public:
    void run(RoutingContext&) override {}
};

} // namespace

std::unique_ptr<CustomerCheck> createWindowCustomerCheck() { return std::make_unique<NoCustomerCheck>(); }
std::unique_ptr<CustomerCheck> createConsoleCustomerCheck(QTextStream&) { return std::make_unique<NoCustomerCheck>(); }
