#pragma once

#include "core/Layouts.h"

#include <QString>

// What the routing layout of a company decides about the console's captions and commands.
namespace routing_layout {

// Caption of the window shown for a company of this layout; "Integração Roteirização" otherwise.
QString windowCaption(RoutingLayout layout);

// Captions and commands of the layout, set when the window is shown and again whenever another
// company is chosen: what the window says is what its commands do for the chosen company.
struct ShowSettings {
    QString caption;
    bool sendsToMonitoring = false;    // Ravex 2.0: B_Gerar reads "Enviar" and hands the order over
    QString gerarCaption;
    QString gerarCargaVeiculosCaption; // the vehicles' "Gerar Carga" button
    bool hideProdutosAndClientes = false;
    bool showRavexIdColumn = false;    // "ID Ravex" of the vehicles grid
};
ShowSettings showSettings(RoutingLayout layout);

// Visibility set every time the parameters row opens (at show and at every company change).
struct CommandVisibility {
    bool processarRetorno = false;
    bool roteirizados = false;
    bool cargaInicial = false;
};
CommandVisibility commandVisibility(RoutingLayout layout);

// Tabs of "Carga Inicial" the layout offers: Ravex 2.0 only "Veículos", Roadnet all but "Veículos".
struct CargaInicialTabs {
    bool produtos = true;
    bool veiculos = true;
    bool clientes = true;
};
CargaInicialTabs cargaInicialTabs(RoutingLayout layout);

} // namespace routing_layout
