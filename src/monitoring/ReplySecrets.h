#pragma once

#include <QString>
#include <QStringList>

namespace monitoring {

// The secrets the calls of one session carry (passwords, Basic credentials, tokens), in every form in
// which they travel, so that a peer that sends one back (an echoed form, a 401 quoting its header)
// never puts it in a log row, a line or a message.
class ReplySecrets {
public:
    void addPassword(const QString& password);
    void addBasicCredential(const QString& user, const QString& password);
    void addToken(const QString& token);

    // The text with every occurrence of every form of every secret left out.
    QString blanked(const QString& text) const;

private:
    void addForm(const QString& form);
    // A text secret as it travels: as itself, form-encoded, and inside a JSON string.
    void addTextForms(const QString& secret);

    QStringList m_forms; // longest first, so that no shorter form leaves part of a longer one
};

} // namespace monitoring
