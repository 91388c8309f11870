/*
 * Looks for the password in the environment variable first, then in the first line of a file,
 * trimmed; a file that cannot be opened gives an empty string.
 */
#include "db/RolePassword.h"

#include <QDir>
#include <QFile>

QString RolePassword::read()
{
    const QByteArray fromEnvironment = qgetenv("NORVA_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    QString path = QString::fromLocal8Bit(qgetenv("NORVA_ROLE_PASSWORD_FILE"));
    if (path.isEmpty())
        path = QDir::home().filePath(QStringLiteral(".config/norva/role-password"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}
