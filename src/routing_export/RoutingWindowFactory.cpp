#include "host_boundary/C_Form5.h"
#include "host_boundary/ModuleObjects.h"

// Placeholder until the routing console window lands.
QDialog* createRoutingWindow()
{
    auto* window = new TF_Single_Form5();
    window->setWindowTitle(QStringLiteral("Integração Roteirização"));
    return window;
}
