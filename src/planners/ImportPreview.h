#pragma once

#include "planners/ImportOutcome.h"
#include "planners/ImportedManifest.h"
#include "planners/InconsistencyList.h"
#include "planners/ReturnDigest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Session;
}
class RoutingContext;
struct ImportRequest;

// One manifest the import would create.
using PreviewManifest = ImportedManifest;

// What an import of the answer would do, found by running the real import inside a transaction that
// is always rolled back: the database is left as it was, sequences aside (the manifest and register
// numbers drawn are lost, so the real import gives other numbers).
struct ImportPreview {
    ImportOutcome outcome = ImportOutcome::notRun(); // how the import would end
    QList<PreviewManifest> manifests;                // what it would leave; none when it would roll back
    QList<ReturnInconsistency> inconsistencies;      // as the import window lists them; none when abandoned
    QStringList messages;                            // boxes the import would show, "kind: text"
    std::optional<return_digest::PreviousImport> previous; // the same file is already in the register
};

// Runs the import of the request (the file, or the routes of the period for Visilog) in a transaction
// that is rolled back whatever happens; its boxes are collected, not shown, and its questions answered
// Yes. A Visilog period without routes gives an outcome that did not run.
ImportPreview previewReturn(RoutingContext& context, const ImportRequest& request);

// One "romaneio<TAB>placa<TAB>pedidos<TAB>peso<TAB>valor" line: the orders joined by commas in
// delivery order, weight with three decimals and value with two, '.' as decimal point.
QString previewLine(const PreviewManifest& manifest);
// One "pedido<TAB>placa<TAB>mensagem" line, as the import command prints its inconsistencies.
QString inconsistencyLine(const ReturnInconsistency& record);
