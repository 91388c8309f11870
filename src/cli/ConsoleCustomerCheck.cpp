#include "cli/ConsoleCustomerCheck.h"

#include "core/Progress.h"
#include "customer_checks/SefazOrderCheck.h"
#include "customer_checks/U_SEFAZ.h"
#include "db/Query.h"
#include "routing_export/RoutingContext.h"

void ConsoleCustomerCheck::run(RoutingContext& console)
{
    if (!SefazOrderCheck::needsCheck(console.Q_Pedidos()))
        return;
    platform::Progress silent;
    TF_SEFAZ sefaz(console.session());
    SefazOrderCheck check(console.session(), sefaz, silent);
    check.consultarDadosSefaz(console.Q_Pedidos());
    const db::Dataset& rows = check.memPedidos();
    for (int row = 0; row < rows.rowCount(); ++row)
        m_out << "sefaz: " << rows.value(row, QStringLiteral("PEDIDO")).toString() << '\t'
              << rows.value(row, QStringLiteral("CLIENTE")).toString() << '\t'
              << rows.value(row, QStringLiteral("SITUACAO")).toString() << '\t'
              << rows.value(row, QStringLiteral("BLOQUEADO")).toString() << Qt::endl;
}
