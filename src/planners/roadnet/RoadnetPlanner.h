#pragma once

#include "planners/Planner.h"

// Roadnet: a ";"-separated order and item file, its own product and customer files at the initial load
// (no vehicle file of its own) and a return file.
class RoadnetPlanner final : public Planner {
public:
    RoutingLayout layout() const override { return RoutingLayout::Roadnet; }
    const PlannerCapabilities& capabilities() const override;
    void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const override;
    ImportResult importReturn(RoutingContext& context, const ImportRequest& request) const override;
    QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const override;
    QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const override;
    QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const override;
};
