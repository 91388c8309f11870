#pragma once

#include <QString>

namespace platform {

// Where long operations report how far they are: the routing window's progress panel, or nothing.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void showPanel() {}
    virtual void hidePanel() {}
    virtual void setMaximum(int) {}
    virtual void setPosition(int) {}
    virtual void setLabel(const QString&) {}
    // Lets the windows repaint between records.
    virtual void refresh() {}
};

// Runs pending window events, user input excepted, when there is an application object.
void processPendingEvents();

} // namespace platform
