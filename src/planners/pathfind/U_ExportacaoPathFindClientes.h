#pragma once

#include "planners/RemittanceFiles.h"

#include <QString>

namespace db {
class Query;
}

// PathFind customer file REMESSA_CLIENTE: one 237-character record per row of the customer statement.
// Binds CODIGO_EMPRESA and reopens the dataset itself. Returns the file's full path; on a failure it
// shows its own message and returns an empty text.
QString ExportarClientesPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& clientes);

// The customer record of a row of the customer statement; the coordinates keep their text unless
// commaCoordinates asks for every '.' to become ','.
const platform::RecordLayout& registroClienteRemessa(bool commaCoordinates = false);
