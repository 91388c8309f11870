/*
 * Keeps the state behind the routing window: the selected company, the periods, the active page,
 * the captions and the queries that feed the lists. initialise() comes first, since it opens the
 * company list, selects the current company and sets the default periods. The period setters just
 * store their dates; B_LocalizarClick later binds them, with the company, to the query of the
 * active page. The routing_layout functions derive captions and visibility from the layout number
 * alone.
 */
#include "routing_export/RoutingConsole.h"

#include "db/SharedRoutines.h"
#include "core/Progress.h"
#include "routing_export/OrderStatements.h"

namespace routing_layout {

QString windowCaption(int layout)
{
    switch (layout) {
    case 1: return QStringLiteral("Integração Pedidos Roteirizador");
    case 2: return QStringLiteral("Integração Pedidos - Visilog");
    case 3: return QStringLiteral("Integração Pedidos Pathfind");
    case 4: return QStringLiteral("Integração Pedidos Ravex 2.0");
    case 5: return QStringLiteral("Integração Pedidos Roadnet");
    default: return QStringLiteral("Integração Roteirização");
    }
}

QString gerarCaption(int layout)
{
    // More than a label: OrderDispatch::B_GerarClick compares the caption with "Enviar" to choose
    // the Ravex route, so the two texts must change together.
    return layout == 4 ? QStringLiteral("Enviar") : QStringLiteral("&Gerar");
}

ShowSettings showSettings(int layout)
{
    ShowSettings settings;
    settings.caption = windowCaption(layout);
    settings.gerarCaption = gerarCaption(layout);
    settings.gerarCargaVeiculosCaption = layout == 4 ? QStringLiteral("Enviar") : QStringLiteral("Gerar Carga");
    settings.showCargaInicial = layout == 5;
    settings.hideProdutosAndClientes = layout == 4;
    settings.showRavexIdColumn = layout == 4;
    return settings;
}

CommandVisibility commandVisibility(int layout)
{
    CommandVisibility visibility;
    // Layout 1 gets none of the three commands, and layout 5 gets return processing and the
    // initial load but not the "Roteirizados" page.
    visibility.processarRetorno = layout >= 2 && layout <= 5;
    visibility.roteirizados = layout >= 2 && layout <= 4;
    visibility.cargaInicial = layout >= 3 && layout <= 5;
    return visibility;
}

CargaInicialTabs cargaInicialTabs(int layout)
{
    CargaInicialTabs tabs;
    // For other layouts the defaults of CargaInicialTabs are returned untouched.
    if (layout == 5) {
        tabs.change = true;
        tabs.veiculos = false;
    }
    return tabs;
}

} // namespace routing_layout

namespace {

// An editor without a date binds null, which lists nothing.
db::Value dateValue(const QDate& day)
{
    return day.isValid() ? db::Value(day) : db::Value();
}

} // namespace

// Prepares the statements without opening them, and starts with the captions of layout 0, the
// general ones, until initialise() sets those of the real layout.
RoutingConsole::RoutingConsole(db::Session& session, platform::Dialogs& dialogs, platform::Progress& progress)
    : m_session(session),
      m_dialogs(dialogs),
      m_progress(progress),
      m_empresa(session, companyStatement()),
      m_parametros(session, parametersStatement()),
      m_pedidos(session, OrderStatements::pendentes()),
      m_pedidosInconsistente(session, OrderStatements::inconsistentes()),
      m_pedidosEnviados(session, OrderStatements::enviados()),
      m_retorno(session, returnListStatement()),
      m_caption(routing_layout::windowCaption(0)),
      m_gerarCaption(routing_layout::gerarCaption(0))
{
}

QString RoutingConsole::companyStatement()
{
    // to_char(n, '09') keeps the sign position, so codes below 100 read " 03".
    return QStringLiteral(
        "SELECT /*PRG #9009*/ * FROM (SELECT CODIGO_EMPRESA, TO_CHAR(CODIGO_EMPRESA,'09')||' - '||RAZAO_SOCIAL RAZAO_SOCIAL\n"
        "FROM NORVA_FIS.EMPRESA WHERE NORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1) EMPRESAS\n"
        "ORDER BY RAZAO_SOCIAL");
}

