/*
 * Runs one dispatch of orders to the company's route planner. dispatchOrders asks the user, then
 * dispatchSelection drops duplicates, refuses orders of another company, locks the orders of a
 * first dispatch and reads their rows again, and DispatchRun::run hands them to the planner's
 * writeDispatch. The planner works back through the run to load the selection, note its files and
 * register the orders. Registration is the turning point: a failure before it deletes the noted
 * files, a failure from then on keeps them and tries to commit. Messages raised on the way are
 * held and shown after the transaction has ended.
 */
#include "planners/OrderDispatch.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/OrderChecks.h"
#include "planners/OrderLists.h"
#include "planners/IntegrationRegisters.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/CompanyParameters.h"
#include "planners/DispatchRun.h"
#include "planners/Planner.h"
#include "planners/RoutingContext.h"
#include "planners/SqlArrays.h"
#include "planners/U_ArquivoRoteirizador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <utility>

namespace {


const QString kSelecioneUmPedido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");
const QString kJaEnviados = QStringLiteral(
    "Os pedidos selecionados já foram enviados por outra remessa. Atualize a lista de pendentes.");

// A list read for another company must not send its orders for this one, whoever built the request.
void recusarPedidosDeOutraEmpresa(RoutingContext& context, qint64 company, const QList<qint64>& ticked)
{
    // Checked before the transaction is opened. One foreign order refuses the whole request, and
    // the message names all those found.
    const QList<qint64> fora = PedidosForaDaEmpresa(context.session(), company, ticked);
    if (fora.isEmpty())
        return;
    QStringList numeros;
    for (qint64 pedido : fora)
        numeros.append(QString::number(pedido));
    context.dialogs().error(QStringLiteral("Pedido(s) de outra empresa na seleção: %1. Clique em \"Localizar\" para "
                                           "listar os pedidos da empresa selecionada.")
                                .arg(numeros.join(QStringLiteral(", "))));
    throw norva::Abort();
}

// Each distinct order once, in the request's order.
QList<qint64> distinctOrders(const QList<qint64>& orders)
{
    QList<qint64> distinct;
    QSet<qint64> seen;
    for (qint64 order : orders)
        if (!seen.contains(order)) {
            seen.insert(order);
            distinct.append(order);
        }
    return distinct;
}

} // namespace

DispatchResult DispatchRun::run(const DispatchSelection& selection, std::optional<db::Transaction>& transaction)
{
    // Kept so that registrarPedidos, called from inside writeDispatch, can commit before run
    // returns. The optional belongs to the caller and is empty for a re-send.
    m_transaction = &transaction;
    try {
        plannerFor(m_context.parameters().layout()).writeDispatch(*this, selection);
    } catch (...) {
        // A dispatch's files go to the planner together or not at all.
        if (!m_registering)
            removeWrittenFiles();
        else
            keepRegistered(transaction);
        throw;
    }
    if (transaction)
        transaction->commit();
    return m_result;
}

// Does not return: the Abort unwinds through run, which removes the files noted so far if
// registration has not begun. Under dispatchOrders the error is held by MessagesAfterLocks, so
// nothing waits on the user here.
void DispatchRun::parar(const QString& message)
{
    m_context.dialogs().error(message);
    m_context.progress().hidePanel();
    throw norva::Abort();
}

QString DispatchRun::pastaExportacao()
{
    const QString folder = m_context.parameters().exportFolder();
    if (folder.trimmed().isEmpty())
        parar(mensagemPastaNaoConfigurada());
    return folder;
}

void DispatchRun::carregarSelecionados(const DispatchSelection& selection)
{
    if (CarregarPedidosSelecionados(m_context.session(), selection.dataset, selection.rows) < 1)
        parar(kSelecioneUmPedido);
}

// A file must be noted here to be deleted by removeWrittenFiles after a failure and to be named in
// the closing message. The folder kept is that of the last call.
void DispatchRun::registrarArquivo(const QString& folder, const QString& name)
{
    m_result.folder = folder;
    m_result.files.append(caminhoNaPasta(folder, name));
}

