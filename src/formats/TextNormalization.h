#pragma once

#include <QString>

namespace platform {

// Accented letters of the planners' list replaced by their plain letter; with removeSpecial, the
// punctuation and symbols the planners refuse are removed as well.
QString normalizeText(const QString& text, bool removeSpecial);

} // namespace platform
