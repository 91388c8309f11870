#pragma once

#include <QString>
#include <memory>

struct pg_result;

namespace db {

struct ResultClear {
    void operator()(pg_result* result) const;
};

// A libpq result, cleared by its owner the moment it goes: no branch clears one by hand.
using ResultPtr = std::unique_ptr<pg_result, ResultClear>;

// True when the statement ran: a command, or rows to read.
bool succeeded(const pg_result* result);
// The SQLSTATE of a failed statement, empty when the server gave none.
QString sqlStateOf(const pg_result* result);

} // namespace db
