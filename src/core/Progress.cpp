/*
 * Handles pending Qt events on request, leaving user input queued meanwhile.
 */
#include "core/Progress.h"

#include <QCoreApplication>

namespace platform {

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