QString RoutingConsole::parametersStatement()
{
    return QStringLiteral("SELECT P.* FROM NORVA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

QString RoutingConsole::returnListStatement()
{
    // Whole days of the period, written so that the (company, import date) index serves it.
    return QStringLiteral(
        "SELECT r.codigo_empresa, r.id_retorno_roteirizador, r.data_importacao,\n"
        "       CASE r.situacao WHEN 'P' THEN 'Pendente' WHEN 'F' THEN 'Finalizado' END situacaoDesc,\n"
        "       r.situacao, r.arquivo, r.nome_arquivo, r.inconsistencias\n"
        "  FROM norva_ven.retorno_roteirizador r\n"
        " WHERE r.data_importacao >= CAST(:data_inicial AS date)\n"
        "   AND r.data_importacao < CAST(:data_final AS date) + 1\n"
        "   AND r.codigo_empresa = :codigo_empresa\n"
        " ORDER BY ID_RETORNO_ROTEIRIZADOR");
}

routing_layout::ShowSettings RoutingConsole::initialise()
{
    // The list must be open before setCompany, which otherwise skips locating the row and leaves
    // currentCompanyRowCode() without a company.
    m_empresa.reopen();
    setCompany(EmpresaAtual(m_session));

    // The database server's date is used, so a wrong clock on the workstation does not shift the
    // periods.
    const QDate today = DataHoraServidor(m_session).date();
    // The return list includes both end days, so 30 days back to today covers 31 calendar days.
    setPeriod(today.addDays(-30), today);
    setInitialLoadPeriod(today.addDays(-360), today);

    const routing_layout::ShowSettings settings = routing_layout::showSettings(layout());
    m_caption = settings.caption;
    m_gerarCaption = settings.gerarCaption;
    m_activePage = Page::Pendentes;
    m_progress.hidePanel();
    return settings;
}

void RoutingConsole::setCompany(double code)
{
    m_selectedCompany = code;
    if (m_empresa.isOpen())
        m_empresa.setCurrentRow(m_empresa.locate(QStringLiteral("CODIGO_EMPRESA"), db::Value(code)));
    // Parameters belong to one company, so they are read again at once; the order lists keep their
    // old rows until B_LocalizarClick runs.
    m_parametros.close();
    m_parametros.bind(QStringLiteral("CODIGO_EMPRESA"), code);
    m_parametros.open();
}

void RoutingConsole::setPeriod(const QDate& start, const QDate& end)
{
    m_periodStart = start;
    m_periodEnd = end;
}

void RoutingConsole::setInitialLoadPeriod(const QDate& start, const QDate& end)
{
    m_initialLoadStart = start;
    m_initialLoadEnd = end;
}

double RoutingConsole::currentCompanyRowCode()
{
    // Answers from the row of the company list, not from m_selectedCompany, and gives 0 when the
    // list is closed or has no current row.
    if (!m_empresa.isOpen() || m_empresa.currentRow() < 0)
        return 0;
    return m_empresa.current(QStringLiteral("CODIGO_EMPRESA")).toDouble();
}

QString RoutingConsole::periodStartText()
{
    return m_periodStart.toString(QStringLiteral("dd/MM/yyyy"));
}

QString RoutingConsole::periodEndText()
{
    return m_periodEnd.toString(QStringLiteral("dd/MM/yyyy"));
}

// Pages without an order list give nullptr, which callers must test; viewRows and B_LocalizarClick
// both do.
db::Query* RoutingConsole::orderDataset(Page page)
{
    switch (page) {
    case Page::Pendentes: return &m_pedidos;
    case Page::Inconsistentes: return &m_pedidosInconsistente;
    case Page::Enviados: return &m_pedidosEnviados;
    default: return nullptr;
    }
}

QList<int> RoutingConsole::viewRows(Page page)
{
    // A connected grid supplies its own sorted or filtered order, which the dispatch files follow.
    // Without one, rows 0 to rowCount - 1 stand in, and a closed dataset gives an empty list.
    if (m_viewRows)
        return m_viewRows(page);
    QList<int> rows;
    const db::Query* dataset = orderDataset(page);
    // The return list is not an order dataset, so orderDataset gave nullptr for this page and the
    // query is chosen here.
    if (page == Page::Roteirizados)
        dataset = &m_retorno;
    if (dataset && dataset->isOpen())
        for (int row = 0; row < dataset->rowCount(); ++row)
            rows << row;
    return rows;
}

void RoutingConsole::B_LocalizarClick()
{
    // The initial-load page refreshes through its own callback, if one is set, and leaves the
    // order and return lists alone.
    if (m_activePage == Page::CargaInicial) {
        if (m_initialLoadRefresh)
            m_initialLoadRefresh();
        return;
    }
    if (db::Query* orders = orderDataset(m_activePage)) {
        // Closed first so that the new company and dates apply when it opens again. Only the
        // active page's orders are reloaded; the other order lists keep what they held.
        orders->close();
        orders->bind(QStringLiteral("CODIGO_EMPRESA"), m_selectedCompany);
        orders->bind(QStringLiteral("DATA_INICIAL"), dateValue(m_periodStart));
        orders->bind(QStringLiteral("DATA_FINAL"), dateValue(m_periodEnd));
        orders->open();
    }
    // Runs for each page that gets this far, "Roteirizados" included, where there is no order list
    // to reopen.
    reopenReturnList();
    m_progress.hidePanel();
    platform::processPendingEvents();
}
