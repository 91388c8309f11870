#pragma once

#include "planners/Planner.h"

// Visilog: order and customer workbooks, the customers' register of the integration, and the routes of
// a period asked of its service.
class VisilogPlanner final : public Planner {
public:
    RoutingLayout layout() const override { return RoutingLayout::Visilog; }
    const PlannerCapabilities& capabilities() const override;
    void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const override;
    ImportResult importReturn(RoutingContext& context, const ImportRequest& request) const override;
    QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const override;
    QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const override;
    QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const override;
};
