/*
 * Claims a shared busy flag and disables the given widgets on construction, then lets queued input
 * drain and undoes both on destruction; a guard that found the flag already set touches neither.
 */
#include "ui/OperationGuard.h"

#include <QCoreApplication>

OperationGuard::OperationGuard(bool& running, const QList<QWidget*>& commands)
    : m_running(running), m_acquired(!running)
{
    if (!m_acquired)
        return;
    m_running = true;
    for (QWidget* widget : commands) {
        // Widgets that were already disabled are left out of the list, so the destructor does not
        // enable them.
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            m_disabled.append(widget);
        }
    }
}

OperationGuard::~OperationGuard()
{
    if (!m_acquired)
        return;
    try {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    } catch (...) {
    }
    for (const QPointer<QWidget>& widget : m_disabled)
        if (widget)
            widget->setEnabled(true);
    m_running = false;
}
