/*
 * Main window of order routing: a filter bar, tabs of order grids, an initial load page and the
 * commands that work on them. The data and the planner's abilities live in RoutingConsole; the
 * window passes company, period and active page to it and reads back captions, visible tabs and
 * datasets. Long commands go through runOperation(), which admits one at a time and turns the
 * toolbar and pages off meanwhile. The console must exist before the pages, whose grids watch its
 * datasets, and those grids must be gone before it. Column widths, sorting and window size are
 * kept per user between sessions.
 */
#include "ui/U_IntegracaoPedidosRoteirizacao.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "ui/CommandRunner.h"
#include "ui/DatasetGrid.h"
#include "ui/GridFilterProxy.h"
#include "ui/QtDialogs.h"
#include "planners/OrderDispatch.h"
#include "ui/OperationGuard.h"
#include "ui/InitialLoadConsole.h"
#include "ui/MonitoringWindowLog.h"
#include "ui/RouteReturns.h"
#include "ui/WindowCustomerCheck.h"
#include "ui/CommandIcons.h"
#include "ui/TypedDateEdit.h"
#include "ui/U_IntegracaoPedidosRoteirizacao_Progress.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

QDateEdit* TF_IntegracaoPedidosRoteirizacao::dateEditor(QWidget* parent, const QString& name)
{
    auto* editor = new TypedDateEdit(parent);
    editor->setObjectName(name);
    editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    editor->setCalendarPopup(true);
    editor->setMinimumWidth(110);
    return editor;
}

TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(db::Session& session, platform::Dialogs* dialogs,
                                                                   QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    // Title for the time before a company is known; applyLayout() replaces it with the one of the
    // console's planner.
    setWindowTitle(plannerFor(RoutingLayout::Nenhum).capabilities().windowCaption);
    if (dialogs) {
        m_dialogs = dialogs;
    } else {
        m_ownDialogs = std::make_unique<platform::QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // Created ahead of the console, which takes a reference to it as its progress display.
    pnlProgressBar = new TProgressPanel(contentArea());
    m_console = std::make_unique<RoutingConsole>(session, *pnlProgressBar);
    m_console->setMonitoringLog(std::make_unique<MonitoringWindowLog>(session, this));
    m_initialLoad = std::make_unique<InitialLoadConsole>(*m_console);
    // The lambda looks m_initialLoad up when it is called, not now, so it uses whatever object the
    // window holds at that moment.
    m_console->setInitialLoadRefresh([this] { m_initialLoad->LocalizarClientesCarga(); });

    buildToolbar();
    PageControl = new QTabWidget(contentArea());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages bind their grids to datasets of the console, so they can only be built once it
    // exists.
    buildOrderPages();
    buildCargaInicialPage();

    QVBoxLayout* layout = contentLayout();
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(PageControl, 1);
    layout->addWidget(pnlProgressBar);
    pnlProgressBar->hide();
    resize(1180, 700);

    connectCommands();
    FormCreate();
    // Gets focusCompany() as a callback. When that is called during an operation the focus is
    // postponed, because the combo is disabled until the operation ends.
    m_routeReturns = std::make_unique<RouteReturns>(*m_console, *m_dialogs, this, [this] { focusCompany(); });
    pcPedidos->setCurrentWidget(tsPendentes);
    // Earlier row changes had no effect while m_routeReturns was null, so the button state is
    // worked out once here.
    returnRowChanged();
}

// The order matters: the settings are read from the grids, so they are saved before PageControl
// and its grids are deleted, and the console, a member, is destroyed only after this body.
TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao()
{
    saveViewSettings();
    FormDestroy();
    m_routeReturns.reset();
    // The grids watch the console's datasets: they go first.
    delete PageControl;
    // saveViewSettings() tests this pointer, so a later call cannot reach the deleted grids.
    PageControl = nullptr;
}

void TF_IntegracaoPedidosRoteirizacao::buildToolbar()
{
    B_Localizar = addToolButton(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"), QStringLiteral("Localizar Pedidos"));
    B_Localizar->setIcon(command_icons::localizar());
    B_Gerar = addToolButton(QStringLiteral("B_Gerar"), QStringLiteral("&Gerar"), QStringLiteral("Gerar Arquivo Exportação"));
    B_Gerar->setIcon(command_icons::gerar());
    B_PreVisualizar = addToolButton(QStringLiteral("B_PreVisualizar"), QStringLiteral("Pré-&visualizar"),
                                    QStringLiteral("Pré-visualizar o Retorno antes de importá-lo"));
    B_PreVisualizar->setIcon(command_icons::detalhes());
    B_ProcessarRetorno = addToolButton(QStringLiteral("B_ProcessarRetorno"), QStringLiteral("&Processar Retorno"),
                                       QStringLiteral("Processar Arquivo de Retorno"));
    B_ProcessarRetorno->setIcon(command_icons::processarRetorno());
}

// Uses tsPedidos as parent, so buildOrderPages() creates that page before calling this.
QWidget* TF_IntegracaoPedidosRoteirizacao::buildFilterPanel()
{
    auto* panel = new QFrame(tsPedidos);
    panel->setObjectName(QStringLiteral("pnlFiltro"));
    panel->setFrameShape(QFrame::StyledPanel);

    auto* lblEmpresa = new QLabel(QStringLiteral("Empresa"), panel);
    cmbEmpresa = new QComboBox(panel);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setMinimumWidth(360);
    lblEmpresa->setBuddy(cmbEmpresa);

    auto* lblPeriodo = new QLabel(QStringLiteral("Período"), panel);
    edtDataInicial = dateEditor(panel, QStringLiteral("edtDataInicial"));
    edtDataFinal = dateEditor(panel, QStringLiteral("edtDataFinal"));
    lblPeriodo->setBuddy(edtDataInicial);

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(lblEmpresa);
    row->addWidget(cmbEmpresa);
    row->addSpacing(18);
    row->addWidget(lblPeriodo);
    row->addWidget(edtDataInicial);
    row->addWidget(new QLabel(QStringLiteral("a"), panel));
    row->addWidget(edtDataFinal);
    row->addStretch(1);
    return panel;
}

void TF_IntegracaoPedidosRoteirizacao::buildOrderPages()
{
    tsPedidos = new QWidget(PageControl);
    tsPedidos->setObjectName(QStringLiteral("tsPedidos"));
    pcPedidos = new QTabWidget(tsPedidos);
    pcPedidos->setObjectName(QStringLiteral("pcPedidos"));

    tsPendentes = new QWidget(pcPedidos);
    tsPendentes->setObjectName(QStringLiteral("tsPendentes"));
    tsInconsistentes = new QWidget(pcPedidos);
    tsInconsistentes->setObjectName(QStringLiteral("tsInconsistentes"));
    tsEnviados = new QWidget(pcPedidos);
    tsEnviados->setObjectName(QStringLiteral("tsEnviados"));
    tsRoteirizados = new QWidget(pcPedidos);
    tsRoteirizados->setObjectName(QStringLiteral("tsRoteirizados"));

    // The Page value given with each grid must agree with grid(Page), through which viewRows()
    // finds the rows for a dispatch.
    buildOrderPage(tsPendentes, grdPendentes, Q_Pedidos(), Page::Pendentes);
    buildOrderPage(tsInconsistentes, grdInconsistentes, Q_PedidosInconsistente(), Page::Inconsistentes);
    buildOrderPage(tsEnviados, grdEnviados, Q_PedidosEnviados(), Page::Enviados);
    buildReturnPage(tsRoteirizados);

    pcPedidos->addTab(tsPendentes, QStringLiteral("Pendentes"));
    pcPedidos->addTab(tsInconsistentes, QStringLiteral("Inconsistentes"));
    pcPedidos->addTab(tsEnviados, QStringLiteral("Enviados"));
    pcPedidos->addTab(tsRoteirizados, QStringLiteral("Roteirizados"));

    auto* layout = new QVBoxLayout(tsPedidos);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(buildFilterPanel());
    layout->addWidget(pcPedidos, 1);
    PageControl->addTab(tsPedidos, QStringLiteral("Pedidos"));
}

// Joins the widgets to the console. The toolbar commands are wrapped twice, runOperation() inside
// runCommand(): an exception thrown by a command first unwinds the guard, so the flag and the
// widgets are restored before it reaches runCommand().
void TF_IntegracaoPedidosRoteirizacao::connectCommands()
{
    connect(B_Localizar, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { runOperation([this] { B_LocalizarClick(); }); }); });
    connect(B_Gerar, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { runOperation([this] { B_GerarClick(); }); }); });
    connect(B_ProcessarRetorno, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { runOperation([this] { B_ProcessarRetornoClick(); }); }); });
    connect(B_PreVisualizar, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { runOperation([this] { m_routeReturns->PreVisualizarRetorno(); }); }); });
    // activated is emitted only for a choice by the user, so filling the combo or calling
    // showCompany() does not set the company again.
    connect(cmbEmpresa, &QComboBox::activated, this, [this] { norva::runCommand([this] { cmbEmpresaCloseUp(); }); });
    connect(edtDataInicial, &QDateEdit::dateChanged, this, [this] { periodChanged(); });
    connect(edtDataFinal, &QDateEdit::dateChanged, this, [this] { periodChanged(); });
    // Both dates are passed together, whichever editor changed.
    const auto initialLoadChanged = [this] {
        m_console->setInitialLoadPeriod(edtDataFaturamentoInicial->date(), edtDataFaturamentoFinal->date());
    };
    connect(edtDataFaturamentoInicial, &QDateEdit::dateChanged, this, initialLoadChanged);
    connect(edtDataFaturamentoFinal, &QDateEdit::dateChanged, this, initialLoadChanged);
    // The argument tells pageChanged() which tab bar moved: true for the outer pages, false for
    // the order tabs.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { norva::runCommand([this] { pageChanged(true); }); });
    connect(pcPedidos, &QTabWidget::currentChanged, this, [this] { norva::runCommand([this] { pageChanged(false); }); });
    connect(pcCargaInicial, &QTabWidget::currentChanged, this, [this] {
        norva::runCommand([this] {
            // The inner tabs can change while another page is in front; the list is then left
            // alone, and pageChanged() opens it when the initial load page comes up.
            if (PageControl->currentWidget() == tsCargaInicial)
                openCargaInicialList();
        });
    });
    connect(&qryRetorno(), &db::Dataset::currentRowChanged, this, [this] { returnRowChanged(); });
}