void DispatchRun::keepRegistered(std::optional<db::Transaction>& transaction)
{
    if (!transaction)
        return;
    // Runs inside the handler of run: a failed commit is swallowed so that the exception rethrown
    // there is still the one that stopped the dispatch.
    try {
        transaction->commit();
    } catch (...) {
    }
}

void DispatchRun::removeWrittenFiles()
{
    for (const QString& path : std::as_const(m_result.files))
        QFile::remove(path);
    m_result.files.clear();
}

void DispatchRun::registrarPedidos(const QList<RegistroIntegracaoPedido>& pedidos, const QString& arquivo)
{
    // Set before the write, not after it: if GravarPedidoIntegracao fails half way, run already
    // treats the orders as possibly recorded, and commits and keeps the files instead of deleting
    // some that the register may name.
    m_registering = true;
    GravarPedidoIntegracao(m_context.session(), pedidos, arquivo);
    // Registered: the orders are let go before any closing message waits for the user.
    if (m_transaction && *m_transaction)
        (*m_transaction)->commit();
    m_result.registered = int(pedidos.size());
}

namespace {

// Messages of a dispatch wait until its orders are let go, so that another session never waits on a
// message box left open here; the dispatch's questions are all asked before the orders are locked.
class MessagesAfterLocks : public platform::Dialogs {
public:
    explicit MessagesAfterLocks(platform::Dialogs& dialogs) : m_dialogs(dialogs) {}

    void information(const QString& text, const QString& title) override { m_held.append({Kind::Information, text, title}); }
    void warning(const QString& text, const QString& title) override { m_held.append({Kind::Warning, text, title}); }
    void error(const QString& text, const QString& title) override { m_held.append({Kind::Error, text, title}); }
    // Questions and file choices need their answer at once, so they pass straight to the real
    // dialogs and are not held.
    bool question(const QString& text, const QString& title) override { return m_dialogs.question(text, title); }
    QString openFile(const QString& title, const QString& filter) override { return m_dialogs.openFile(title, filter); }
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override
    {
        return m_dialogs.saveFile(title, filter, defaultExtension);
    }

    // Adds the text after the last success message held.
    void appendToSuccess(const QString& text)
    {
        // Searched from the newest message back, so the latest success message gets the text. The
        // match is on the literal ending: when no held information ends this way, the text is
        // dropped.
        for (auto held = m_held.rbegin(); held != m_held.rend(); ++held) {
            if (held->kind == Kind::Information && held->text.endsWith(QLatin1String("com sucesso!"))) {
                held->text += text;
                return;
            }
        }
    }

    // Shows the held messages in the order they were given.
    void show()
    {
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held& message : held) {
            switch (message.kind) {
            case Kind::Information: m_dialogs.information(message.text, message.title); break;
            case Kind::Warning: m_dialogs.warning(message.text, message.title); break;
            case Kind::Error: m_dialogs.error(message.text, message.title); break;
            }
        }
    }

private:
    enum class Kind { Information, Warning, Error };
    struct Held {
        Kind kind;
        QString text;
        QString title;
    };
    platform::Dialogs& m_dialogs;
    QList<Held> m_held;
};

