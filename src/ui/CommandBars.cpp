/*
 * Builds button bars and turns them into context menus on demand. The bar's layout is the single
 * list of commands: barButton adds to it, and barMenu walks it to make one item per button that is
 * not hidden. Each right click builds a new menu, so it shows the buttons as they are at that
 * moment.
 */
#include "ui/CommandBars.h"

#include <QFrame>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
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
    // Has to stay the last item, since barButton inserts in front of it.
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
    // The cast is unchecked, so the bar must come from bottomBar or have a horizontal layout
    // ending in a stretch.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->insertWidget(row->count() - 1, button);
    return button;
}

// The caller decides how long the menu lives; otherwise it stays until its parent is deleted.
QMenu* barMenu(QFrame* bar, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(bar->objectName() + QStringLiteral("Menu"));
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    for (int i = 0; i < row->count(); ++i) {
        auto* button = qobject_cast<QToolButton*>(row->itemAt(i)->widget());
        // The stretch has no widget and is skipped here too. isHidden() asks about the button
        // itself, not whether its window is on screen.
        if (!button || button->isHidden())
            continue;
        const QString text = button->text().isEmpty() ? button->toolTip() : button->text();
        QAction* action = menu->addAction(button->icon(), text);
        action->setObjectName(button->objectName());
        action->setEnabled(button->isEnabled());
        // Going through click() runs whatever is connected to the button, and does nothing if it
        // was disabled after the menu was built.
        QObject::connect(action, &QAction::triggered, button, [button = QPointer<QToolButton>(button)] {
            if (button)
                button->click();
        });
    }
    return menu;
}

// Call it once per widget: a second call adds a second connection, and one right click would then
// open two menus.
void offerBarInMenu(QWidget& target, QFrame* bar)
{
    // Asked for on the table's viewport, where the rows are.
    QWidget* area = &target;
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(&target))
        area = scroll->viewport();
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(area, &QWidget::customContextMenuRequested, bar, [bar, area](const QPoint& position) {
        QMenu* menu = barMenu(bar, area);
        // popup() returns at once, so the menu must delete itself on closing, or each right click
        // would leave one behind under the area.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(area->mapToGlobal(position));
    });
}

} // namespace command_bars
