#pragma once

#include "planners/RemittanceFiles.h"

#include <QString>

namespace db {
class Query;
}

// PathFind vehicle file REMESSA_VEICULO: one 71-character record per vehicle row (the statement binds
// nothing). Returns the file's full path; on a failure it shows its own message and returns an empty text.
QString ExportarVeiculosPathFind(const RemittanceContext& context, const QString& folder, db::Query& veiculos);

// The vehicle record of a row of a vehicle statement.
const platform::RecordLayout& registroVeiculoRemessa();
