#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Holds a window's commands off while one of its operations runs: the command widgets are disabled
// and a command started meanwhile is refused. Input that queued up during the run reaches the widgets
// while they are still disabled, so a second click cannot start another run once the first ends.
class OperationGuard {
public:
    OperationGuard(bool& running, const QList<QWidget*>& commands);
    ~OperationGuard();
    OperationGuard(const OperationGuard&) = delete;
    OperationGuard& operator=(const OperationGuard&) = delete;

    // False when another operation was running: the caller must start nothing.
    bool acquired() const { return m_acquired; }

private:
    bool& m_running;
    bool m_acquired;
    QList<QPointer<QWidget>> m_disabled;
};
