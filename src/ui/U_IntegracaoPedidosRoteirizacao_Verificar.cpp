// "Verificar" of the pending list: the pre-dispatch check of the ticked orders.
#include "ui/U_IntegracaoPedidosRoteirizacao.h"

#include "core/Dialogs.h"
#include "db/Query.h"
#include "planners/PreDispatchCheck.h"
#include "ui/DatasetGrid.h"
#include "ui/U_VerificacaoPedidos.h"

// Collects the ticked orders, has checkOrders() examine them and opens the result window only if
// there are findings. Only rows returned by viewRows() are looked at, so a ticked row outside that
// list is not checked.
void TF_IntegracaoPedidosRoteirizacao::VerificarPendentes()
{
    const db::Query& pedidos = Q_Pedidos();
    QList<qint64> orders;
    if (pedidos.isOpen()) {
        const int selecionado = pedidos.columnIndex(QStringLiteral("SELECIONADO"));
        const int pedido = pedidos.columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
        // A closed query or a missing column leaves the list empty, so the user gets the same
        // message as when nothing is ticked.
        if (selecionado >= 0 && pedido >= 0)
            for (int row : viewRows(Page::Pendentes))
                if (pedidos.value(row, selecionado).toInt() == 1)
                    orders.append(pedidos.value(row, pedido).toInt());
    }
    if (orders.isEmpty()) {
        dialogs().information(QStringLiteral("Selecione ao menos um pedido para verificar."));
        return;
    }
    const QList<CheckFinding> findings =
        checkOrders(m_console->session(), m_console->currentCompanyRowCode(), m_console->layout(), orders);
    if (findings.isEmpty()) {
        dialogs().information(QStringLiteral("Nenhum problema encontrado nos %1 pedido(s) selecionado(s).").arg(orders.size()));
        return;
    }
    // Fields the pending grid shows are named by its captions.
    const auto caption = [this](const QString& field) -> QString {
        const platform::DatasetModel& model = grdPendentes->model();
        const int column = model.columnOf(field);
        return column >= 0 && model.column(column).visible ? model.column(column).caption : QString();
    };
    // The window lives on the stack, so whatever shows it must finish with it before this method
    // returns.
    TF_VerificacaoPedidos window(findings, int(orders.size()), caption, this);
    connect(&window, &TF_VerificacaoPedidos::untickRequested, this, [this](const QList<qint64>& problems) {
        // The query is fetched again and tested when the signal arrives, and rows are found by
        // order number instead of a remembered index. An order no longer in the list is skipped.
        db::Query& list = Q_Pedidos();
        if (!list.isOpen())
            return;
        for (qint64 order : problems) {
            const int row = list.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(order));
            if (row >= 0)
                list.setValue(row, QStringLiteral("SELECIONADO"), db::Value(qint64(0)));
        }
    });
    // A handler set in m_showCheck takes the place of the modal exec() and receives the window by
    // reference.
    if (m_showCheck)
        m_showCheck(window);
    else
        window.exec();
}
