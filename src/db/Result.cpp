/*
 * Thin wrappers over libpq that also accept a null result: clearing it does nothing, it counts as
 * failed and its SQLSTATE is empty.
 */
#include "db/Result.h"

#include <libpq-fe.h>

namespace db {

void ResultClear::operator()(pg_result* result) const { PQclear(result); }

bool succeeded(const pg_result* result)
{
    const auto status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

QString sqlStateOf(const pg_result* result)
{
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return QString::fromUtf8(state ? state : "");
}

} // namespace db
