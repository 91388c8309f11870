/*
 * Maps a routing layout to what the windows show for it: captions, visible commands and
 * initial-load tabs. The functions keep no state and depend on the layout alone.
 */
#include "planners/RoutingLayouts.h"

namespace routing_layout {

QString windowCaption(RoutingLayout layout)
{
    switch (layout) {
    case RoutingLayout::Roteirizador: return QStringLiteral("Integração Pedidos Roteirizador");
    case RoutingLayout::Visilog: return QStringLiteral("Integração Pedidos - Visilog");
    case RoutingLayout::PathFind: return QStringLiteral("Integração Pedidos Pathfind");
    case RoutingLayout::Ravex: return QStringLiteral("Integração Pedidos Ravex 2.0");
    case RoutingLayout::Roadnet: return QStringLiteral("Integração Pedidos Roadnet");
    // Leaves the switch for the general caption, as does a value outside the enumeration.
    case RoutingLayout::Nenhum: break;
    }
    return QStringLiteral("Integração Roteirização");
}

ShowSettings showSettings(RoutingLayout layout)
{
    const bool ravex = layout == RoutingLayout::Ravex;
    ShowSettings settings;
    settings.caption = windowCaption(layout);
    settings.sendsToMonitoring = ravex;
    settings.gerarCaption = ravex ? QStringLiteral("Enviar") : QStringLiteral("&Gerar");
    settings.gerarCargaVeiculosCaption = ravex ? QStringLiteral("Enviar") : QStringLiteral("Gerar Carga");
    settings.hideProdutosAndClientes = ravex;
    settings.showRavexIdColumn = ravex;
    return settings;
}

CommandVisibility commandVisibility(RoutingLayout layout)
{
    // The ranges below rest on the numeric values of RoutingLayout, so renumbering it changes
    // which commands appear. Number 2 gets processarRetorno and roteirizados, 3 and 4 get all
    // three, and 5 loses roteirizados.
    const int number = int(layout);
    CommandVisibility visibility;
    visibility.processarRetorno = number >= 2 && number <= 5;
    visibility.roteirizados = number >= 2 && number <= 4;
    visibility.cargaInicial = number >= 3 && number <= 5;
    return visibility;
}

CargaInicialTabs cargaInicialTabs(RoutingLayout layout)
{
    // Starts from the struct's defaults and only switches tabs off, so other layouts keep those
    // defaults.
    CargaInicialTabs tabs;
    if (layout == RoutingLayout::Roadnet)
        tabs.veiculos = false;
    if (layout == RoutingLayout::Ravex)
        tabs.produtos = tabs.clientes = false;
    return tabs;
}

} // namespace routing_layout
