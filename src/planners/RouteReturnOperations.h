#pragma once

#include "core/Layouts.h"
#include "planners/ImportOutcome.h"
#include "planners/ImportedManifest.h"
#include "planners/InconsistencyList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class ReturnImportRun;
class RoutingContext;
namespace db {
class Session;
}

// Messages of the processing entry and of the undo.
namespace route_returns {
extern const QString PerguntaProcessar;
extern const QString MensagemSelecioneEmpresa;
extern const QString PerguntaDesfazer;
extern const QString MensagemDesfazerRavex;
extern const QString MensagemNaoDesfeita;
extern const QString MensagemDesfeita;

// The "Selecione a empresa" message and a stop when no company is chosen.
void requireCompany(RoutingContext& context, qint64 company);
} // namespace route_returns

struct ImportRequest {
    qint64 company = 0;
    RoutingLayout layout = RoutingLayout::Nenhum;
    QString path; // the return file
    QDate from;   // the period whose routes a route service is asked for
    QDate to;
    // The success box names the manifests created (the window's box; the command line keeps its lines).
    bool namesManifests = false;
};

// What an import did, as values: nothing of the run that did it stays behind.
struct ImportResult {
    ImportOutcome outcome = ImportOutcome::notRun();
    qint64 registerId = 0; // the register row of an imported run; 0 otherwise
    // The run's list as its import window shows it, in the order found (also the list gathered before
    // an error abandoned the run).
    QList<ReturnInconsistency> inconsistencies;
    bool storesInconsistencies = false; // the records stay in the register table, whatever the outcome
    QList<ImportedManifest> manifests;  // holding the run's orders; none when the run rolled back
    QStringList messages;               // the boxes the run showed, "kind: text", in order
    // The Ravex return runs in the monitoring window: no run here, its log says what it did.
    bool viaMonitoring = false;
    bool monitoringCompleted = false;

    // Whether the import window opens over the run's list: when it was refused for inconsistencies, and
    // when it imported but stored records the user has not seen (a Visilog plate of no vehicle).
    bool showsInconsistencies() const;
};

// Imports a planner's answer for the company with the import of the layout: the return file of
// PathFind and Roadnet, the routes of the period that the Visilog service gives (a period without
// routes only warns). The toll expense type and the monitoring choice come from the context's
// parameters row. The Ravex 2.0 routes come from the Ravex service, their log through the context's monitoring log.
ImportResult importReturn(RoutingContext& context, const ImportRequest& request);

// The values of a run that ended with the run's number (register ID, 0 or -1) and the boxes it showed.
ImportResult resultOfRun(db::Session& session, const ReturnImportRun& run, double runResult, const QStringList& messages);

// Imports the routes of a Visilog reply (the service's JSON text) for the company.
ImportResult importVisilogRoutes(RoutingContext& context, qint64 company, const QString& routesText,
                                 bool namesManifests = false);

struct UndoRequest {
    qint64 registerId = 0;
    RoutingLayout layout = RoutingLayout::Nenhum;
};

enum class UndoOutcome { Cancelled, Refused, NotUndone, Undone };

// Undoes an imported return through the host routine after the user confirms; reports the outcome
// with its message. A statement that fails rolls the undo back whole and raises its error.
UndoOutcome undoReturn(RoutingContext& context, const UndoRequest& request);
