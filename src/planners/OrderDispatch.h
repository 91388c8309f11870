#pragma once

#include "core/Layouts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class RoutingContext;

// Which list the orders come from: a first dispatch or a re-send.
enum class DispatchTab { Pendentes, Enviados };

struct DispatchRequest {
    qint64 company = 0;
    // The period of the tab's list the orders were chosen from; the dispatch reads their rows again
    // under that list's rules, so an order the list no longer holds is not sent.
    QDate from;
    QDate to;
    // The orders to send, in the order the user sees them (files follow that order).
    QList<qint64> ordersInViewOrder;
    DispatchTab tab = DispatchTab::Pendentes;
    // For a person at the window: the confirmation says how many orders go, the closing message how
    // many went, where and in which files, and how many the registration check had just blocked.
    bool describeOutcome = false;
    int blockedBySefaz = 0;
};

struct DispatchResult {
    bool confirmed = false;  // the user said Yes to the confirmation
    QStringList files;       // every file written, full paths
    int registered = 0;      // orders recorded in the order-integration register
    QString folder;          // the export folder the files went to
};

// What follows the closing message of a described dispatch.
QString dispatchOutcomeText(const DispatchResult& result, int blockedBySefaz);
// What follows the confirmation of a described dispatch.
QString dispatchQuestionText(int orders);

// Sends the request's orders to the planner of the context's company layout and records them as sent. A step that meets
// a user-level problem shows its message and stops with norva::Abort before anything is registered.
DispatchResult dispatchOrders(RoutingContext& context, const DispatchRequest& request);
