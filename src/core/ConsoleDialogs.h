#pragma once

#include "core/Dialogs.h"

#include <QStringList>
#include <QTextStream>

namespace platform {

// Dialogs of the command line: messages are printed prefixed by their kind, information and questions
// on the output, errors and warnings on the error stream. Questions are answered by the command line's
// --yes: Sim with it, Não without.
class ConsoleDialogs : public Dialogs {
public:
    ConsoleDialogs(QTextStream& out, QTextStream& err, bool answerYes) : m_out(out), m_err(err), m_answerYes(answerYes) {}
    // Every kind on one stream, in the order shown (a run's boxes kept until its result is known).
    ConsoleDialogs(QTextStream& out, bool answerYes) : ConsoleDialogs(out, out, answerYes) {}

    void information(const QString& text, const QString& title = {}) override;
    void warning(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    bool question(const QString& text, const QString& title = {}) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override;

    // For a command whose questions confirm what it was asked to do, a question without --yes refuses
    // the run: it goes to the error stream followed by the hint, and refused() tells the command.
    void refuseUnconfirmed(const QString& hint) { m_refusalHint = hint; }
    bool refused() const { return m_refused; }

private:
    void print(QTextStream& stream, const QString& kind, const QString& text);

    QTextStream& m_out;
    QTextStream& m_err;
    bool m_answerYes;
    QString m_refusalHint;
    bool m_refused = false;
};

} // namespace platform
