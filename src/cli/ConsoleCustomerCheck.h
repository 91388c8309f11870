#pragma once

#include <QTextStream>

namespace db {
class Dataset;
class Session;
}

// The registration check of the selected pending orders, the same walk as the window's, one printed
// line per order examined; blocked orders leave the selection.
// company: whose parameters the queries use.
void checkCustomersOnConsole(db::Session& session, qint64 company, db::Dataset& pedidos, QTextStream& out);