void TF_IntegracaoPedidosRoteirizacao::FormShow()
{
    TF_Single_Form5::FormShow();
    norva::runCommand([this] {
        // Companies, selected company and periods are all read from the console below, so it is
        // initialised first.
        m_console->initialise();
        fillCompanies();
        // Needs the filled combo, because the company is found by searching its items.
        showCompany(m_console->selectedCompany());
        {
            // The editors show the console's periods; nothing to hand back to it.
            const QSignalBlocker blockStart(edtDataInicial), blockEnd(edtDataFinal),
                blockLoadStart(edtDataFaturamentoInicial), blockLoadEnd(edtDataFaturamentoFinal);
            edtDataInicial->setDate(m_console->periodStart());
            edtDataFinal->setDate(m_console->periodEnd());
            edtDataFaturamentoInicial->setDate(m_console->initialLoadStart());
            edtDataFaturamentoFinal->setDate(m_console->initialLoadEnd());
        }

        // The layout of the selected company is applied before the user's saved widths and
        // sorting, so the saved view has the last word.
        applyLayout();
        restoreViewSettings();
        PageControl->setCurrentWidget(tsPedidos);
        pcPedidos->setCurrentWidget(tsPendentes);
        // The tab changes above emit a signal only when the current tab really changes. On a
        // window already showing "Pendentes" nothing would be emitted, so the console is told
        // directly.
        m_console->setActivePage(Page::Pendentes);
        pnlProgressBar->hidePanel();
    });
}

void TF_IntegracaoPedidosRoteirizacao::Sair1Click()
{
    // Only this command asks; a refusal leaves the window open and nothing has been saved or
    // changed.
    if (m_dialogs->question(QStringLiteral("Deseja fechar a tela?"), caption()))
        TF_Single_Form5::Sair1Click();
}

void TF_IntegracaoPedidosRoteirizacao::closeEvent(QCloseEvent* event)
{
    // Saved before the base class handles the event, while the window still has its size and
    // grids. The destructor saves again, for a window destroyed without being closed.
    saveViewSettings();
    TF_Single_Form5::closeEvent(event);
}

