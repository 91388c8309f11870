#pragma once

#include "ui/C_Form5.h"
#include "ui/RoutingConsole.h"

#include "planners/OrderDispatch.h"
#include "ui/DatasetGrid.h"
#include "ui/GridPrinter.h"

#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QDateEdit;
class QTabWidget;
class QToolButton;
class QWidget;
class InitialLoadConsole;
class RouteReturns;
class TProgressPanel;
namespace db {
class Dataset;
class Session;
}
namespace platform {
class DatasetGrid;
class Dialogs;
class QtDialogs;
}

// The routing-integration console: company, period, the order lists and the route returns, with the
// commands that send orders, process returns and export master data. A shell over RoutingConsole: its
// commands build the operations' requests from the controls and show what they did.
class TF_IntegracaoPedidosRoteirizacao : public TF_Single_Form5 {
    Q_OBJECT
public:
    using Page = RoutingConsole::Page;

    // Messages go through dialogs when given (tests), else through message boxes of this window.
    explicit TF_IntegracaoPedidosRoteirizacao(db::Session& session, platform::Dialogs* dialogs = nullptr,
                                              QWidget* parent = nullptr);
    ~TF_IntegracaoPedidosRoteirizacao() override;

    // Toolbar.
    QToolButton* B_Localizar = nullptr;
    QToolButton* B_Gerar = nullptr;
    QToolButton* B_ProcessarRetorno = nullptr;
    // "Pré-visualizar": the preview of a return before it is imported (shown with "Processar Retorno").
    QToolButton* B_PreVisualizar = nullptr;

    // Company and period.
    QComboBox* cmbEmpresa = nullptr;
    QDateEdit* edtDataInicial = nullptr;
    QDateEdit* edtDataFinal = nullptr;

    // Pages: "Pedidos" with its inner pages, and "Carga Inicial".
    QTabWidget* PageControl = nullptr;
    QWidget* tsPedidos = nullptr;
    QWidget* tsCargaInicial = nullptr;
    QTabWidget* pcPedidos = nullptr;
    QWidget* tsPendentes = nullptr;
    QWidget* tsInconsistentes = nullptr;
    QWidget* tsEnviados = nullptr;
    QWidget* tsRoteirizados = nullptr;
    QTabWidget* pcCargaInicial = nullptr;
    QWidget* tsProdutos = nullptr;
    QWidget* tsVeiculos = nullptr;
    QWidget* tsClientes = nullptr;
    QDateEdit* edtDataFaturamentoInicial = nullptr;
    QDateEdit* edtDataFaturamentoFinal = nullptr;

    // Grids and commands of "Carga Inicial".
    platform::DatasetGrid* grdProdutos = nullptr;
    platform::DatasetGrid* grdVeiculos = nullptr;
    platform::DatasetGrid* grdClientes = nullptr;
    QToolButton* btnGerarCargaProdutos = nullptr;
    QToolButton* btnGerarCargaVeiculos = nullptr;
    QToolButton* btnGerarCargaClientes = nullptr;

    // Grids of the order lists and of the return register list.
    platform::DatasetGrid* grdPendentes = nullptr;
    platform::DatasetGrid* grdInconsistentes = nullptr;
    platform::DatasetGrid* grdEnviados = nullptr;
    platform::DatasetGrid* grdRetorno = nullptr;
    QToolButton* btnVisualizarArquivoRetorno = nullptr;

    TProgressPanel* pnlProgressBar = nullptr;

    RoutingConsole& console() { return *m_console; }
    RouteReturns& routeReturns() { return *m_routeReturns; }
    InitialLoadConsole& initialLoad() { return *m_initialLoad; }
    // Captions and commands of the chosen company's layout, as the window shows them.
    const PlannerCapabilities& showSettings() const { return m_showSettings; }
    platform::DatasetGrid* grid(Page page) const;

    void FormShow() override;
    // Esc asks before the window closes.
    void Sair1Click() override;
    // Size, column widths and sort orders of the grids, per database user.
    void saveViewSettings();
    void restoreViewSettings();

