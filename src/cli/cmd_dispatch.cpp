#include "cli/CliCommand.h"
#include "cli/ConsoleCustomerCheck.h"
#include "db/Query.h"
#include "db/U_Datamodule_Library.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "routing_export/CustomerCheck.h"
#include "routing_export/OrderDispatch.h"
#include "routing_export/OrderStatements.h"
#include "routing_export/RoutingConsole.h"
#include "routing_export/SqlArrays.h"

#include <QSet>

namespace {

// The command shows no list: once the orders are ticked, the refresh that follows the register would
// reopen lists nobody looks at before the process ends.
class DispatchConsole final : public RoutingConsole {
public:
    using RoutingConsole::RoutingConsole;
    void keepListsAsOpened() { m_keepLists = true; }
    void B_LocalizarClick() override
    {
        if (!m_keepLists)
            RoutingConsole::B_LocalizarClick();
    }

private:
    bool m_keepLists = false;
};

QSet<qint64> namedOrders(const cli::Context& context)
{
    QSet<qint64> orders;
    for (const QString& part : context.option(QStringLiteral("orders")).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 order = part.trimmed().toLongLong(&ok);
        if (!ok)
            throw cli::UsageError{QStringLiteral("--orders deve listar números de pedido separados por vírgula")};
        orders.insert(order);
    }
    if (orders.isEmpty())
        throw cli::UsageError{QStringLiteral("--orders deve listar números de pedido separados por vírgula")};
    return orders;
}

// Ticks SELECIONADO of every row of the list, or of the named orders; a named order missing from the
// list stops the command before anything is sent.
void select(cli::Context& context, db::Query& list, bool all, const QSet<qint64>& orders, const QString& tab)
{
    const int selecionado = list.requireColumn(QStringLiteral("SELECIONADO"));
    const int pedido = list.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    QSet<qint64> found;
    for (int row = 0; row < list.rowCount(); ++row) {
        const qint64 order = list.value(row, pedido).toInt();
        if (all || orders.contains(order)) {
            list.setValue(row, selecionado, 1);
            found.insert(order);
        }
    }
    for (qint64 order : orders) {
        if (!found.contains(order)) {
            context.dialogs.error(QStringLiteral("O pedido %1 não está na lista \"%2\".").arg(order).arg(tab));
            throw norva::Abort();
        }
    }
}

int dispatchOrders(cli::Context& context)
{
    const double company = context.listedCompany();
    const QDate from = context.date(QStringLiteral("from"));
    const QDate to = context.date(QStringLiteral("to"));
    const bool all = context.flag(QStringLiteral("all"));
    if (all == context.options.contains(QStringLiteral("orders")))
        throw cli::UsageError{QStringLiteral("informe --all ou --orders")};
    const QSet<qint64> orders = all ? QSet<qint64>() : namedOrders(context);
    const RoutingContext::Page page = cli::tabOf(context, false);

    // The window is shown for the chosen company, so captions follow its layout ("Enviar" for Ravex).
    DataModule_Library()->SetEmpresa(company);

    platform::Progress progress;
    DispatchConsole console(context.session, context.dialogs, progress);
    console.initialise();
    console.setCompany(company);
    console.setPeriod(from, to);
    console.setActivePage(page);
    if (!all) {
        // Named orders: the list is opened for them alone; one missing from it still stops the command.
        db::Query& list = *console.orderDataset(page);
        list.setSql(page == RoutingContext::Page::Pendentes ? OrderStatements::pendentesNomeados()
                                                            : OrderStatements::enviadosNomeados());
        QStringList numbers;
        for (qint64 order : orders)
            numbers.append(QString::number(order));
        list.bind(QStringLiteral("PEDIDOS"), arrayLiteral(numbers));
    }
    console.B_LocalizarClick();
    select(context, *console.orderDataset(page), all, orders,
           page == RoutingContext::Page::Pendentes ? QStringLiteral("Pendentes") : QStringLiteral("Enviados"));
    console.keepListsAsOpened();

    ConsoleCustomerCheck check(context.out);
    OrderDispatch dispatch(console, check);
    const auto printFiles = [&]() {
        for (const QString& path : dispatch.writtenFiles())
            context.out << "arquivo: " << path << Qt::endl;
    };
    try {
        dispatch.B_GerarClick();
    } catch (...) {
        printFiles();
        throw;
    }
    printFiles();
    return 0;
}

const cli::Registrar registrar(
    QStringLiteral("dispatch"),
    QStringLiteral("dispatch --company N --from DD/MM/AAAA --to DD/MM/AAAA (--all | --orders A,B,C) "
                   "[--tab pendentes|enviados] [--yes]"),
    dispatchOrders);

} // namespace
