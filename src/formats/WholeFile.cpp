/*
 * Writes a file under a temporary name and gives it its real name only once its content is
 * complete and on disk. The constructor creates the temporary file, write() appends to it, and
 * placeAt() or replaceAt() closes and names it. m_placed records that the naming succeeded; while
 * it is empty, the destructor deletes the temporary file.
 */
#include "formats/WholeFile.h"

#include "core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kNameAttempts = 100;

QString randomSuffix()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return suffix;
}

// Links `from` to `to` unless `to` exists; a file system without hard links renames without replacing
// (`from` is gone then). 0, EEXIST or the failure's errno.
int linkWithoutReplacing(const QByteArray& from, const QByteArray& to, bool& renamed)
{
    renamed = false;
    // link() refuses an existing target by itself, so no other process can take the name between a
    // check and the naming.
    if (::link(from.constData(), to.constData()) == 0)
        return 0;
    const int linkError = errno;
    // These codes can mean that hard links are not supported; any other, EEXIST included, is the
    // final answer.
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP && linkError != ENOSYS)
        return linkError;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        return errno;
    renamed = true;
    return 0;
}

} // namespace

WholeFile::WholeFile(const QString& path) : m_intended(path)
{
    const QFileInfo target(path);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // Kept in the target's folder because neither link nor rename can cross file systems.
        m_file.setFileName(target.dir().filePath(
            QStringLiteral(".%1.tmp-%2").arg(target.fileName(), randomSuffix())));
        // NewOnly fails on an existing name, so another writer's temporary file is not truncated.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        // The name was not taken, so the cause lies elsewhere, such as a missing folder, and
        // another suffix would not help.
        if (!m_file.exists())
            break;
    }
    throw norva::Error(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, m_file.errorString()));
}

WholeFile::~WholeFile()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_placed.isEmpty())
        QFile::remove(m_file.fileName());
}

void WholeFile::write(const QByteArray& bytes)
{
    if (!m_file.isOpen())
        fail(QStringLiteral("o arquivo já foi fechado"));
    if (m_file.write(bytes) != bytes.size())
        fail(m_file.errorString());
}

void WholeFile::complete()
{
    // Already completed: lets placeAt() be called again after it returned false.
    if (!m_file.isOpen())
        return;
    // On disk before it gets its name: a crash never leaves a named file short of its end.
    if (!m_file.flush() || ::fsync(m_file.handle()) != 0)
        fail(m_file.error() != QFileDevice::NoError ? m_file.errorString() : QString::fromLocal8Bit(std::strerror(errno)));
    m_file.close();
}

bool WholeFile::placeAt(const QString& path)
{
    if (!m_placed.isEmpty())
        fail(QStringLiteral("o arquivo já foi fechado"));
    // Set before complete(), so that a failure there names this path.
    m_intended = path;
    complete();
    bool renamed = false;
    const int error = linkWithoutReplacing(QFile::encodeName(m_file.fileName()), QFile::encodeName(path), renamed);
    // A taken name is no error: the finished temporary file stays, ready for another path.
    if (error == EEXIST)
        return false;
    if (error != 0)
        fail(QString::fromLocal8Bit(std::strerror(error)));
    m_placed = path;
    // After a link both names lead to the same content, so the temporary one can go.
    if (!renamed)
        QFile::remove(m_file.fileName());
    return true;
}

void WholeFile::replaceAt(const QString& path)
{
    if (!m_placed.isEmpty())
        fail(QStringLiteral("o arquivo já foi fechado"));
    m_intended = path;
    complete();
    // rename() swaps an existing file in one step: readers find the old content or the new, not a
    // mixture.
    if (::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_placed = path;
}

void WholeFile::fail(const QString& reason) const
{
    throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_intended, reason));
}

} // namespace platform
