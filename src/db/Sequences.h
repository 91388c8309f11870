#pragma once

#include <QList>
#include <QString>

namespace db {
class Session;
}

// Values of a database sequence; the name may carry a schema and surrounding blanks. Any failure
// to read the sequence is the error "Sequence <name> não existe!" with the trimmed name.
double ProximoSequencial(db::Session& session, const QString& sequenceName);
// count values in one statement, in increasing order; none, without asking, when count is not above 0.
QList<qint64> ProximosSequenciais(db::Session& session, const QString& sequenceName, int count);
