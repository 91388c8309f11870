#pragma once

class RoutingContext;

// The SEFAZ check of the selected pending orders run before a dispatch; it may clear SELECIONADO
// of blocked orders in the pending dataset.
class CustomerCheck {
public:
    virtual ~CustomerCheck() = default;
    virtual void run(RoutingContext& console) = 0;
};
