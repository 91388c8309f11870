#pragma once

#include <QString>
#include <QStringList>

// Text of a PostgreSQL array literal, bound as one parameter so that a list travels in one statement.
// Every element is quoted; a null QString becomes NULL.
QString arrayLiteral(const QStringList& elements);
