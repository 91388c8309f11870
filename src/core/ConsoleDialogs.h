#pragma once

#include "core/Dialogs.h"

#include <QStringList>
#include <QTextStream>

namespace platform {

// Dialogs of the command line: messages go to standard output prefixed by their kind.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(QTextStream& out, bool answerYes) : m_out(out), m_answerYes(answerYes) {}

    void information(const QString& text, const QString& title = {}) override;
    void warning(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    bool question(const QString& text, const QString& title = {}) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override;

private:
    void print(const QString& kind, const QString& text);

    QTextStream& m_out;
    bool m_answerYes;
};

} // namespace platform
