#pragma once

#include "planners/Planner.h"

// PathFind: fixed-width remittance files (customers, products, orders; vehicles at the initial load)
// and a return file, in layout 14.6 when the company monitors its trips with PathFind.
class PathFindPlanner final : public Planner {
public:
    RoutingLayout layout() const override { return RoutingLayout::PathFind; }
    const PlannerCapabilities& capabilities() const override;
    void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const override;
    ImportResult importReturn(RoutingContext& context, const ImportRequest& request) const override;
    QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const override;
    QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const override;
    QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const override;
};

// The PathFind steps, which the layouts without steps of their own have always taken.
namespace pathfind {
void writeDispatch(DispatchRun& run, const DispatchSelection& selection);
QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company, db::Query& produtos);
QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company, db::Query& clientes);
QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos);
} // namespace pathfind
