/*
 * Builds the "Carga Inicial" page, fits it to the chosen layout and runs its commands.
 * buildCargaInicialPage makes three tabs whose grids show datasets taken from m_initialLoad, so
 * that object and PageControl must exist first. applyCargaInicialSettings and openCargaInicialList
 * then work on those widgets and need the page built. Each button click passes through
 * norva::runCommand and runOperation before it reaches a method here, and the load commands hand
 * over to m_initialLoad.
 */
#include "ui/U_IntegracaoPedidosRoteirizacao.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "ui/CommandBars.h"
#include "ui/CommandIcons.h"
#include "ui/CommandRunner.h"
#include "ui/InitialLoadConsole.h"
#include "ui/U_IntegracaoPedidosRoteirizacao_Progress.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using platform::GridColumn;
using SelectionChange = platform::DatasetGrid::SelectionChange;

// Field names are plain ASCII, but captions such as "Família" hold UTF-8 bytes, which fromLatin1
// would turn into two wrong characters for each accented letter.
GridColumn column(const char* field, const char* caption, bool visible = true)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), visible);
}

QList<GridColumn> productColumns()
{
    return {GridColumn::check(QStringLiteral("SELECIONADO"), QStringLiteral("Sel.")), column("FAMILIA", "Família"),
            column("GRUPO", "Grupo"), column("CODIGO_FAMILIA", "Código Família", false),
            column("CODIGO_GRUPO", "Código Grupo", false)};
}

// The "ID Ravex" column starts hidden and applyCargaInicialSettings switches it by its field name,
// so a change of that name has to be made in both places.
QList<GridColumn> vehicleColumns()
{
    // "ID Ravex" is shown for the Ravex 2.0 layout only.
    return {GridColumn::check(QStringLiteral("SELECIONADO"), QStringLiteral("Sel.")), column("CODIGO", "Código"),
            column("ID_INTEGRACAO_RAVEX", "ID Ravex", false), column("DENOMINACAO", "Descrição"),
            column("NUMERO_PLACA", "Placa"), column("UF_PLACA", "UF"), column("MODELO", "Modelo"),
            column("PROPRIETARIO", "Proprietário")};
}

// No check column here: the customer list has no row selection, which is why buildCargaInicialPage
// passes false for selection on this tab.
QList<GridColumn> customerColumns()
{
    return {column("CODIGO_CLIENTE", "Código"), column("RAZAO_SOCIAL", "Razão Social"), column("ENDERECO", "Endereço"),
            column("CEP", "CEP"), column("MUNICIPIO", "Cidade"), column("ESTADO", "UF")};
}

// The caption is only a starting value: applyCargaInicialSettings replaces the one on the vehicles
// button with the layout's own text.
QToolButton* gerarCargaButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("Gerar Carga"));
    button->setIcon(command_icons::gerar());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// Callers cast the bar's layout to QHBoxLayout with static_cast, so the layout made here must stay
// of that type.
QFrame* topBar(QWidget* parent, const QString& name)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    return bar;
}

// Invert leaves the switch for the last return, so the function returns a text on every path, even
// for a value outside the three cases.
QString selectionLabel(SelectionChange mode)
{
    switch (mode) {
    case SelectionChange::Unselect: return QStringLiteral("Desmarcando registros...");
    case SelectionChange::Select: return QStringLiteral("Selecionando registros...");
    case SelectionChange::Invert: break;
    }
    return QStringLiteral("Invertendo seleção de registros...");
}

} // namespace

