/*
 * Supplies two interchangeable forms of the customer check, one run through a window and one that
 * prints its results. Callers get them through the two factory functions at the end, since the
 * classes are local. The printing form first asks whether some order needs checking, then runs the
 * check and reads the outcome from the dataset the check keeps.
 */
#include "customer_checks/SefazOrderCheck.h"
#include "customer_checks/U_ConsultaClienteSefazMultiSelecao.h"
#include "customer_checks/U_SEFAZ.h"
#include "db/Query.h"
#include "platform/Progress.h"
#include "routing_export/CustomerCheck.h"
#include "routing_export/RoutingContext.h"

#include <QApplication>

namespace {

// The routing window's check: its own window, shown only when some selected order needs it.
class WindowCustomerCheck : public CustomerCheck {
public:
    void run(RoutingContext& console) override
    {
        TF_ConsultaClienteSefazMultiSelecao window(console.session(), QApplication::activeWindow());
        window.gerenciaConsultaClienteSefaz(console);
    }
};

// The command line's check: the same walk, one printed line per order examined.
class ConsoleCustomerCheck : public CustomerCheck {
public:
    // The stream is held by reference and must outlive the check.
    explicit ConsoleCustomerCheck(QTextStream& out) : m_out(out) {}

    void run(RoutingContext& console) override
    {
        if (!SefazOrderCheck::needsCheck(console.Q_Pedidos()))
            return;
        // The base Progress does nothing, so no progress output mixes with the printed rows. Both
        // silent and sefaz are declared before check, so they are destroyed after it.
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

private:
    QTextStream& m_out;
};

} // namespace

std::unique_ptr<CustomerCheck> createWindowCustomerCheck() { return std::make_unique<WindowCustomerCheck>(); }
std::unique_ptr<CustomerCheck> createConsoleCustomerCheck(QTextStream& out) { return std::make_unique<ConsoleCustomerCheck>(out); }
