#include "ui/CommandBars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace command_bars {

QFrame* bottomBar(QWidget* parent, const QString& name)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    row->addStretch(1);
    return bar;
}

QToolButton* barButton(QFrame* bar, const QString& name, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(30, 28);
    button->setAutoRaise(true);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->insertWidget(row->count() - 1, button);
    return button;
}

} // namespace command_bars
