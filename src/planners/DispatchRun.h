#pragma once

#include "planners/OrderDispatch.h"
#include "planners/U_RegistrosRoteirizador.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace db {
class Dataset;
class Transaction;
}
class RoutingContext;

// The tab being dispatched: its dataset and the selected rows of its grid's view, in view order.
struct DispatchSelection {
    DispatchTab tab;
    const db::Dataset& dataset;
    QList<int> rows;
    QSet<qint64> alreadySent; // ticked orders another dispatch registered meanwhile

    bool enviados() const { return tab == DispatchTab::Enviados; }

    // One record of the layout per selected row.
    template <class Record>
    QList<Record> records() const
    {
        QList<Record> built;
        for (int row : rows)
            built.append(Record::fromRow(dataset, row));
        return built;
    }
};

// One confirmed dispatch: the planner writes its files through it and registers their orders; the
// run removes the files of a dispatch that stops before registering, and keeps what was registered.
class DispatchRun {
public:
    DispatchRun(RoutingContext& context, const DispatchRequest& request) : m_context(context), m_request(request) {}

    // transaction: the lock of a first dispatch, committed once its orders are registered; a register
    // that fails keeps the records before the failing one, as the register does on its own.
    DispatchResult run(const DispatchSelection& selection, std::optional<db::Transaction>& transaction);

    RoutingContext& context() { return m_context; }
    qint64 company() const { return m_request.company; }
    DispatchResult& result() { return m_result; }

    // Shows the message and stops the dispatch.
    [[noreturn]] void parar(const QString& message);
    // The export folder, or the "Caminho Arquivo Exportação" message and a stop.
    QString pastaExportacao();
    // Key list 1 from the tab's dataset, or the selection message and a stop.
    void carregarSelecionados(const DispatchSelection& selection);
    void registrarArquivo(const QString& folder, const QString& name);
    // From here on the files written are the register's: a failure no longer removes them.
    void startRegistering() { m_registering = true; }
    void registrarPedidos(const QList<RegistroIntegracaoPedido>& pedidos, const QString& arquivo);

private:
    static void keepRegistered(std::optional<db::Transaction>& transaction);
    void removeWrittenFiles();

    RoutingContext& m_context;
    const DispatchRequest& m_request;
    DispatchResult m_result;
    bool m_registering = false;
    std::optional<db::Transaction>* m_transaction = nullptr;
};
