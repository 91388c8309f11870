#pragma once

#include "db/Query.h"
#include "routing_export/RoutingContext.h"

#include <QDate>
#include <QString>
#include <functional>

// What the routing layout of a company decides about the console's captions and commands.
namespace routing_layout {

// Caption of the window shown for a company of this layout; "Integração Roteirização" otherwise.
QString windowCaption(int layout);
// Caption of B_Gerar: "Enviar" for Ravex 2.0, "&Gerar" otherwise.
QString gerarCaption(int layout);

// Changes made once, for the company current when the window is shown.
struct ShowSettings {
    QString caption;
    QString gerarCaption;
    QString gerarCargaVeiculosCaption; // the vehicles' "Gerar Carga" button
    bool showCargaInicial = false;     // Roadnet makes the sheet visible at once
    bool hideProdutosAndClientes = false;
    bool showRavexIdColumn = false;    // "ID Ravex" of the vehicles grid
};
ShowSettings showSettings(int layout);

// Visibility set every time the parameters row opens (at show and at every company change).
struct CommandVisibility {
    bool processarRetorno = false;
    bool roteirizados = false;
    bool cargaInicial = false;
};
CommandVisibility commandVisibility(int layout);

// Tabs of "Carga Inicial" changed when that page becomes active; only Roadnet changes them.
struct CargaInicialTabs {
    bool change = false;
    bool produtos = true;
    bool veiculos = true;
    bool clientes = true;
};
CargaInicialTabs cargaInicialTabs(int layout);

} // namespace routing_layout

// The routing-integration console without widgets: its datasets, the selected company and period,
// the active page and the refresh command. The window keeps it in step with its controls; the
// command line and the tests drive it directly.
class RoutingConsole : public RoutingContext {
public:
    using ViewRows = std::function<QList<int>(Page)>;

    RoutingConsole(db::Session& session, platform::Dialogs& dialogs, platform::Progress& progress);

    // Statements of the company list, the parameters row and the return register list.
    static QString companyStatement();
    static QString parametersStatement();
    static QString returnListStatement();

    // Show-time start: company list, current company, its parameters and the periods from the
    // server's date; fixes the caption and the "Gerar" caption for the company shown first.
    routing_layout::ShowSettings initialise();

    // Moves the company list to the company and reopens its parameters row.
    void setCompany(double code);
    void setPeriod(const QDate& start, const QDate& end);
    void setInitialLoadPeriod(const QDate& start, const QDate& end);
    QDate initialLoadStart() const { return m_initialLoadStart; }
    QDate initialLoadEnd() const { return m_initialLoadEnd; }
    void setActivePage(Page page) { m_activePage = page; }
    // Rows of each grid's current view; by default every dataset row in dataset order.
    void setViewRows(ViewRows viewRows) { m_viewRows = std::move(viewRows); }
    // Refresh of the "Carga Inicial" page, run by B_LocalizarClick while that page is active.
    void setInitialLoadRefresh(std::function<void()> refresh) { m_initialLoadRefresh = std::move(refresh); }

    // Order dataset of an order page, null for the other pages.
    db::Query* orderDataset(Page page);
    // Visibility of the commands for the parameters row read now.
    routing_layout::CommandVisibility commandVisibility() { return routing_layout::commandVisibility(layout()); }

    // RoutingContext
    db::Session& session() override { return m_session; }
    platform::Dialogs& dialogs() override { return m_dialogs; }
    platform::Progress& progress() override { return m_progress; }
    db::Query& Q_Pedidos() override { return m_pedidos; }
    db::Query& Q_PedidosInconsistente() override { return m_pedidosInconsistente; }
    db::Query& Q_PedidosEnviados() override { return m_pedidosEnviados; }
    db::Query& Q_Parametros() override { return m_parametros; }
    db::Query& Q_Empresa() override { return m_empresa; }
    db::Query& qryRetorno() override { return m_retorno; }
    double selectedCompany() override { return m_selectedCompany; }
    double currentCompanyRowCode() override;
    QDate periodStart() override { return m_periodStart; }
    QDate periodEnd() override { return m_periodEnd; }
    QString periodStartText() override;
    QString periodEndText() override;
    Page activePage() override { return m_activePage; }
    QString caption() override { return m_caption; }
    QString gerarCaption() override { return m_gerarCaption; }
    QList<int> viewRows(Page page) override;
    void B_LocalizarClick() override;

private:
    db::Session& m_session;
    platform::Dialogs& m_dialogs;
    platform::Progress& m_progress;

    db::Query m_empresa;
    db::Query m_parametros;
    db::Query m_pedidos;
    db::Query m_pedidosInconsistente;
    db::Query m_pedidosEnviados;
    db::Query m_retorno;

    double m_selectedCompany = 0;
    QDate m_periodStart;
    QDate m_periodEnd;
    QDate m_initialLoadStart;
    QDate m_initialLoadEnd;
    Page m_activePage = Page::Pendentes;
    QString m_caption;
    QString m_gerarCaption;
    ViewRows m_viewRows;
    std::function<void()> m_initialLoadRefresh;
};
