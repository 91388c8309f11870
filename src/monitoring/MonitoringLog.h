#pragma once

#include <QString>

namespace monitoring {

// Colours of the monitoring log, one rule for every line: progress black, refusals and failures red,
// found and success green, not found and already integrated the highlight colour.
enum class LogColour { Black, Red, Green, Highlight };

// Where an operation reports each step: the monitoring window's coloured log, the command line's
// "COLOUR: text" lines, or a recording in the tests. A line shows at once (the window repaints).
class MonitoringLog {
public:
    virtual ~MonitoringLog() = default;
    virtual void line(const QString& text, LogColour colour) = 0;
};

// Characters of outside text (a reply, a field) a line or a message quotes at most.
constexpr qsizetype kExcerptCharacters = 200;

// Characters a line of the monitoring log shows at most: room for a prefix, an excerpt and a suffix.
constexpr qsizetype kLineCharacters = 2 * kExcerptCharacters;

// The text as a line or a message quotes it: whole when short, else its first characters and "…".
QString excerpt(const QString& text, qsizetype characters = kExcerptCharacters);

// The colour's word on the command line: "preto", "vermelho", "verde", "destaque".
QString colourName(LogColour colour);

} // namespace monitoring
