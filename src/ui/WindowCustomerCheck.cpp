#include "ui/WindowCustomerCheck.h"

#include "ui/U_ConsultaClienteSefazMultiSelecao.h"

#include <QApplication>

void checkCustomersInWindow(db::Session& session, db::Dataset& pedidos)
{
    TF_ConsultaClienteSefazMultiSelecao window(session, QApplication::activeWindow());
    window.gerenciaConsultaClienteSefaz(pedidos);
}
