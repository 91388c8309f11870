#pragma once

#include "core/Error.h"

namespace db {

// A failure reported by the server or by libpq: what the user reads, plus SQLSTATE and statement.
class DatabaseError : public norva::Error {
public:
    DatabaseError(const QString& message, const QString& sqlState = {}, const QString& statement = {})
        : norva::Error(message), m_sqlState(sqlState), m_statement(statement) {}

    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }

private:
    QString m_sqlState;
    QString m_statement;
};

} // namespace db
