/*
 * Maps a layout number to the planner object that serves it, and supplies the fallback behaviour
 * for planners that lack some operation. A caller gets a planner from plannerFor and then works
 * through the virtual methods of Planner. The planners are static objects handed out as const
 * references, so callers share them and own none. A layout nobody claims ends at NoPlanner, which
 * borrows the pathfind functions for its files.
 */
#include "planners/Planner.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "planners/RoutingContext.h"
#include "planners/generic/GenericPlanner.h"
#include "planners/pathfind/PathFindPlanner.h"
#include "planners/ravex/RavexPlanner.h"
#include "planners/roadnet/RoadnetPlanner.h"
#include "planners/visilog/VisilogPlanner.h"

// The message is shown first and the exception then ends the operation, since there is no
// ImportResult to give back.
ImportResult Planner::importReturn(RoutingContext& context, const ImportRequest&) const
{
    context.dialogs().information(QStringLiteral("A importação do retorno do layout %1 ainda não está disponível.")
                                      .arg(capabilities().name));
    throw norva::Abort();
}

// The empty optional is a third answer that a caller can tell from both true and false.
std::optional<bool> Planner::sendInitialVehicles(RoutingContext&, qint64, const QList<qint64>&) const
{
    return std::nullopt;
}

namespace {

// A company without a parameters row, or with a layout number no planner has: the window offers no
// planner command, and an operation run anyway takes PathFind's steps, as it always has.
class NoPlanner final : public Planner {
public:
    RoutingLayout layout() const override { return RoutingLayout::Nenhum; }
    const PlannerCapabilities& capabilities() const override
    {
        // Built at the first call and kept, so the returned reference stays valid; fields not set
        // here keep their defaults.
        static const PlannerCapabilities capabilities = [] {
            PlannerCapabilities c;
            c.windowCaption = QStringLiteral("Integração Roteirização");
            c.name = QString::number(int(RoutingLayout::Nenhum));
            return c;
        }();
        return capabilities;
    }
    void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const override
    {
        pathfind::writeDispatch(run, selection);
    }
    QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& produtos) const override
    {
        return pathfind::writeInitialProducts(context, folder, company, produtos);
    }
    QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                  db::Query& clientes) const override
    {
        return pathfind::writeInitialCustomers(context, folder, company, clientes);
    }
    QString writeInitialVehicles(const RemittanceContext& context, const QString& folder, db::Query& veiculos) const override
    {
        return pathfind::writeInitialVehicles(context, folder, veiculos);
    }
};

} // namespace

// The statics are built at the first call and live until the program ends. The first planner whose
// layout() equals the argument wins, so two planners must not report the same layout.
const Planner& plannerFor(RoutingLayout layout)
{
    // The one registry of planners: a new planner is one line here.
    static const NoPlanner none;
    static const GenericPlanner generic;
    static const VisilogPlanner visilog;
    static const PathFindPlanner pathFind;
    static const RavexPlanner ravex;
    static const RoadnetPlanner roadnet;
    static const Planner* const planners[] = {&none, &generic, &visilog, &pathFind, &ravex, &roadnet};
    for (const Planner* planner : planners)
        if (planner->layout() == layout)
            return *planner;
    return none;
}
