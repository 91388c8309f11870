#pragma once

#include <QString>

// The planner a company sends its orders to: LAYOUT_EXPORTACAO_DADOS of its parameters row.
enum class RoutingLayout {
    Nenhum = 0,        // no parameters row, or a number no planner has
    Roteirizador = 1,  // generic route planner
    Visilog = 2,
    PathFind = 3,
    Ravex = 4,         // Ravex 2.0
    Roadnet = 5,
};

// The trip-monitoring service of a company: LAYOUT_INTEGRACAO of its parameters row.
enum class MonitoringLayout {
    Nenhum,
    PathFind, // 'P'
    Trafegus, // 'T'
    Ravex,    // 'X'
};

inline RoutingLayout routingLayoutOf(qint64 number)
{
    return number >= 1 && number <= 5 ? static_cast<RoutingLayout>(number) : RoutingLayout::Nenhum;
}

inline MonitoringLayout monitoringLayoutOf(const QString& letter)
{
    if (letter == QLatin1String("P"))
        return MonitoringLayout::PathFind;
    if (letter == QLatin1String("T"))
        return MonitoringLayout::Trafegus;
    if (letter == QLatin1String("X"))
        return MonitoringLayout::Ravex;
    return MonitoringLayout::Nenhum;
}
