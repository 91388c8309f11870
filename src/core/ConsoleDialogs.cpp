/*
 * Turns each message or question into one flushed line of text and ignores its title. Questions
 * are settled from the flag given at construction, and file prompts return an empty name at once.
 */
#include "core/ConsoleDialogs.h"

namespace platform {

void ConsoleDialogs::print(QTextStream& stream, const QString& kind, const QString& text)
{
    QString flat = text;
    // The CRLF pair goes first so that it leaves one space, not two: "a\r\nb" prints as "a b".
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    stream << kind << ": " << flat.trimmed() << Qt::endl;
}

void ConsoleDialogs::information(const QString& text, const QString&) { print(m_out, QStringLiteral("informação"), text); }
void ConsoleDialogs::warning(const QString& text, const QString&) { print(m_err, QStringLiteral("aviso"), text); }

void ConsoleDialogs::error(const QString& text, const QString&) { print(m_err, QStringLiteral("erro"), text); }

bool ConsoleDialogs::question(const QString& text, const QString&)
{
    // Without a hint, an unconfirmed question is printed and answered No, and refused() stays
    // false.
    if (!m_answerYes && !m_refusalHint.isEmpty()) {
        print(m_err, QStringLiteral("erro"), text.trimmed() + u' ' + m_refusalHint);
        m_refused = true;
        return false;
    }
    print(m_out, QStringLiteral("pergunta"), text + (m_answerYes ? QStringLiteral(" Sim") : QStringLiteral(" Não")));
    return m_answerYes;
}

// The command line names its files in its arguments: a prompt has nobody to answer it.
QString ConsoleDialogs::openFile(const QString&, const QString&) { return {}; }

QString ConsoleDialogs::saveFile(const QString&, const QString&, const QString&) { return {}; }

} // namespace platform