// The confirmed dispatch; its transaction, and with it the lock of its orders, ends before it returns.
DispatchResult dispatchSelection(RoutingContext& context, const DispatchRequest& request)
{
    const QList<qint64> ticked = distinctOrders(request.ordersInViewOrder);
    recusarPedidosDeOutraEmpresa(context, request.company, ticked);
    // A first dispatch holds its orders until they are registered: a dispatch of the same orders at the
    // same time waits, then sends only those still pending.
    std::optional<db::Transaction> transaction;
    QSet<qint64> alreadySent;
    if (request.tab == DispatchTab::Pendentes) {
        transaction.emplace(context.session());
        try {
            alreadySent = TravarPedidosJaEnviados(context.session(), ticked);
        } catch (const PedidosEmUso& busy) {
            context.dialogs().error(busy.message());
            throw norva::Abort();
        }
        // Stops when all ticked orders were sent meanwhile: with 3 ticked and 2 already sent, the
        // third still goes. An empty request would compare 0 with 0, hence the first test.
        if (!ticked.isEmpty() && alreadySent.size() == ticked.size()) {
            context.dialogs().error(kJaEnviados);
            throw norva::Abort();
        }
    }
    // The rows of the orders, read under the tab's list rules once they are held.
    const OrderTab listTab = request.tab == DispatchTab::Pendentes ? OrderTab::Pendentes : OrderTab::Enviados;
    // The same named statement that openOrderList picks, so it finds the text already set. With
    // nothing ticked the query is not opened and selection.rows stays empty.
    db::Query orders(context.session(), orderListStatement(listTab, true));
    if (!ticked.isEmpty())
        openOrderList(orders, {request.company, request.from, request.to, listTab, ticked});
    DispatchSelection selection{request.tab, orders, {}, alreadySent};
    if (orders.isOpen()) {
        const int pedido = orders.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
        // Maps order number to row index. If an order has several rows, insert replaces the
        // earlier index and the last row counts.
        QHash<qint64, int> rowOf;
        for (int row = 0; row < orders.rowCount(); ++row)
            rowOf.insert(orders.value(row, pedido).toInt(), row);
        // Walks the ticked orders, not the rows, because the list is sorted by order number while
        // files follow the user's order: 30 and 10 ticked come back as rows 10, 30 and give
        // indexes 1, 0. An order missing from the list is left out without a message.
        for (qint64 order : ticked) {
            const auto row = rowOf.constFind(order);
            if (row != rowOf.cend() && !alreadySent.contains(order))
                selection.rows.append(*row);
        }
    }
    return DispatchRun(context, request).run(selection, transaction);
}

} // namespace

QString dispatchQuestionText(int orders)
{
    return QStringLiteral("\n\nPedidos a enviar: %1").arg(orders);
}

QString dispatchOutcomeText(const DispatchResult& result, int blockedBySefaz)
{
    QStringList names;
    for (const QString& path : result.files)
        names.append(QStringLiteral("  ") + QFileInfo(path).fileName());
    // The two-argument arg fills folder and names in one pass, so a folder whose name contains %3
    // is not altered.
    QString text = QStringLiteral("\n\nPedidos enviados: %1\nPasta: %2\nArquivos:\n%3")
                       .arg(result.registered)
                       .arg(QDir::toNativeSeparators(result.folder), names.join(u'\n'));
    if (blockedBySefaz > 0)
        text += QStringLiteral("\nPedidos movidos para \"Inconsistentes\" pela consulta à SEFAZ: %1").arg(blockedBySefaz);
    return text;
}

DispatchResult dispatchOrders(RoutingContext& context, const DispatchRequest& request)
{
    platform::Progress& progress = context.progress();
    progress.showPanel();
    progress.setPosition(0);
    progress.setLabel(QString());
    progress.refresh();

    DispatchResult result;
    const KeyListsInUse selected(context.session(), {1});
    MessagesAfterLocks messages(context.dialogs());
    try {
        QString question = request.tab == DispatchTab::Pendentes
            ? QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?")
            : QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?");
        if (request.describeOutcome)
            question += dispatchQuestionText(int(distinctOrders(request.ordersInViewOrder).size()));
        // The confirmation box is titled as the window of the planner is.
        if (context.dialogs().question(question, plannerFor(context.parameters().layout()).capabilities().windowCaption)) {
            // Same session, progress and parameters, but with the dialogs replaced, so that what
            // the planner reports is held.
            RoutingContext held(context.session(), messages, progress, context.parameters());
            result = dispatchSelection(held, request);
            // Reached when the dispatch did not throw; a No leaves the default result, with
            // confirmed false.
            result.confirmed = true;
            if (request.describeOutcome && result.registered > 0)
                messages.appendToSuccess(dispatchOutcomeText(result, request.blockedBySefaz));
        }
    } catch (...) {
        // By now unwinding has left dispatchSelection and destroyed its transaction, so the error
        // boxes can wait for the user without holding orders.
        progress.hidePanel();
        messages.show();
        throw;
    }
    progress.hidePanel();
    messages.show();
    return result;
}
