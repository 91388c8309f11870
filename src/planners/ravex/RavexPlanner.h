#pragma once

#include "planners/Planner.h"

// Ravex 2.0: orders and vehicles go to the Ravex monitoring service ("Enviar") and the routes come back
// from it; a re-send of sent orders writes PathFind's files. An imported route is not undone here.
class RavexPlanner final : public Planner {
public:
    RoutingLayout layout() const override { return RoutingLayout::Ravex; }
    const PlannerCapabilities& capabilities() const override;
    void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const override;
    ImportResult importReturn(RoutingContext& context, const ImportRequest& request) const override;
    QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const override;
    QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const override;
    QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const override;
    std::optional<bool> sendInitialVehicles(RoutingContext& context, qint64 company,
                                            const QList<qint64>& vehicles) const override;
};

namespace ravex {

// "Enviar": the orders named, in the order given, each registered with the Ravex service by one run of
// the company's monitoring, whose steps go to the context's monitoring log; true when every run
// completed. An order key of 0 (no order) is reported as not found.
bool sendOrders(RoutingContext& context, qint64 company, const QList<qint64>& orders);

} // namespace ravex
