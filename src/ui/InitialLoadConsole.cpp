/*
 * Holds the three queries behind the initial load page and starts its exports. Products and
 * vehicles are opened on demand and their selected entries go to the export, while customers are
 * exported by period rather than by selection. The period of the last customer search is
 * remembered and takes precedence over the console's dates. The console is kept by reference and
 * must outlive this object.
 */
#include "ui/InitialLoadConsole.h"

#include "core/Error.h"
#include "planners/RoutingContext.h"
#include "ui/RoutingConsole.h"

InitialLoadConsole::InitialLoadConsole(RoutingConsole& console)
    : m_console(console),
      m_produtos(console.session(), InitialLoadStatements::qryProdutos()),
      m_veiculos(console.session(), InitialLoadStatements::qryVeiculos()),
      m_clientes(console.session(), InitialLoadStatements::Q_CargaIinicialCliente())
{
}

void InitialLoadConsole::openProducts()
{
    if (!m_produtos.isOpen())
        m_produtos.open();
}

void InitialLoadConsole::openVehicles()
{
    if (!m_veiculos.isOpen())
        m_veiculos.open();
}

// The period is stored only after the search returns, so if it throws, the earlier period stays in
// force. The leading :: is needed to reach the free function, which this method's name would
// otherwise hide.
void InitialLoadConsole::LocalizarClientesCarga()
{
    const QDate from = m_console.initialLoadStart();
    const QDate to = m_console.initialLoadEnd();
    ::LocalizarClientesCarga(m_clientes, m_console.selectedCompany(), from, to);
    m_listedFrom = from;
    m_listedTo = to;
}

QDate InitialLoadConsole::exportFrom() const { return m_listedFrom.value_or(m_console.initialLoadStart()); }

QDate InitialLoadConsole::exportTo() const { return m_listedTo.value_or(m_console.initialLoadEnd()); }

InitialLoadResult InitialLoadConsole::gerarProdutos(platform::Dialogs& dialogs)
{
    RoutingContext context = m_console.context(dialogs);
    return exportInitialProducts(context, {m_console.currentCompanyRowCode(), selectedGroups(m_produtos)});
}

// The query is reopened only when vehicles were sent; otherwise the list and its ticks stay as
// they were.
InitialLoadResult InitialLoadConsole::gerarVeiculos(platform::Dialogs& dialogs)
{
    RoutingContext context = m_console.context(dialogs);
    const InitialLoadResult result =
        exportInitialVehicles(context, {m_console.currentCompanyRowCode(), selectedVehicles(m_veiculos)});
    // Sent vehicles are listed again, nothing ticked.
    if (result.vehiclesSent)
        m_veiculos.reopen();
    return result;
}

// The export takes the remembered period, but the search afterwards reads the console's dates
// again. If January was listed and the editors now say February, January is exported, then
// February is listed and becomes the period of the next export. An Abort also refreshes the list
// before passing on; other exceptions leave it alone.
InitialLoadResult InitialLoadConsole::gerarClientes(platform::Dialogs& dialogs)
{
    RoutingContext context = m_console.context(dialogs);
    InitialLoadResult result;
    try {
        result = exportInitialCustomers(context, {m_console.currentCompanyRowCode(), exportFrom(), exportTo()});
    } catch (const norva::Abort&) {
        // The writer has shown why; the list still shows the page's period afterwards.
        LocalizarClientesCarga();
        throw;
    }
    LocalizarClientesCarga();
    return result;
}
