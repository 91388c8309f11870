#pragma once

#include "planners/RemittanceFiles.h"

#include <QString>

namespace db {
class Query;
}

// Roadnet customer file REMESSA_CLIENTE: the 237-character PathFind customer record with a decimal
// comma in the coordinates. Binds CODIGO_EMPRESA and reopens the dataset itself; says when it is done.
// Returns the file's full path; on a failure it shows its own message and returns an empty text.
QString ExportarClientesRoadnet(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& clientes);
