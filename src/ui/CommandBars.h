#pragma once

#include <QIcon>
#include <QString>

class QFrame;
class QToolButton;
class QWidget;

// The button bars under and above a window's grids.
namespace command_bars {

// A framed bar whose buttons line up to the right.
QFrame* bottomBar(QWidget* parent, const QString& name);
// A small icon button with its hint, added at the end of the bar's buttons.
QToolButton* barButton(QFrame* bar, const QString& name, const QString& hint, const QIcon& icon);

} // namespace command_bars
