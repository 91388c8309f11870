/*
 * Turns the orders ticked on the pending or the sent tab into planner files and records those
 * orders as sent. B_GerarClick is the entry: it branches on the button caption and the active
 * page, and gerarRemessa asks for confirmation, collects the ticked rows in view order and picks
 * the layout's method. That method builds its records, writes its files and calls registrarPedidos
 * after them, so a writer that stops with norva::Abort leaves the orders unregistered.
 * m_writtenFiles gathers the paths of one run, and m_listasAtualizadas tells B_GerarClick whether
 * the lists have been reopened already.
 */
#include "routing_export/OrderDispatch.h"

#include "db/Query.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "routing_export/CustomerCheck.h"
#include "routing_export/IntegrationRegisters.h"
#include "routing_export/LaterLayoutWriters.h"
#include "routing_export/RemittanceFiles.h"
#include "routing_export/RemittanceStatements.h"
#include "routing_export/RoutingContext.h"
#include "routing_export/SqlArrays.h"
#include "routing_export/U_ArquivoRoteirizador.h"
#include "routing_export/U_ExportacaoPathFindClientes.h"
#include "routing_export/U_ExportacaoPathFindPedidos.h"
#include "routing_export/U_ExportacaoPathFindProdutos.h"

#include <QHash>
#include <QSet>

// The tab being dispatched: its dataset and the selected rows of its grid's view, in view order.
struct OrderDispatch::Selection {
    Aba aba;
    db::Query& dataset;
    QList<int> rows;

