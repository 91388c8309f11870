#include "ui/CommandIcons.h"

#include <QFile>

namespace command_icons {

QIcon named(const char* freedesktopName)
{
    // A desktop without a full theme of its own still finds the names in Breeze.
    static const bool fallbackSet = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    (void)fallbackSet;
    const QString name = QString::fromLatin1(freedesktopName);
    const QString own = QStringLiteral(":/norva/icons/%1.svg").arg(name);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(own);
}

} // namespace command_icons