namespace {

// The braces build the object directly in the caller's variable; a QSettings cannot be copied.
QSettings viewSettings() { return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("norva"), QStringLiteral("norva-routing")}; }

} // namespace

// Runs once per window: m_settingsGroup is empty only before the first show, so showing the window
// again keeps the widths the user has set since.
void TF_IntegracaoPedidosRoteirizacao::restoreViewSettings()
{
    if (!m_settingsGroup.isEmpty())
        return;
    // For a user USER1 the group is "F_IntegracaoPedidosRoteirizacao/USER1", which keeps the views
    // of different users apart in one settings file.
    m_settingsGroup = QStringLiteral("%1/%2").arg(objectName(), UsuarioAtual(m_console->session()));
    QSettings settings = viewSettings();
    settings.beginGroup(m_settingsGroup);
    const QSize size = settings.value(QStringLiteral("tamanho")).toSize();
    // A missing entry reads as an invalid size, and the window then keeps its 1180 by 700.
    if (size.isValid() && !size.isEmpty())
        resize(size);
    for (platform::DatasetGrid* shown : {grdPendentes, grdInconsistentes, grdEnviados, grdRetorno}) {
        settings.beginGroup(shown->objectName());
        // Rebuilds the map that viewState() gave when saving: a nested "larguras" map of field
        // name to width, plus the two sort keys. In the file each width is a key of its own under
        // grid name and "larguras", so childKeys() returns the field names.
        QVariantMap state;
        settings.beginGroup(QStringLiteral("larguras"));
        QVariantMap widths;
        for (const QString& field : settings.childKeys())
            widths.insert(field, settings.value(field));
        settings.endGroup();
        state.insert(QStringLiteral("larguras"), widths);
        // A key that was not stored stays out of the map instead of arriving as an empty value.
        for (const QString& key : {QStringLiteral("ordem"), QStringLiteral("decrescente")})
            if (settings.contains(key))
                state.insert(key, settings.value(key));
        settings.endGroup();
        shown->restoreViewState(state);
    }
}

void TF_IntegracaoPedidosRoteirizacao::saveViewSettings()
{
    // Without a group, so before the first restore, the values would land outside any user's
    // section and hold only start-up widths.
    if (m_settingsGroup.isEmpty() || !PageControl)
        return;
    QSettings settings = viewSettings();
    settings.beginGroup(m_settingsGroup);
    settings.setValue(QStringLiteral("tamanho"), size());
    // One key per column width, readable in the settings file.
    for (platform::DatasetGrid* shown : {grdPendentes, grdInconsistentes, grdEnviados, grdRetorno}) {
        const QVariantMap state = shown->viewState();
        settings.beginGroup(shown->objectName());
        // Removing an empty key clears the whole current group, here that of one grid. Otherwise
        // widths of columns that no longer exist, or a sorting since dropped, would come back at
        // the next restore.
        settings.remove(QString());
        const QVariantMap widths = state.value(QStringLiteral("larguras")).toMap();
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            settings.setValue(QStringLiteral("larguras/") + it.key(), it.value());
        for (const QString& key : {QStringLiteral("ordem"), QStringLiteral("decrescente")})
            if (state.contains(key))
                settings.setValue(key, state.value(key));
        settings.endGroup();
    }
}

void TF_IntegracaoPedidosRoteirizacao::fillCompanies()
{
    // FormShow() can run more than once, so old items are dropped first. This loses the selection,
    // which showCompany() sets again afterwards.
    cmbEmpresa->clear();
    const db::Query& empresas = Q_Empresa();
    for (int row = 0; row < empresas.rowCount(); ++row)
        cmbEmpresa->addItem(empresas.value(row, QStringLiteral("RAZAO_SOCIAL")).toString(),
                            empresas.value(row, QStringLiteral("CODIGO_EMPRESA")).toInt());
}

void TF_IntegracaoPedidosRoteirizacao::showCompany(qint64 code)
{
    // findData() returns -1 for a code that is not in the list, which leaves the combo without a
    // selection.
    cmbEmpresa->setCurrentIndex(cmbEmpresa->findData(code));
}

