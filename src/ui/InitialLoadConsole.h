#pragma once

#include "db/Query.h"
#include "planners/InitialLoad.h"

#include <QDate>
#include <QString>
#include <optional>

class RoutingConsole;
namespace platform {
class Dialogs;
}

// The lists of the "Carga Inicial" page without their widgets: product groups, vehicles and the
// customers of a period, with the exports of the page built from them and the console's state.
class InitialLoadConsole {
public:
    explicit InitialLoadConsole(RoutingConsole& console);

    db::Query& qryProdutos() { return m_produtos; }
    db::Query& qryVeiculos() { return m_veiculos; }
    db::Query& Q_CargaIinicialCliente() { return m_clientes; }

    // Open a list when it is closed; an open list keeps its rows, so ticks survive tab changes.
    void openProducts();
    void openVehicles();
    // Reopens the customer list for the selected company and the page's period, which it remembers.
    void LocalizarClientesCarga();

    // "Gerar Carga" of each tab.
    InitialLoadResult gerarProdutos(platform::Dialogs& dialogs);
    InitialLoadResult gerarVeiculos(platform::Dialogs& dialogs);
    InitialLoadResult gerarClientes(platform::Dialogs& dialogs);

    // The period the customer export takes: that of the last search, else the page's editors.
    QDate exportFrom() const;
    QDate exportTo() const;

private:
    RoutingConsole& m_console;
    db::Query m_produtos;
    db::Query m_veiculos;
    db::Query m_clientes;
    std::optional<QDate> m_listedFrom;
    std::optional<QDate> m_listedTo;
};
