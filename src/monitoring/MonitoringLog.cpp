#include "monitoring/MonitoringLog.h"

namespace monitoring {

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

QString excerpt(const QString& text, qsizetype characters)
{
    if (text.size() <= characters)
        return text;
    qsizetype cut = characters;
    // A pair of surrogates is one character: never keep half of it.
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace monitoring
