#pragma once

#include "core/Layouts.h"
#include "planners/InitialLoad.h"
#include "planners/OrderDispatch.h"
#include "planners/ReturnImportRun.h"
#include "planners/RouteReturnOperations.h"

#include <QString>
#include <optional>

class DispatchRun;
struct DispatchSelection;
struct RemittanceContext;
namespace db {
class Query;
}

// Where a planner's answer comes from when "Processar Retorno" runs.
enum class ReturnSource {
    None,       // the planner gives no answer the module reads
    File,       // a return file the user chooses; bytes imported before are asked about first
    Service,    // the routes of the period, asked of the planner's service
    Monitoring, // the route return of the monitoring service
};

// What the routing window shows and offers for a company of the planner's layout; the command line
// allows the same.
struct PlannerCapabilities {
    QString windowCaption;
    QString name; // in the message of a layout whose import is not available
    // "&Gerar" hands the current pending order to the monitoring service ("Enviar") instead of writing files.
    bool sendsToMonitoring = false;
    QString gerarCaption = QStringLiteral("&Gerar");
    QString gerarCargaVeiculosCaption = QStringLiteral("Gerar Carga"); // the vehicles' button
    bool hideProdutosAndClientes = false;
    bool showRavexIdColumn = false; // "ID Ravex" of the vehicles and routed grids

    // Commands shown every time the parameters row opens.
    bool processarRetorno = false;
    bool roteirizados = false;
    bool cargaInicial = false;

    ReturnSource returnSource = ReturnSource::None;
    bool previewsReturn = false; // "Pré-Visualizar": the return imported inside a transaction never committed
    bool undoesReturn = true;
    // The window listing the inconsistencies of an import: its object name and caption; none when empty.
    QString importWindowName;
    QString importWindowCaption;
    bool checksPathFindWidths = false; // the pre-dispatch check measures the PathFind record fields

    // Tabs of "Carga Inicial".
    bool produtosTab = true;
    bool veiculosTab = true;
    bool clientesTab = true;
};

// One route planner: what it offers and the steps only it knows. The shared operations (dispatch,
// import, initial load) run the common part and ask the planner of the company's layout for its own.
class Planner {
public:
    virtual ~Planner() = default;

    virtual RoutingLayout layout() const = 0;
    virtual const PlannerCapabilities& capabilities() const = 0;

    // The files of a confirmed dispatch over its selection, registered as sent through the run.
    virtual void writeDispatch(DispatchRun& run, const DispatchSelection& selection) const = 0;

    // The import of the planner's answer, after the company and a re-import were confirmed.
    virtual ImportResult importReturn(RoutingContext& context, const ImportRequest& request) const;

    // Initial-load writers; each returns the file written, empty when the writer failed (it has shown
    // its message).
    virtual QString writeInitialProducts(const RemittanceContext& context, const QString& folder, double company,
                                         db::Query& produtos) const = 0;
    virtual QString writeInitialCustomers(const RemittanceContext& context, const QString& folder, double company,
                                          db::Query& clientes) const = 0;
    virtual QString writeInitialVehicles(const RemittanceContext& context, const QString& folder,
                                         db::Query& veiculos) const = 0;
    // A planner that takes its vehicles from a service rather than a file sends the vehicles given (their
    // codes) and says whether every one went; nullopt: the planner takes the vehicle file.
    virtual std::optional<bool> sendInitialVehicles(RoutingContext& context, qint64 company,
                                                    const QList<qint64>& vehicles) const;

    DispatchResult dispatch(RoutingContext& context, const DispatchRequest& request) const
    {
        return dispatchOrders(context, request);
    }
};

// The planner of a layout; a number no planner has gets the module's default (no planner chosen).
const Planner& plannerFor(RoutingLayout layout);
