#pragma once

#include <QString>
#include <QStringList>

// Reading of the registration answer text: literal tags, no namespaces, case-sensitive.
class SefazAnswer {
public:
    // Content between the first "<tag>" and the first "</tag>"; empty unless both occur.
    static QString valueTag(const QString& tag, const QString& xml);
    static bool contains(const QString& find, const QString& text) { return text.contains(find, Qt::CaseSensitive); }

    // Whether the answer has a status element.
    static bool hasStatus(const QString& answer);

    // Whether the answer decides the registration: a well-formed registration answer (no error report,
    // no web page) with status 111 or 112 and its registrations. Only such answers may be reused.
    static bool decides(const QString& answer);

    // Why the answer is not a complete XML document; empty when it is. HTML entity names, which
    // the manager writes in names and addresses, are accepted.
    static QString malformation(const QString& answer);

    // Each "<infCad>" block up to the next "</infCad>", in order.
    static QStringList infCadBlocks(const QString& answer);
};