void TF_IntegracaoPedidosRoteirizacao::cmbEmpresaCloseUp()
{
    // With no item selected the data is an invalid QVariant, and the console keeps its company.
    const QVariant key = cmbEmpresa->currentData();
    if (!key.isValid())
        return;
    // The company goes to the console first, because applyLayout() reads the capabilities that
    // belong to it.
    m_console->setCompany(key.toLongLong());
    applyLayout();
}

// Has to follow each change of company: captions, command visibility and the initial load page all
// depend on the planner's capabilities.
void TF_IntegracaoPedidosRoteirizacao::applyLayout()
{
    m_showSettings = m_console->capabilities();
    setWindowTitle(m_showSettings.windowCaption);
    B_Gerar->setText(m_showSettings.gerarCaption);
    applyCommandVisibility();
    applyCargaInicialSettings();
}

void TF_IntegracaoPedidosRoteirizacao::applyCommandVisibility()
{
    const PlannerCapabilities& visibility = m_console->capabilities();
    B_ProcessarRetorno->setVisible(visibility.processarRetorno);
    // Takes both flags: a planner without return processing gets no preview, even if its
    // previewsReturn is set.
    B_PreVisualizar->setVisible(visibility.processarRetorno && visibility.previewsReturn);
    pcPedidos->setTabVisible(pcPedidos->indexOf(tsRoteirizados), visibility.roteirizados);
    PageControl->setTabVisible(PageControl->indexOf(tsCargaInicial), visibility.cargaInicial);
}

// Tells the console which page is active after a change of either tab bar. The initial load page
// is tested first, since the order tabs keep a current tab of their own while they are out of
// sight.
void TF_IntegracaoPedidosRoteirizacao::pageChanged(bool mainPage)
{
    if (PageControl->currentWidget() == tsCargaInicial) {
        m_console->setActivePage(Page::CargaInicial);
        openCargaInicialList();
        return;
    }
    // Coming back to the orders page starts at "Pendentes". If "Enviados" was left open, this
    // switches the inner tabs, whose signal calls pageChanged(false), and that call sets the
    // active page; returning here avoids setting it twice, the first time wrongly.
    if (mainPage && pcPedidos->currentWidget() != tsPendentes) {
        pcPedidos->setCurrentWidget(tsPendentes); // comes back here through pcPedidos
        return;
    }
    QWidget* inner = pcPedidos->currentWidget();
    m_console->setActivePage(inner == tsInconsistentes ? Page::Inconsistentes
                             : inner == tsEnviados     ? Page::Enviados
                             : inner == tsRoteirizados ? Page::Roteirizados
                                                       : Page::Pendentes);
}

// Passes both dates at each edit. FormShow() blocks the editors' signals, so showing the console's
// own period does not come back through here.
void TF_IntegracaoPedidosRoteirizacao::periodChanged()
{
    m_console->setPeriod(edtDataInicial->date(), edtDataFinal->date());
}

void TF_IntegracaoPedidosRoteirizacao::returnRowChanged()
{
    // The row signal is connected before the constructor creates m_routeReturns, and the
    // destructor drops that object while the dataset still exists. The null tests cover both
    // spans.
    if (btnVisualizarArquivoRetorno && m_routeReturns)
        btnVisualizarArquivoRetorno->setEnabled(m_routeReturns->hasStoredFile());
}

platform::Progress& TF_IntegracaoPedidosRoteirizacao::progress() { return *pnlProgressBar; }

// Null for a page without an order grid, such as the initial load; callers have to test for it.
platform::DatasetGrid* TF_IntegracaoPedidosRoteirizacao::grid(Page page) const
{
    switch (page) {
    case Page::Pendentes: return grdPendentes;
    case Page::Inconsistentes: return grdInconsistentes;
    case Page::Enviados: return grdEnviados;
    case Page::Roteirizados: return grdRetorno;
    default: return nullptr;
    }
}

// Gives the dataset rows as the grid's proxy reports them, or an empty list where the page has no
// grid.
QList<int> TF_IntegracaoPedidosRoteirizacao::viewRows(Page page) const
{
    if (platform::DatasetGrid* shown = grid(page))
        return shown->proxy().viewDatasetRows();
    return {};
}

