#pragma once

#include "core/Dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace platform {

// Dialogs for tests: records every message and answers questions and file prompts from a script.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Information, Warning, Error, Question, OpenFile, SaveFile };
    struct Shown {
        Kind kind;
        QString text;
    };

    void information(const QString& text, const QString& title = {}) override;
    void warning(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    bool question(const QString& text, const QString& title = {}) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override;
    QString saveFileNamed(const QString& title, const QString& filter, const QString& defaultExtension,
                          const QString& proposedName) override;
    // File names offered by save prompts, in order.
    const QStringList& proposedNames() const { return m_proposedNames; }

    // Answers used in order; when none is queued, questions answer defaultAnswer and file prompts cancel.
    void answer(bool yes) { m_answers.push_back(yes); }
    void chooseFile(const QString& path) { m_files.push_back(path); }
    bool defaultAnswer = true;

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts(Kind kind) const;
    QString last() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void clear() { m_shown.clear(); }

private:
    std::vector<Shown> m_shown;
    std::deque<bool> m_answers;
    std::deque<QString> m_files;
    QStringList m_proposedNames;
};

} // namespace platform
