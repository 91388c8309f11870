#include "core/GridLocalizer.h"

#include <QFile>
#include <QStringDecoder>

namespace platform {
namespace {

// The module's one localizer in force, owned by the session module.
GridLocalizer* g_active = nullptr;

// Translation files come from Windows tools as often as not: UTF-8 when it is valid, else Latin-1.
QString decoded(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

GridLocalizer::~GridLocalizer()
{
    deactivate();
}

bool GridLocalizer::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_texts.clear();
    bool inFirstSection = false;
    const QStringList lines = decoded(file.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            if (inFirstSection)
                break; // only the first translation counts
            inFirstSection = true;
            continue;
        }
        if (!inFirstSection || line.isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            m_texts.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return true;
}

void GridLocalizer::activate()
{
    g_active = this;
}

void GridLocalizer::deactivate()
{
    if (g_active == this)
        g_active = nullptr;
}

bool GridLocalizer::isActive() const
{
    return g_active == this;
}

QString GridLocalizer::text(const QString& name, const QString& builtIn)
{
    if (!g_active)
        return builtIn;
    const auto found = g_active->m_texts.constFind(name);
    return found == g_active->m_texts.constEnd() || found->isEmpty() ? builtIn : *found;
}

} // namespace platform
