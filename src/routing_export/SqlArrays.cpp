/*
 * Builds the text of an SQL array from a string list, quoting each non-null element; an empty list
 * gives {}.
 */
#include "routing_export/SqlArrays.h"

QString arrayLiteral(const QStringList& elements)
{
    QString literal = QStringLiteral("{");
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            literal += u',';
        const QString& element = elements.at(i);
        // A null string becomes a bare NULL, while an empty one is written as "".
        if (element.isNull()) {
            literal += QStringLiteral("NULL");
            continue;
        }
        literal += u'"';
        for (QChar c : element) {
            if (c == u'"' || c == u'\\')
                literal += u'\\';
            literal += c;
        }
        literal += u'"';
    }
    literal += u'}';
    return literal;
}
