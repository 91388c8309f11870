#pragma once

#include <QTranslator>
#include <memory>

namespace platform {

// Qt's own texts (file, print and colour dialogs, standard buttons) in the interface language of the
// session module: 1 Portuguese, 2 Spanish; null for English, Qt's own language, or when the
// translation files are not installed.
std::unique_ptr<QTranslator> qtTranslationFor(int language);

} // namespace platform
