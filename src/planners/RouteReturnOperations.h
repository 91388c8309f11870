#pragma once

#include "core/Layouts.h"
#include "planners/ImportOutcome.h"

#include <QDate>
#include <QString>
#include <memory>

class ReturnImportRun;
class RoutingContext;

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
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::notRun();
    // The run that read the file or the reply, with its inconsistency list; null when none ran.
    std::unique_ptr<ReturnImportRun> run;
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
// parameters row. The Ravex 2.0 routes come through the context's monitoring hand-off.
ImportResult importReturn(RoutingContext& context, const ImportRequest& request);

// Imports the routes of a Visilog reply (the service's JSON text) for the company.
ImportResult importVisilogRoutes(RoutingContext& context, qint64 company, const QString& routesText);

struct UndoRequest {
    qint64 registerId = 0;
    RoutingLayout layout = RoutingLayout::Nenhum;
};

enum class UndoOutcome { Cancelled, Refused, NotUndone, Undone };

// Undoes an imported return through the host routine after the user confirms; reports the outcome
// with its message. A statement that fails rolls the undo back whole and raises its error.
UndoOutcome undoReturn(RoutingContext& context, const UndoRequest& request);
