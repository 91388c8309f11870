#include "ui/WindowCustomerCheck.h"

#include "routing_export/RoutingContext.h"
#include "ui/U_ConsultaClienteSefazMultiSelecao.h"

#include <QApplication>

void WindowCustomerCheck::run(RoutingContext& console)
{
    TF_ConsultaClienteSefazMultiSelecao window(console.session(), QApplication::activeWindow());
    window.gerenciaConsultaClienteSefaz(console);
}
