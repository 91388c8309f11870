#pragma once

#include "db/Dataset.h"
#include "db/Query.h"

namespace db {
class Session;
}

// What an import run produced: the manifests that now hold its orders (master) and the orders
// themselves (detail), found through each order's current manifest.
class RoutedDetails {
public:
    explicit RoutedDetails(db::Session& session);

    static QString manifestStatement();
    static QString orderStatement();

    // Reopens the order query, then the manifest query, for the register row; a null ID shows nothing.
    void open(const db::Value& idRetornoRoteirizador);

    db::Query& manifests() { return m_manifests; }
    db::Query& orders() { return m_orders; }
    // Orders of one manifest, refilled by showOrdersOf.
    db::Dataset& manifestOrders() { return m_manifestOrders; }
    void showOrdersOf(const db::Value& sequencialRomaneio);

private:
    db::Query m_manifests;
    db::Query m_orders;
    db::Dataset m_manifestOrders;
};