void TF_IntegracaoPedidosRoteirizacao::buildCargaInicialPage()
{
    tsCargaInicial = new QWidget(PageControl);
    tsCargaInicial->setObjectName(QStringLiteral("tsCargaInicial"));
    pcCargaInicial = new QTabWidget(tsCargaInicial);
    pcCargaInicial->setObjectName(QStringLiteral("pcCargaInicial"));

    // The tab members are set before buildCargaInicialTab runs, because it compares its tab with
    // tsProdutos to choose the names of the selection buttons.
    tsProdutos = new QWidget(pcCargaInicial);
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    tsVeiculos = new QWidget(pcCargaInicial);
    tsVeiculos->setObjectName(QStringLiteral("tsVeiculos"));
    tsClientes = new QWidget(pcCargaInicial);
    tsClientes->setObjectName(QStringLiteral("tsClientes"));

    grdProdutos = new platform::DatasetGrid(m_initialLoad->qryProdutos(), productColumns(), tsProdutos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    QFrame* produtosBar = topBar(tsProdutos, QStringLiteral("pnlGerarCargaProdutos"));
    btnGerarCargaProdutos = gerarCargaButton(produtosBar, QStringLiteral("btnGerarCargaProdutos"));
    // The button goes into the bar before buildCargaInicialTab adds the stretch that ends the row;
    // added afterwards it would be pushed to the right edge.
    produtosBar->layout()->addWidget(btnGerarCargaProdutos);
    buildCargaInicialTab(tsProdutos, grdProdutos, produtosBar, true);

    grdVeiculos = new platform::DatasetGrid(m_initialLoad->qryVeiculos(), vehicleColumns(), tsVeiculos);
    grdVeiculos->setObjectName(QStringLiteral("grdVeiculos"));
    QFrame* veiculosBar = topBar(tsVeiculos, QStringLiteral("pnlGerarCargaVeiculos"));
    btnGerarCargaVeiculos = gerarCargaButton(veiculosBar, QStringLiteral("btnGerarCargaVeiculos"));
    veiculosBar->layout()->addWidget(btnGerarCargaVeiculos);
    buildCargaInicialTab(tsVeiculos, grdVeiculos, veiculosBar, true);

    grdClientes = new platform::DatasetGrid(m_initialLoad->Q_CargaIinicialCliente(), customerColumns(), tsClientes);
    grdClientes->setObjectName(QStringLiteral("grdClientes"));
    QFrame* clientesBar = topBar(tsClientes, QStringLiteral("pnlClientesPeriodo"));
    edtDataFaturamentoInicial = dateEditor(clientesBar, QStringLiteral("edtDataFaturamentoInicial"));
    edtDataFaturamentoFinal = dateEditor(clientesBar, QStringLiteral("edtDataFaturamentoFinal"));
    btnGerarCargaClientes = gerarCargaButton(clientesBar, QStringLiteral("btnGerarCargaClientes"));
    // The two dates, their labels and the button share one row, read as a sentence: "Clientes com
    // Fatramento entre", first date, "e", last date.
    auto* row = static_cast<QHBoxLayout*>(clientesBar->layout());
    row->addWidget(new QLabel(QStringLiteral("Clientes com Fatramento entre"), clientesBar));
    row->addWidget(edtDataFaturamentoInicial);
    row->addWidget(new QLabel(QStringLiteral("e"), clientesBar));
    row->addWidget(edtDataFaturamentoFinal);
    row->addWidget(btnGerarCargaClientes);
    buildCargaInicialTab(tsClientes, grdClientes, clientesBar, false);

    pcCargaInicial->addTab(tsProdutos, QStringLiteral("Produtos"));
    pcCargaInicial->addTab(tsVeiculos, QStringLiteral("Veículos"));
    pcCargaInicial->addTab(tsClientes, QStringLiteral("Clientes"));

    auto* layout = new QVBoxLayout(tsCargaInicial);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcCargaInicial);
    PageControl->addTab(tsCargaInicial, QStringLiteral("Carga Inicial"));

    // The member pointer is captured by value, since this lambda's parameters are gone by the time
    // a button is clicked. runOperation sits inside runCommand, so an exception that leaves the
    // operation reaches runCommand last.
    const auto command = [this](QToolButton* button, void (TF_IntegracaoPedidosRoteirizacao::*run)()) {
        connect(button, &QToolButton::clicked, this,
                [this, run] { norva::runCommand([this, run] { runOperation([this, run] { (this->*run)(); }); }); });
    };
    command(btnGerarCargaProdutos, &TF_IntegracaoPedidosRoteirizacao::GerarCargaProdutos);
    command(btnGerarCargaVeiculos, &TF_IntegracaoPedidosRoteirizacao::GerarCargaVeiculos);
    command(btnGerarCargaClientes, &TF_IntegracaoPedidosRoteirizacao::GerarCargaClientes);
}