void TF_IntegracaoPedidosRoteirizacao::runOperation(const std::function<void()>& operation)
{
    // The company combo asked for during the run takes the focus once the commands are back on.
    struct FocusAfterwards {
        // Declared before the guard and therefore destroyed after it. By then the running flag is
        // off and the combo enabled; the other way round focusCompany() would only postpone the
        // focus again.
        TF_IntegracaoPedidosRoteirizacao& window;
        ~FocusAfterwards()
        {
            // The request is cleared before it is carried out. If a refused nested call gets here
            // while the outer operation still runs, focusCompany() simply sets it again, so the
            // outer call still honours it.
            if (std::exchange(window.m_focusCompanyAfterwards, false))
                window.focusCompany();
        }
    } afterwards{*this};
    const OperationGuard guard(m_operationRunning, {ToolBar1, PageControl});
    // A second command during a running one is dropped without a message.
    if (guard.acquired())
        operation();
}

void TF_IntegracaoPedidosRoteirizacao::B_LocalizarClick()
{
    m_console->refresh();
}

// The console decides what the button means at this moment; for Nenhum the click does nothing.
void TF_IntegracaoPedidosRoteirizacao::B_GerarClick()
{
    switch (m_console->gerarCommand()) {
    case RoutingConsole::GerarCommand::EnviarRavex: EnviarPedidosRavex(); break;
    case RoutingConsole::GerarCommand::RemessaPendentes: GerarRemessaPendentes(); break;
    case RoutingConsole::GerarCommand::RemessaEnviados: GerarRemessaEnviados(); break;
    case RoutingConsole::GerarCommand::Nenhum: break;
    }
}

void TF_IntegracaoPedidosRoteirizacao::GerarRemessaPendentes()
{
    // The check unticks the orders it blocks; they are listed under "Inconsistentes" from then on.
    const int ticked = tickedCount(Q_Pedidos());
    checkCustomersInWindow(m_console->session(), m_console->currentCompanyRowCode(), Q_Pedidos());
    // The lower limit of 0 keeps the number from going negative should more orders be ticked after
    // the check than before.
    dispatch(DispatchTab::Pendentes, std::max(0, ticked - tickedCount(Q_Pedidos())));
}

// No customer check runs for orders already sent, so the number of blocked ones is 0.
void TF_IntegracaoPedidosRoteirizacao::GerarRemessaEnviados() { dispatch(DispatchTab::Enviados, 0); }

// A closed dataset or one without the SELECIONADO column counts as 0, and a row counts only when
// its value is exactly 1.
int TF_IntegracaoPedidosRoteirizacao::tickedCount(const db::Dataset& orders)
{
    if (!orders.isOpen())
        return 0;
    const int field = orders.columnIndex(QStringLiteral("SELECIONADO"));
    int count = 0;
    if (field >= 0)
        for (int row = 0; row < orders.rowCount(); ++row)
            count += orders.value(row, field).toInt() == 1 ? 1 : 0;
    return count;
}

// Hands the console the rows of the grid that belongs to the tab, so the dispatch works from what
// that grid shows.
void TF_IntegracaoPedidosRoteirizacao::dispatch(DispatchTab tab, int blockedBySefaz)
{
    const Page page = tab == DispatchTab::Pendentes ? Page::Pendentes : Page::Enviados;
    m_console->dispatch(dialogs(), tab, viewRows(page), blockedBySefaz);
}

void TF_IntegracaoPedidosRoteirizacao::EnviarPedidosRavex() { m_console->enviarPedidosRavex(dialogs()); }

void TF_IntegracaoPedidosRoteirizacao::B_ProcessarRetornoClick()
{
    m_routeReturns->B_ProcessarRetornoClick();
}

void TF_IntegracaoPedidosRoteirizacao::focusCompany()
{
    // The combo lies inside PageControl, which is off during an operation and could not take the
    // focus. The wish is only noted, and runOperation() fulfils it on its way out.
    if (m_operationRunning) {
        m_focusCompanyAfterwards = true;
        return;
    }
    // A hidden or disabled combo is left alone and the focus stays where it is.
    if (cmbEmpresa->isVisible() && cmbEmpresa->isEnabled())
        cmbEmpresa->setFocus();
}
