#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text in the ANSI code page the outside systems read: one byte per character, and every
// character the code page cannot hold becomes '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

} // namespace platform
