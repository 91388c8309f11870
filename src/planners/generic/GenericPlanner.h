#pragma once

#include "planners/Planner.h"

// The generic route planner: fixed-width order and customer text files; it gives no answer the module reads.
class GenericPlanner final : public Planner {
public:
    RoutingLayout layout() const override { return RoutingLayout::Roteirizador; }
    const PlannerCapabilities& capabilities() const override;
    void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const override;
    QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const override;
    QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const override;
    QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const override;
};