    bool enviados() const { return aba == Aba::Enviados; }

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

namespace {

const QString kSelecioneUmPedido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");

// Visilog customer register state per customer code, read in one statement.
QHash<QString, QString> situacoesClienteIntegracao(db::Session& session, const QStringList& codigos)
{
    QHash<QString, QString> situacoes;
    if (codigos.isEmpty())
        return situacoes;
    db::Query query(session, QStringLiteral("SELECT CODIGO_CLIENTE, SITUACAO_INTEGRACAO FROM NORVA_VEN.CLIENTE_INTEGRACAO\n"
                                            " WHERE CODIGO_CLIENTE = ANY(:CODIGOS::numeric[])"));
    // The codes travel as one array parameter, so the statement text is the same for one customer
    // or a thousand.
    query.bind(QStringLiteral("CODIGOS"), arrayLiteral(codigos));
    query.open();
    // Keys go through textoCampo just as gerarVisilog builds its lookup codes; a numeric 123 must
    // read "123" on both sides or the customer would look unregistered.
    for (int row = 0; row < query.rowCount(); ++row)
        situacoes.insert(textoCampo(query.value(row, 0)), query.value(row, 1).toString());
    return situacoes;
}

} // namespace

OrderDispatch::OrderDispatch(RoutingContext& console, CustomerCheck& check) : m_console(console), m_check(check) {}

OrderDispatch::~OrderDispatch() = default;

LaterLayoutWriters& OrderDispatch::laterWriters()
{
    // A writer set in m_laterWriters takes precedence; otherwise the build's own one is created on
    // first use and kept for later calls.
    if (m_laterWriters)
        return *m_laterWriters;
    if (!m_ownWriters)
        m_ownWriters = createLaterLayoutWriters();
    return *m_ownWriters;
}

void OrderDispatch::B_GerarClick()
{
    // Both members describe a single run, so they are reset before anything can write a file or
    // refresh a list.
    m_writtenFiles.clear();
    m_listasAtualizadas = false;
    platform::Progress& progress = m_console.progress();
    progress.showPanel();
    progress.setPosition(0);
    progress.setLabel(QString());
    progress.refresh();
    try {
        // The caption decides before the page does. Layout 4 labels its button "Enviar", and the
        // command then goes straight to the Ravex writer, without the customer check or the
        // question asked in gerarRemessa.
        if (m_console.gerarCaption() == QLatin1String("Enviar")) {
            EnviarPedidosRavex();
        } else if (m_console.activePage() == RoutingContext::Page::Pendentes) {
            // Has to precede GerarRemessaPendentes: the check may untick blocked orders, and the
            // ticks are read inside gerarRemessa. In the other order a blocked order would still
            // reach the files.
            m_check.run(m_console);
            GerarRemessaPendentes();
            // The order register has just refreshed the lists; reopening them again changes nothing.
            if (!m_listasAtualizadas)
                m_console.B_LocalizarClick();
        } else if (m_console.activePage() == RoutingContext::Page::Enviados) {
            GerarRemessaEnviados();
        }
    } catch (...) {
        // An error from a writer or a query arrives here with the panel still showing;
        // norva::Abort passes the same way and goes on to the caller.
        progress.hidePanel();
        throw;
    }
    progress.hidePanel();
}

void OrderDispatch::GerarRemessaPendentes() { gerarRemessa(Aba::Pendentes); }

void OrderDispatch::GerarRemessaEnviados() { gerarRemessa(Aba::Enviados); }

void OrderDispatch::EnviarPedidosRavex() { laterWriters().EnviarPedidosRavex(m_console); }

void OrderDispatch::gerarRemessa(Aba aba)
{
    const QString question = aba == Aba::Pendentes
        ? QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?")
        : QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?");
    // Answering No leaves this method normally, so on the pending tab B_GerarClick still reopens
    // the lists afterwards.
    if (!m_console.dialogs().question(question, m_console.caption()))
        return;

    const RoutingContext::Page page = aba == Aba::Pendentes ? RoutingContext::Page::Pendentes : RoutingContext::Page::Enviados;
    Selection selection{aba, aba == Aba::Pendentes ? m_console.Q_Pedidos() : m_console.Q_PedidosEnviados(), {}};
    if (selection.dataset.isOpen()) {
        // Rows are tested in view order, not dataset order: a view showing rows 4, 0, 2 with ticks
        // on 0 and 4 gives the selection 4, 0. A closed dataset leaves the selection empty.
        const int selecionado = selection.dataset.requireColumn(QStringLiteral("SELECIONADO"));
        for (int row : m_console.viewRows(page))
            if (selection.dataset.value(row, selecionado).toInt() == 1)
                selection.rows.append(row);
    }

    // Any layout other than 1, 2 and 5 takes the PathFind route, including a value with no caption
    // of its own.
    switch (m_console.layout()) {
    case 1: gerarRoteirizador(selection); break;
    case 2: gerarVisilog(selection); break;
    case 5: gerarRoadnet(selection); break;
    default: gerarPathFind(selection); break;
    }
}

void OrderDispatch::parar(const QString& message)
{
    // The message is shown here, so norva::Abort only has to unwind the command; callers can rely
    // on control not coming back.
    m_console.dialogs().error(message);
    m_console.progress().hidePanel();
    throw norva::Abort();
}

QString OrderDispatch::pastaExportacao()
{
    const QString folder = m_console.parametro(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString();
    if (folder.trimmed().isEmpty())
        parar(mensagemPastaNaoConfigurada());
    return folder;
}

void OrderDispatch::carregarSelecionados(const Selection& selection)
{
    // Runs before the empty-record test in gerarRoadnet and gerarPathFind, so with nothing
    // selected those layouts stop with this message instead of returning silently.
    if (CarregarPedidosSelecionados(m_console.session(), selection.dataset) < 1)
        parar(kSelecioneUmPedido);
}

void OrderDispatch::registrarPedidos(const QList<RegistroIntegracaoPedido>& pedidos, const QString& arquivo)
{
    // The register refreshes the lists, also when it fails.
    m_listasAtualizadas = true;
    GravarPedidoIntegracao(m_console, pedidos, arquivo);
}

void OrderDispatch::registrarArquivo(const QString& folder, const QString& name)
{
    m_writtenFiles.append(caminhoNaPasta(folder, name));
}

void OrderDispatch::gerarRoteirizador(const Selection& selection)
{
    QList<TPedidoRoteirizador> pedidos;
    QList<TClienteRoteirizador> clientes;
    QSet<QString> codigos;
    for (int row : selection.rows) {
        pedidos.append(TPedidoRoteirizador::fromRow(selection.dataset, row));
        TClienteRoteirizador cliente = TClienteRoteirizador::fromRow(selection.dataset, row);
        // One customer record per code, taken from the first row that carries it. Orders of
        // customers 10, 20, 10 give three order records and two customer records.
        if (!codigos.contains(cliente.FId)) {
            codigos.insert(cliente.FId);
            clientes.append(std::move(cliente));
        }
    }
    if (pedidos.isEmpty())
        return;

    TArquivoRoteirizador arquivo(m_console);
    if (!clientes.isEmpty())
        registrarArquivo(arquivo.folder(), arquivo.GravarArquivoRoteirizador(clientes));
    // Orders are registered under the name of this second file, not that of the customer file
    // written above.
    const QString nome = arquivo.GravarArquivoRoteirizador(pedidos);
    registrarArquivo(arquivo.folder(), nome);
    registrarPedidos(integracoes(pedidos), nome);
    m_console.dialogs().information(QStringLiteral("Arquivo gerado com sucesso!"));
}

void OrderDispatch::gerarVisilog(const Selection& selection)
{
    QStringList codigosSelecionados;
    // Re-sent orders do not consult the customer register, so the list stays empty for them and
    // situacoesClienteIntegracao returns without running its query.
    if (!selection.enviados())
        for (int row : selection.rows)
            codigosSelecionados.append(textoCampo(selection.dataset.value(row, QStringLiteral("CODIGO_CLIENTE"))));
    const QHash<QString, QString> situacoes = situacoesClienteIntegracao(m_console.session(), codigosSelecionados);

    QList<TPedidoRastreador> pedidos;
    QList<TClienteRastreador> clientes;
    QSet<QString> codigos;
    for (int row : selection.rows) {
        // The order is added before the customer is judged, so the continue below drops the
        // customer record but keeps the order.
        pedidos.append(TPedidoRastreador::fromRow(selection.dataset, row, selection.enviados()));
        const QString codigo = textoCampo(selection.dataset.value(row, QStringLiteral("CODIGO_CLIENTE")));
        // A re-send keeps "A" for every customer. On a first dispatch the register decides: no
        // entry gives "I", an entry in state "P" gives "A", and an entry in another state leaves
        // the customer out of the file.
        QString idEntrada = QStringLiteral("A");
        if (!selection.enviados()) {
            const auto registro = situacoes.constFind(codigo);
            const bool existe = registro != situacoes.constEnd();
            if (existe && *registro != QLatin1String("P"))
                continue;
            idEntrada = existe ? QStringLiteral("A") : QStringLiteral("I");
        }
        // Reached with the same idEntrada for each row of a customer, since it depends on the code
        // alone; the first row therefore settles the record.
        if (!codigos.contains(codigo)) {
            codigos.insert(codigo);
            clientes.append(TClienteRastreador::fromRow(selection.dataset, row, selection.enviados(), idEntrada));
        }
    }
    if (pedidos.isEmpty())
        return;

    TArquivoRoteirizador arquivo(m_console);
    // Can be empty while there are orders, namely when each selected customer is registered in a
    // state other than "P"; the order file is then written alone.
    if (!clientes.isEmpty()) {
        const QString nome = arquivo.GravarArquivoRoteirizador(clientes, laterWriters());
        if (!nome.isEmpty()) {
            registrarArquivo(arquivo.folder(), nome);
            // The customers are recorded right after their own file and before the order file is
            // attempted.
            GravarClienteIntegracao(m_console.session(), clientes, nome);
        }
    }
    const QString nome = arquivo.GravarArquivoRoteirizador(pedidos, laterWriters());
    // Without an order file the orders are not registered, and no success message appears.
    if (nome.isEmpty())
        return;
    registrarArquivo(arquivo.folder(), nome);
    registrarPedidos(integracoes(pedidos), nome);
    m_console.dialogs().information(QStringLiteral("Arquivo gerado com sucesso!"));
}

void OrderDispatch::gerarRoadnet(const Selection& selection)
{
    // Fetched first, so that a missing folder setting stops the command before the selection is
    // loaded or a file is written.
    const QString folder = pastaExportacao();
    const QList<TPedidoRoadnet> pedidos = selection.records<TPedidoRoadnet>();
    carregarSelecionados(selection);
    if (pedidos.isEmpty())
        return;
    // The writer receives m_writtenFiles itself and can add paths to it; the returned name is the
    // one the orders are registered under.
    const QString arquivo =
        laterWriters().ExportarPedidosRoadnet(m_console, folder, m_console.currentCompanyRowCode(), m_writtenFiles);
    if (arquivo.isEmpty())
        throw norva::Abort();
    registrarPedidos(integracoes(pedidos), arquivo);
}

void OrderDispatch::gerarPathFind(const Selection& selection)
{
    const QString folder = pastaExportacao();
    // The records come from the rows on screen and serve registration alone; the file contents
    // come from the four remittance queries below.
    const QList<TPedidoRoteirizador> pedidos = selection.records<TPedidoRoteirizador>();
    carregarSelecionados(selection);
    if (pedidos.isEmpty())
        return;

    const RemittanceContext context{m_console.session(), m_console.dialogs(), m_console.progress()};
    // Taken from the current row of the company list, which is the value the queries and file
    // writers receive; it is 0 when there is no such row.
    const double company = m_console.currentCompanyRowCode();
    db::Query clientes(m_console.session(), RemittanceStatements::qryRemessaCliente());
    db::Query produtos(m_console.session(), RemittanceStatements::qryRemessaProduto());
    db::Query pedidosRemessa(m_console.session(), RemittanceStatements::qryRemessaPedido());
    db::Query itens(m_console.session(), RemittanceStatements::qryRemessaItensPedidos());

    // A writer that failed has shown its message; its orders must not be registered as sent.
    const auto written = [this](const QString& path) {
        if (path.isEmpty())
            throw norva::Abort();
        m_writtenFiles.append(path);
        return path;
    };
    // The paths join m_writtenFiles one at a time. If the product file fails, the customer path
    // stays listed, the order file is not attempted and nothing is registered.
    written(ExportarClientesPathFind(context, folder, company, clientes));
    written(ExportarProdutosPathFind(context, folder, company, ModoProdutos::Pedidos, produtos));
    // The order file comes last and supplies the name registered with the orders.
    const QString arquivo = written(ExportarPedidosPathFind(context, folder, company, pedidosRemessa, itens));
    registrarPedidos(integracoes(pedidos), arquivo);
}
