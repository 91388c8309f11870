/*
 * Rewrites a statement in one pass from left to right. Each position is first offered to
 * skipLiteral, so quoted text, comments and dollar-quoted bodies are copied unchanged, and only
 * the rest is searched for placeholders. For example "a = :x and b = :y or c = :X" becomes "a = $1
 * and b = $2 or c = $1" with the names X and Y.
 */
#include "db/NamedParameters.h"

namespace db {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Skips a quoted or commented span starting at i; returns the index after it, or i when none starts here.
qsizetype skipLiteral(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                // A doubled quote stays inside the literal, so 'it''s' is one span.
                if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    if (c == u'$') {
        // A digit stops the tag scan, so "$1" remains ordinary text, while "$$" gives a tag of two
        // characters.
        qsizetype j = i + 1;
        while (j < n && isNameChar(s[j]) && !s[j].isDigit()) ++j;
        if (j < n && s[j] == u'$') {
            const QString tag = s.mid(i, j - i + 1);
            const qsizetype end = s.indexOf(tag, j + 1);
            return end < 0 ? n : end + tag.size();
        }
    }
    return i;
}

} // namespace

NamedParameters NamedParameters::parse(const QString& statement)
{
    NamedParameters result;
    result.sql.reserve(statement.size());
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype after = skipLiteral(statement, i);
        if (after != i) {
            result.sql += QStringView(statement).mid(i, after - i);
            i = after;
            continue;
        }
        const QChar c = statement[i];
        // A cast such as "x::text" stays intact: the first colon is not followed by a name
        // character and the second has a colon before it.
        const bool placeholder = c == u':' && i + 1 < n && isNameChar(statement[i + 1])
            && (i == 0 || statement[i - 1] != u':');
        if (!placeholder) {
            result.sql += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNameChar(statement[j])) ++j;
        const QString name = statement.mid(i + 1, j - i - 1).toUpper();
        qsizetype number = result.names.indexOf(name);
        if (number < 0) {
            result.names.append(name);
            number = result.names.size() - 1;
        }
        result.sql += u'$' + QString::number(number + 1);
        i = j;
    }
    return result;
}

} // namespace db