    // Commands of the window.
    void B_LocalizarClick();
    void B_GerarClick();
    void GerarRemessaPendentes();
    void GerarRemessaEnviados();
    void EnviarPedidosRavex();
    void B_ProcessarRetornoClick();
    // "Verificar" of the pending list: the pre-dispatch check of the ticked orders, shown in its window.
    void VerificarPendentes();
    // Shows the check's window modally; the default runs its own event loop.
    void setShowCheck(std::function<void(QDialog&)> hook) { m_showCheck = std::move(hook); }
    void cmbEmpresaCloseUp();
    // Selection buttons of "Pendentes" and "Enviados".
    void SelecionarTodos(Page page);
    void DesmarcarTodos(Page page);
    void InverterSelecao(Page page);
    // "Gerar arquivo de Conferência no Excel" and "Imprimir".
    void ExportarExcel(Page page);
    void ImprimirInconsistentes();
    // "Imprimir" of an order list: the preview of its grid with company, period and date on every page.
    void Imprimir(Page page);
    // The name "Gerar arquivo de Conferência no Excel" offers: tab, company and day.
    QString exportFileName(Page page) const;
    // The printout of an order list's grid, as "Imprimir" previews it.
    platform::GridPrinter printerOf(Page page);
    // "Carga Inicial": the selection buttons of a list's grid, and "Gerar Carga" ("Enviar") of each tab.
    void AlterarSelecaoCarga(platform::DatasetGrid* grid, platform::DatasetGrid::SelectionChange mode);
    void GerarCargaProdutos();
    void GerarCargaVeiculos();
    void GerarCargaClientes();

    platform::Dialogs& dialogs() { return *m_dialogs; }
    platform::Progress& progress();
    db::Query& Q_Pedidos() { return m_console->Q_Pedidos(); }
    db::Query& Q_PedidosInconsistente() { return m_console->Q_PedidosInconsistente(); }
    db::Query& Q_PedidosEnviados() { return m_console->Q_PedidosEnviados(); }
    db::Query& Q_Parametros() { return m_console->Q_Parametros(); }
    db::Query& Q_Empresa() { return m_console->Q_Empresa(); }
    db::Query& qryRetorno() { return m_console->qryRetorno(); }
    QString caption() const { return windowTitle(); }
    // Dataset rows of a grid's current view (its filter and sort order), in view order.
    QList<int> viewRows(Page page) const;
    void focusCompany();
    // True while one of the window's operations runs; its commands start nothing meanwhile.
    bool operationRunning() const { return m_operationRunning; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QDateEdit* dateEditor(QWidget* parent, const QString& name);
    void buildToolbar();
    QWidget* buildFilterPanel();
    void buildOrderPages();
    void buildCargaInicialPage();
    QWidget* buildOrderPage(QWidget* page, platform::DatasetGrid*& grid, db::Dataset& dataset, Page kind);
    QWidget* buildReturnPage(QWidget* page);
    QWidget* selectionBar(Page page);
    QWidget* buildCargaInicialTab(QWidget* tab, platform::DatasetGrid* grid, QWidget* topBar, bool selection);
    void applyCargaInicialSettings();
    // Opens the list of the active "Carga Inicial" tab when it is closed.
    void openCargaInicialList();
    void connectCommands();

    void fillCompanies();
    void showCompany(qint64 code);
    // Captions, commands and tabs of the chosen company's layout.
    void applyLayout();
    void applyCommandVisibility();
    // A change of the main page (mainPage) or of the inner "Pedidos" page.
    void pageChanged(bool mainPage);
    void periodChanged();
    void returnRowChanged();
    void showInconsistencias(const QModelIndex& index);
    // Runs an operation with the window's commands held off; a command met during another starts nothing.
    void runOperation(const std::function<void()>& operation);
    void dispatch(DispatchTab tab, int blockedBySefaz);
    static int tickedCount(const db::Dataset& orders);

    std::unique_ptr<platform::QtDialogs> m_ownDialogs;
    platform::Dialogs* m_dialogs = nullptr;
    std::unique_ptr<RoutingConsole> m_console;
    std::unique_ptr<RouteReturns> m_routeReturns;
    std::unique_ptr<InitialLoadConsole> m_initialLoad;
    PlannerCapabilities m_showSettings;
    bool m_operationRunning = false;
    bool m_focusCompanyAfterwards = false;
    QString m_settingsGroup; // empty until the user is known
    std::function<void(QDialog&)> m_showCheck;
};
