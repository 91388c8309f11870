#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A statement with its ":NAME" placeholders turned into "$n"; a name used twice keeps one number.
struct NamedParameters {
    QString sql;
    QStringList names; // upper-case, in $n order

    static NamedParameters parse(const QString& statement);
};

} // namespace db
