#pragma once

#include "routing_export/CustomerCheck.h"

// The routing window's check: its own window, shown only when some selected order needs it.
class WindowCustomerCheck : public CustomerCheck {
public:
    void run(RoutingContext& console) override;
};
