/*
 * Loads the "qtbase" translation for a language number from Qt's translations folder. The
 * translator comes back loaded but not installed, so the caller must install it and keep it alive
 * while its texts are needed.
 */
#include "ui/QtTranslations.h"

#include <QLibraryInfo>
#include <QLocale>

namespace platform {

std::unique_ptr<QTranslator> qtTranslationFor(int language)
{
    QLocale locale;
    switch (language) {
    case 1: locale = QLocale(QLocale::Portuguese, QLocale::Brazil); break;
    case 2: locale = QLocale(QLocale::Spanish); break;
    default: return nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace platform
