/*
 * Shows the host window and runs Qt's event loop, or returns 1 when the window's start fails.
 */
#include "HostWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    HostWindow window;
    if (!window.start())
        return 1;
    window.show();
    return application.exec();
}
