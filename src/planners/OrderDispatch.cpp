#include "planners/OrderDispatch.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/OrderChecks.h"
#include "planners/IntegrationRegisters.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/CompanyParameters.h"
#include "planners/RoutingContext.h"
#include "planners/SqlArrays.h"
#include "planners/U_ArquivoRoteirizador.h"
#include "planners/pathfind/U_ExportacaoPathFindClientes.h"
#include "planners/pathfind/U_ExportacaoPathFindPedidos.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"
#include "planners/roadnet/U_ExportacaoRoadnetPedidos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <utility>

namespace {


// The tab being dispatched: its dataset and the selected rows of its grid's view, in view order.
struct Selection {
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

const QString kSelecioneUmPedido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");
const QString kJaEnviados = QStringLiteral(
    "Os pedidos selecionados já foram enviados por outra remessa. Atualize a lista de pendentes.");

// A list read for another company must not send its orders for this one, whoever built the request.
void recusarPedidosDeOutraEmpresa(RoutingContext& context, qint64 company, const QList<qint64>& ticked)
{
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

QList<qint64> tickedOrders(const db::Dataset& dataset)
{
    QList<qint64> orders;
    if (!dataset.isOpen())
        return orders;
    const int selecionado = dataset.requireColumn(QStringLiteral("SELECIONADO"));
    const int pedido = dataset.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    for (int row = 0; row < dataset.rowCount(); ++row)
        if (dataset.value(row, selecionado).toInt() == 1)
            orders.append(dataset.value(row, pedido).toInt());
    return orders;
}

// Visilog customer register state per customer code, read in one statement.
QHash<QString, QString> situacoesClienteIntegracao(db::Session& session, const QStringList& codigos)
{
    QHash<QString, QString> situacoes;
    if (codigos.isEmpty())
        return situacoes;
    db::Query query(session, QStringLiteral("SELECT CODIGO_CLIENTE, SITUACAO_INTEGRACAO FROM NORVA_VEN.CLIENTE_INTEGRACAO\n"
                                            " WHERE CODIGO_CLIENTE = ANY(:CODIGOS::numeric[])"));
    query.bind(QStringLiteral("CODIGOS"), arrayLiteral(codigos));
    query.open();
    for (int row = 0; row < query.rowCount(); ++row)
        situacoes.insert(textoCampo(query.value(row, 0)), query.value(row, 1).toString());
    return situacoes;
}

// One dispatch: the steps of each layout over the selection.
class Dispatch {
public:
    Dispatch(RoutingContext& context, const DispatchRequest& request) : m_context(context), m_request(request)
    {
    }

    // transaction: the lock of a first dispatch, committed once its orders are registered; a register
    // that fails keeps the records before the failing one, as the register does on its own.
    DispatchResult run(const Selection& selection, std::optional<db::Transaction>& transaction)
    {
        m_transaction = &transaction;
        try {
            switch (m_request.layout) {
            case RoutingLayout::Roteirizador: gerarRoteirizador(selection); break;
            case RoutingLayout::Visilog: gerarVisilog(selection); break;
            case RoutingLayout::Roadnet: gerarRoadnet(selection); break;
            default: gerarPathFind(selection); break;
            }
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

private:
    [[noreturn]] void parar(const QString& message)
    {
        m_context.dialogs().error(message);
        m_context.progress().hidePanel();
        throw norva::Abort();
    }

    // The export folder, or the "Caminho Arquivo Exportação" message and a stop.
    QString pastaExportacao()
    {
        const QString folder = m_context.parameters().exportFolder();
        if (folder.trimmed().isEmpty())
            parar(mensagemPastaNaoConfigurada());
        return folder;
    }

    // Key list 1 from the tab's dataset, or the selection message and a stop.
    void carregarSelecionados(const Selection& selection)
    {
        if (CarregarPedidosSelecionados(m_context.session(), selection.dataset, selection.alreadySent) < 1)
            parar(kSelecioneUmPedido);
    }

    void registrarArquivo(const QString& folder, const QString& name)
    {
        m_result.folder = folder;
        m_result.files.append(caminhoNaPasta(folder, name));
    }

    // The records registered before a failing one stay, as the register keeps them on its own.
    static void keepRegistered(std::optional<db::Transaction>& transaction)
    {
        if (!transaction)
            return;
        try {
            transaction->commit();
        } catch (...) {
        }
    }

    void removeWrittenFiles()
    {
        for (const QString& path : std::as_const(m_result.files))
            QFile::remove(path);
        m_result.files.clear();
    }

    void registrarPedidos(const QList<RegistroIntegracaoPedido>& pedidos, const QString& arquivo)
    {
        m_registering = true;
        GravarPedidoIntegracao(m_context.session(), pedidos, arquivo);
        // Registered: the orders are let go before any closing message waits for the user.
        if (m_transaction && *m_transaction)
            (*m_transaction)->commit();
        m_result.registered = int(pedidos.size());
    }

    void gerarRoteirizador(const Selection& selection);
    void gerarVisilog(const Selection& selection);
    void gerarRoadnet(const Selection& selection);
    void gerarPathFind(const Selection& selection);

    RoutingContext& m_context;
    const DispatchRequest& m_request;
    DispatchResult m_result;
    bool m_registering = false; // from here on the files are the register's
    std::optional<db::Transaction>* m_transaction = nullptr;
};

void Dispatch::gerarRoteirizador(const Selection& selection)
{
    QList<TPedidoRoteirizador> pedidos;
    QList<TClienteRoteirizador> clientes;
    QSet<QString> codigos;
    for (int row : selection.rows) {
        pedidos.append(TPedidoRoteirizador::fromRow(selection.dataset, row));
        TClienteRoteirizador cliente = TClienteRoteirizador::fromRow(selection.dataset, row);
        if (!codigos.contains(cliente.FId)) {
            codigos.insert(cliente.FId);
            clientes.append(std::move(cliente));
        }
    }
    if (pedidos.isEmpty())
        return;

    TArquivoRoteirizador arquivo(m_context);
    if (!clientes.isEmpty())
        registrarArquivo(arquivo.folder(), arquivo.GravarArquivoRoteirizador(clientes));
    const QString nome = arquivo.GravarArquivoRoteirizador(pedidos);
    registrarArquivo(arquivo.folder(), nome);
    registrarPedidos(integracoes(pedidos), nome);
    m_context.dialogs().information(QStringLiteral("Arquivo gerado com sucesso!"));
}

void Dispatch::gerarVisilog(const Selection& selection)
{
    QStringList codigosSelecionados;
    if (!selection.enviados())
        for (int row : selection.rows)
            codigosSelecionados.append(textoCampo(selection.dataset.value(row, QStringLiteral("CODIGO_CLIENTE"))));
    const QHash<QString, QString> situacoes = situacoesClienteIntegracao(m_context.session(), codigosSelecionados);

    QList<TPedidoRastreador> pedidos;
    QList<TClienteRastreador> clientes;
    QSet<QString> codigos;
    for (int row : selection.rows) {
        pedidos.append(TPedidoRastreador::fromRow(selection.dataset, row, selection.enviados()));
        const QString codigo = textoCampo(selection.dataset.value(row, QStringLiteral("CODIGO_CLIENTE")));
        QString idEntrada = QStringLiteral("A");
        if (!selection.enviados()) {
            const auto registro = situacoes.constFind(codigo);
            const bool existe = registro != situacoes.constEnd();
            if (existe && *registro != QLatin1String("P"))
                continue;
            idEntrada = existe ? QStringLiteral("A") : QStringLiteral("I");
        }
        if (!codigos.contains(codigo)) {
            codigos.insert(codigo);
            clientes.append(TClienteRastreador::fromRow(selection.dataset, row, selection.enviados(), idEntrada));
        }
    }
    if (pedidos.isEmpty())
        return;

    // Both workbooks are written before either register: a workbook that cannot be saved leaves the
    // other one unregistered and removed.
    TArquivoRoteirizador arquivo(m_context);
    QString nomeClientes;
    if (!clientes.isEmpty()) {
        nomeClientes = arquivo.GravarArquivoRoteirizador(clientes);
        registrarArquivo(arquivo.folder(), nomeClientes);
    }
    const QString nomePedidos = arquivo.GravarArquivoRoteirizador(pedidos);
    registrarArquivo(arquivo.folder(), nomePedidos);
    if (!nomeClientes.isEmpty()) {
        m_registering = true;
        GravarClienteIntegracao(m_context.session(), clientes, nomeClientes);
    }
    registrarPedidos(integracoes(pedidos), nomePedidos);
    m_context.dialogs().information(nomeClientes.isEmpty() ? QStringLiteral("Arquivo gerado com sucesso!")
                                                           : QStringLiteral("Arquivos gerados com sucesso!"));
}

void Dispatch::gerarRoadnet(const Selection& selection)
{
    const QString folder = pastaExportacao();
    m_result.folder = folder;
    const QList<TPedidoRoadnet> pedidos = selection.records<TPedidoRoadnet>();
    carregarSelecionados(selection);
    if (pedidos.isEmpty())
        return;
    const RemittanceContext context{m_context.session(), m_context.dialogs(), m_context.progress()};
    db::Query pedidosRemessa(m_context.session(), RemittanceStatements::qryRemessaPedido());
    db::Query itens(m_context.session(), RemittanceStatements::qryRemessaItensPedidos());
    const QString arquivo =
        ExportarPedidosRoadnet(context, folder, double(m_request.company), pedidosRemessa, itens, m_result.files);
    // A writer that failed has shown its message and left no file; its orders must not be registered as sent.
    if (arquivo.isEmpty())
        throw norva::Abort();
    registrarPedidos(integracoes(pedidos), arquivo);
}

void Dispatch::gerarPathFind(const Selection& selection)
{
    const QString folder = pastaExportacao();
    m_result.folder = folder;
    const QList<TPedidoRoteirizador> pedidos = selection.records<TPedidoRoteirizador>();
    carregarSelecionados(selection);
    if (pedidos.isEmpty())
        return;

    const RemittanceContext context{m_context.session(), m_context.dialogs(), m_context.progress()};
    const double company = double(m_request.company);
    db::Query clientes(m_context.session(), RemittanceStatements::qryRemessaCliente());
    db::Query produtos(m_context.session(), RemittanceStatements::qryRemessaProduto());
    db::Query pedidosRemessa(m_context.session(), RemittanceStatements::qryRemessaPedido());
    db::Query itens(m_context.session(), RemittanceStatements::qryRemessaItensPedidos());

    // A writer that failed has shown its message; its orders must not be registered as sent.
    const auto written = [this](const QString& path) {
        if (path.isEmpty())
            throw norva::Abort();
        m_result.files.append(path);
        return path;
    };
    written(ExportarClientesPathFind(context, folder, company, clientes));
    written(ExportarProdutosPathFind(context, folder, company, ModoProdutos::Pedidos, produtos));
    const QString arquivo = written(ExportarPedidosPathFind(context, folder, company, pedidosRemessa, itens));
    registrarPedidos(integracoes(pedidos), arquivo);
}

// Messages of a dispatch wait until its orders are let go, so that another session never waits on a
// message box left open here; the dispatch's questions are all asked before the orders are locked.
class MessagesAfterLocks : public platform::Dialogs {
public:
    explicit MessagesAfterLocks(platform::Dialogs& dialogs) : m_dialogs(dialogs) {}

    void information(const QString& text, const QString& title) override { m_held.append({Kind::Information, text, title}); }
    void warning(const QString& text, const QString& title) override { m_held.append({Kind::Warning, text, title}); }
    void error(const QString& text, const QString& title) override { m_held.append({Kind::Error, text, title}); }
    bool question(const QString& text, const QString& title) override { return m_dialogs.question(text, title); }
    QString openFile(const QString& title, const QString& filter) override { return m_dialogs.openFile(title, filter); }
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override
    {
        return m_dialogs.saveFile(title, filter, defaultExtension);
    }

    // Adds the text after the last success message held.
    void appendToSuccess(const QString& text)
    {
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
    Selection selection{request.tab, *request.orders, {}, {}};
    const QList<qint64> ticked = tickedOrders(selection.dataset);
    recusarPedidosDeOutraEmpresa(context, request.company, ticked);
    // A first dispatch holds its orders until they are registered: a dispatch of the same orders at the
    // same time waits, then sends only those still pending.
    std::optional<db::Transaction> transaction;
    if (request.tab == DispatchTab::Pendentes) {
        transaction.emplace(context.session());
        try {
            selection.alreadySent = TravarPedidosJaEnviados(context.session(), ticked);
        } catch (const PedidosEmUso& busy) {
            context.dialogs().error(busy.message());
            throw norva::Abort();
        }
        if (!ticked.isEmpty() && selection.alreadySent.size() == QSet<qint64>(ticked.begin(), ticked.end()).size()) {
            context.dialogs().error(kJaEnviados);
            throw norva::Abort();
        }
    }
    if (selection.dataset.isOpen()) {
        const int selecionado = selection.dataset.requireColumn(QStringLiteral("SELECIONADO"));
        const int pedido = selection.dataset.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
        for (int row : request.rowsInViewOrder)
            if (selection.dataset.value(row, selecionado).toInt() == 1
                && !selection.alreadySent.contains(selection.dataset.value(row, pedido).toInt()))
                selection.rows.append(row);
    }
    return Dispatch(context, request).run(selection, transaction);
}

// The ticked rows of the view: the orders the register will record.
int tickedInView(const DispatchRequest& request)
{
    const db::Dataset* orders = request.orders;
    if (!orders || !orders->isOpen())
        return 0;
    const int selecionado = orders->columnIndex(QStringLiteral("SELECIONADO"));
    if (selecionado < 0)
        return 0;
    int count = 0;
    for (int row : request.rowsInViewOrder)
        if (row >= 0 && row < orders->rowCount() && orders->value(row, selecionado).toInt() == 1)
            ++count;
    return count;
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
            question += dispatchQuestionText(tickedInView(request));
        if (context.dialogs().question(question, request.questionTitle)) {
            RoutingContext held(context.session(), messages, progress, context.parameters());
            result = dispatchSelection(held, request);
            result.confirmed = true;
            if (request.describeOutcome && result.registered > 0)
                messages.appendToSuccess(dispatchOutcomeText(result, request.blockedBySefaz));
        }
    } catch (...) {
        progress.hidePanel();
        messages.show();
        throw;
    }
    progress.hidePanel();
    messages.show();
    return result;
}
