/*
 * Runs the SEFAZ check over the orders of a list and prints its result as tab-separated lines of
 * order, customer, situation and blocked state; when no check is needed it prints nothing.
 */
#include "cli/ConsoleCustomerCheck.h"

#include "core/Progress.h"
#include "customer_checks/SefazOrderCheck.h"
#include "customer_checks/U_SEFAZ.h"

void checkCustomersOnConsole(db::Session& session, qint64 company, db::Dataset& pedidos, QTextStream& out)
{
    if (!SefazOrderCheck::needsCheck(pedidos))
        return;
    platform::Progress silent;
    TF_SEFAZ sefaz(session, company);
    SefazOrderCheck check(session, sefaz, silent);
    check.consultarDadosSefaz(pedidos);
    // The lines come from the check's own data set, not from pedidos.
    const db::Dataset& rows = check.memPedidos();
    for (int row = 0; row < rows.rowCount(); ++row)
        out << "sefaz: " << rows.value(row, QStringLiteral("PEDIDO")).toString() << '\t'
            << rows.value(row, QStringLiteral("CLIENTE")).toString() << '\t'
            << rows.value(row, QStringLiteral("SITUACAO")).toString() << '\t'
            << rows.value(row, QStringLiteral("BLOQUEADO")).toString() << Qt::endl;
}
