#pragma once

#include <QtGlobal>

namespace db {
class Dataset;
class Session;
}

// The registration check of the selected pending orders in its own window, shown only when some
// selected order needs it; blocked orders leave the selection. company: whose parameters the queries use.
void checkCustomersInWindow(db::Session& session, qint64 company, db::Dataset& pedidos);
