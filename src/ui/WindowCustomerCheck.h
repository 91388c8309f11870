#pragma once

namespace db {
class Dataset;
class Session;
}

// The registration check of the selected pending orders in its own window, shown only when some
// selected order needs it; blocked orders leave the selection.
void checkCustomersInWindow(db::Session& session, db::Dataset& pedidos);
