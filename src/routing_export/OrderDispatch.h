#pragma once

#include "core/Layouts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
}
class RoutingContext;

// Which list the orders come from: a first dispatch or a re-send.
enum class DispatchTab { Pendentes, Enviados };

struct DispatchRequest {
    qint64 company = 0;
    RoutingLayout layout = RoutingLayout::Nenhum;
    DispatchTab tab = DispatchTab::Pendentes;
    // The tab's list with SELECIONADO ticked on the orders to send, and its rows in the order the user
    // sees them (files follow that order).
    const db::Dataset* orders = nullptr;
    QList<int> rowsInViewOrder;
    // Title of the confirmation box.
    QString questionTitle;
};

struct DispatchResult {
    bool confirmed = false;  // the user said Yes to the confirmation
    QStringList files;       // every file written, full paths
    int registered = 0;      // orders recorded in the order-integration register
};

// Sends the selected orders to the planner of the layout and records them as sent. A step that meets
// a user-level problem shows its message and stops with norva::Abort before anything is registered.
DispatchResult dispatchOrders(RoutingContext& context, const DispatchRequest& request);
