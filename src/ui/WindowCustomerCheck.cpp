/*
 * Runs the customer check through a window on the stack, parented to the active window and
 * destroyed on return.
 */
#include "ui/WindowCustomerCheck.h"

#include "ui/U_ConsultaClienteSefazMultiSelecao.h"

#include <QApplication>

void checkCustomersInWindow(db::Session& session, qint64 company, db::Dataset& pedidos)
{
    TF_ConsultaClienteSefazMultiSelecao window(session, company, QApplication::activeWindow());
    window.gerenciaConsultaClienteSefaz(pedidos);
}