// Stacks the top bar, the grid and, when selection is true, a bottom bar with the three selection
// buttons. The grid has the only stretch factor and so takes the spare height. The tab is returned
// as given, already filled.
QWidget* TF_IntegracaoPedidosRoteirizacao::buildCargaInicialTab(QWidget* tab, platform::DatasetGrid* grid,
                                                                QWidget* top, bool selection)
{
    // The top bar's commands stay at its left.
    static_cast<QHBoxLayout*>(top->layout())->addStretch(1);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(top);
    layout->addWidget(grid, 1);
    if (!selection)
        return tab;
    // Any tab other than tsProdutos gets the suffix "Veiculos", giving names such as
    // "btnSelecionarTodosVeiculos". A further tab with selection needs a suffix of its own, or its
    // object names would repeat.
    const QString suffix = tab == tsProdutos ? QStringLiteral("Produtos") : QStringLiteral("Veiculos");
    QFrame* bar = command_bars::bottomBar(tab, QStringLiteral("pnlBotoes") + suffix);
    // Capturing by reference is fine for this helper, which is used only during this call. The
    // click handler outlives the call and therefore copies grid and mode.
    const auto add = [&](const QString& name, const QString& hint, const QIcon& icon, SelectionChange mode) {
        QToolButton* button = command_bars::barButton(bar, name + suffix, hint, icon);
        connect(button, &QToolButton::clicked, this, [this, grid, mode] {
            norva::runCommand([this, grid, mode] { runOperation([this, grid, mode] { AlterarSelecaoCarga(grid, mode); }); });
        });
    };
    add(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"), command_icons::selecionarTodos(),
        SelectionChange::Select);
    add(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), command_icons::desmarcarTodos(),
        SelectionChange::Unselect);
    add(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"), command_icons::inverterSelecao(),
        SelectionChange::Invert);
    layout->addWidget(bar);
    return tab;
}

// Tab visibility is read from the console's capabilities, while the column and the button caption
// come from m_showSettings, so both must be up to date before this runs. Hiding a tab keeps its
// place in the tab widget, so it can be shown again at the same position.
void TF_IntegracaoPedidosRoteirizacao::applyCargaInicialSettings()
{
    const PlannerCapabilities& tabs = m_console->capabilities();
    pcCargaInicial->setTabVisible(pcCargaInicial->indexOf(tsProdutos), tabs.produtosTab);
    pcCargaInicial->setTabVisible(pcCargaInicial->indexOf(tsVeiculos), tabs.veiculosTab);
    pcCargaInicial->setTabVisible(pcCargaInicial->indexOf(tsClientes), tabs.clientesTab);
    grdVeiculos->setColumnVisible(QStringLiteral("ID_INTEGRACAO_RAVEX"), m_showSettings.showRavexIdColumn);
    btnGerarCargaVeiculos->setText(m_showSettings.gerarCargaVeiculosCaption);
}

// Only the products and vehicles lists are opened here; with "Clientes" active, or with no current
// tab, nothing happens.
void TF_IntegracaoPedidosRoteirizacao::openCargaInicialList()
{
    QWidget* tab = pcCargaInicial->currentWidget();
    if (tab == tsProdutos)
        m_initialLoad->openProducts();
    else if (tab == tsVeiculos)
        m_initialLoad->openVehicles();
}

// Changes the ticks of a whole grid with the progress panel on show. A failure becomes an error
// message and does not reach the caller, except norva::Abort, which is passed on.
void TF_IntegracaoPedidosRoteirizacao::AlterarSelecaoCarga(platform::DatasetGrid* grid, SelectionChange mode)
{
    pnlProgressBar->showPanel();
    pnlProgressBar->setPosition(0);
    pnlProgressBar->setLabel(selectionLabel(mode));
    try {
        grid->changeSelection(mode);
    } catch (const norva::Abort&) {
        // This handler stands first so that an abort goes up to the caller without the error
        // dialog below.
        throw;
    } catch (const std::exception& failure) {
        // The panel is cleared and hidden before the message opens, so it does not stay on the
        // window while the user reads the error.
        pnlProgressBar->setLabel(QString());
        pnlProgressBar->hidePanel();
        dialogs().error(QStringLiteral("Ocorreu o seguinte erro: ") + norva::messageOf(failure));
        return;
    }
    pnlProgressBar->setLabel(QString());
    pnlProgressBar->hidePanel();
}

// The three load commands pass on the window's dialogs, so messages go to the object given to the
// constructor when there is one. They do not hold off other commands themselves; the click
// handlers do that through runOperation.
void TF_IntegracaoPedidosRoteirizacao::GerarCargaProdutos() { m_initialLoad->gerarProdutos(dialogs()); }

void TF_IntegracaoPedidosRoteirizacao::GerarCargaVeiculos() { m_initialLoad->gerarVeiculos(dialogs()); }

void TF_IntegracaoPedidosRoteirizacao::GerarCargaClientes() { m_initialLoad->gerarClientes(dialogs()); }
