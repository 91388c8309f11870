/*
 * Collects the spellings in which a session's secrets may come back in a peer's text and cuts them
 * out of it. The add methods expand each secret into plain, percent-encoded and JSON-escaped forms
 * held in one list, which blanked() applies. A secret is removed only from texts blanked after it
 * was added.
 */
#include "monitoring/ReplySecrets.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace monitoring {

namespace {

// The secret as a JSON writer escapes it, without the quotes; with ASCII escapes or without.
QString jsonEscaped(const QString& secret, bool asciiOnly)
{
    // Bytes that are not valid UTF-8 are replaced instead of making dump() throw.
    const std::string dumped = nlohmann::ordered_json(secret.toStdString())
                                   .dump(-1, ' ', asciiOnly, nlohmann::ordered_json::error_handler_t::replace);
    // dump() wraps the text in quotes; inside a longer string they would not match. The secret a"b
    // is dumped as "a\"b" and kept as a\"b.
    return QString::fromStdString(dumped.substr(1, dumped.size() - 2));
}

} // namespace

void ReplySecrets::addForm(const QString& form)
{
    // A secret without special characters yields the same form several times; it is kept once.
    if (form.isEmpty() || m_forms.contains(form))
        return;
    m_forms.append(form);
    // With abc and abcdef both known, removing abc first would leave def in the text.
    std::stable_sort(m_forms.begin(), m_forms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

void ReplySecrets::addTextForms(const QString& secret)
{
    if (secret.isEmpty())
        return;
    const QString forms[] = {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)), jsonEscaped(secret, false),
                             jsonEscaped(secret, true)};
    for (const QString& form : forms) {
        addForm(form);
        // Some writers escape "/" in JSON strings.
        addForm(QString(form).replace(QLatin1Char('/'), QLatin1String("\\/")));
    }
}

void ReplySecrets::addPassword(const QString& password)
{
    addTextForms(password);
}

void ReplySecrets::addBasicCredential(const QString& user, const QString& password)
{
    // With no password the pair holds nothing secret, so no form is added.
    if (password.isEmpty())
        return;
    addTextForms(QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64()));
}

void ReplySecrets::addToken(const QString& token)
{
    addTextForms(token);
}

QString ReplySecrets::blanked(const QString& text) const
{
    QString result = text;
    // What is left around a removed form may join into another occurrence.
    for (qsizetype before = -1; before != result.size();) {
        // Removal can only shorten the text, so an unchanged size means a whole pass found
        // nothing. With the form ab, aabb becomes ab in the first pass and empty in the second.
        before = result.size();
        for (const QString& form : m_forms)
            result.remove(form);
    }
    return result;
}

} // namespace monitoring
