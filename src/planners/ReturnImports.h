#pragma once

#include "planners/RouteReturnOperations.h"
#include "planners/ReturnImportRun.h"
#include "planners/RoutingContext.h"

#include <memory>

// The run of a return import and its outcome, with the toll expense type of the company's parameters.
template <class Import, class Run>
ImportResult runReturnImport(RoutingContext& context, const Run& run)
{
    auto import = std::make_unique<Import>(context.session(), context.dialogs());
    import->idTipoDespesaPedagio = context.parametro(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO")).toDouble();
    ImportResult imported;
    imported.outcome = ImportOutcome::fromRunResult(run(*import));
    imported.run = std::move(import);
    return imported;
}
