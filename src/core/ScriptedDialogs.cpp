/*
 * Records every call in one list, in call order, and takes replies from two queues, one of yes/no
 * answers and one of paths. Open and save prompts draw on the same path queue, so a script must
 * queue its paths in the order the prompts will appear. Messages and questions are recorded by
 * their text, file prompts by their title.
 */
#include "core/ScriptedDialogs.h"

namespace platform {

void ScriptedDialogs::information(const QString& text, const QString&) { m_shown.push_back({Kind::Information, text}); }
void ScriptedDialogs::warning(const QString& text, const QString&) { m_shown.push_back({Kind::Warning, text}); }
void ScriptedDialogs::error(const QString& text, const QString&) { m_shown.push_back({Kind::Error, text}); }

bool ScriptedDialogs::question(const QString& text, const QString&)
{
    m_shown.push_back({Kind::Question, text});
    if (m_answers.empty())
        return defaultAnswer;
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

QString ScriptedDialogs::openFile(const QString& title, const QString&)
{
    m_shown.push_back({Kind::OpenFile, title});
    if (m_files.empty())
        return {};
    const QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString&)
{
    m_shown.push_back({Kind::SaveFile, title});
    if (m_files.empty())
        return {};
    const QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedDialogs::saveFileNamed(const QString& title, const QString& filter, const QString& defaultExtension,
                                       const QString& proposedName)
{
    // Only the offered name is recorded here; saveFile adds the single SaveFile entry and takes
    // the path.
    m_proposedNames << proposedName;
    return saveFile(title, filter, defaultExtension);
}

QStringList ScriptedDialogs::texts(Kind kind) const
{
    QStringList result;
    for (const auto& shown : m_shown)
        if (shown.kind == kind)
            result << shown.text;
    return result;
}

} // namespace platform
