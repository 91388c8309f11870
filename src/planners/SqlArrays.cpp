/*
 * Builds the text of a PostgreSQL array, quoting each element and escaping the characters that
 * would end or alter its quotes.
 */
#include "planners/SqlArrays.h"

QString arrayLiteral(const QStringList& elements)
{
    // Lists of thousands of keys: the text is sized once and copied in runs between escapes.
    qsizetype size = 2;
    for (const QString& element : elements)
        size += element.size() + 3;
    QString literal;
    literal.reserve(size);
    literal += u'{';
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            literal += u',';
        const QString& element = elements.at(i);
        // An unquoted NULL is the SQL null, while an empty string that is not null becomes "".
        if (element.isNull()) {
            literal += QStringLiteral("NULL");
            continue;
        }
        literal += u'"';
        qsizetype run = 0;
        for (qsizetype at = 0; at < element.size(); ++at) {
            const QChar c = element.at(at);
            // For a"b, a is copied, the backslash added, and run restarts at the quote so that the
            // next copy includes it.
            if (c == u'"' || c == u'\\') {
                literal.append(element.constData() + run, at - run);
                literal += u'\\';
                run = at;
            }
        }
        literal.append(element.constData() + run, element.size() - run);
        literal += u'"';
    }
    literal += u'}';
    return literal;
}
