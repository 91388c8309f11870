#pragma once

#include <QIcon>
#include <QString>

class QFrame;
class QMenu;
class QToolButton;
class QWidget;

// The button bars under and above a window's grids.
namespace command_bars {

// A framed bar whose buttons line up to the right.
QFrame* bottomBar(QWidget* parent, const QString& name);
// A small icon button with its hint, added at the end of the bar's buttons.
QToolButton* barButton(QFrame* bar, const QString& name, const QString& hint, const QIcon& icon);

// A menu of the bar's shown buttons, each item clicking its button; named by the button's text or hint.
QMenu* barMenu(QFrame* bar, QWidget* parent);
// The bar's commands as the right-click menu of a widget (the grid's table).
void offerBarInMenu(QWidget& target, QFrame* bar);

} // namespace command_bars
