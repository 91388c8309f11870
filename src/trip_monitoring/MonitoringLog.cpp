/*
 * Gives each log colour its Portuguese name; a value that matches no case is treated as black.
 */
#include "trip_monitoring/MonitoringLog.h"

namespace trip_monitoring {

QString colourName(LogColour colour)
{
    switch (colour) {
    case LogColour::Black: return QStringLiteral("preto");
    case LogColour::Red: return QStringLiteral("vermelho");
    case LogColour::Green: return QStringLiteral("verde");
    case LogColour::Highlight: return QStringLiteral("destaque");
    }
    return QStringLiteral("preto");
}

} // namespace trip_monitoring
