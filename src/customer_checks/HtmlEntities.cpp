/*
 * Decodes character references by walking the text from left to right and building a new string.
 * At an ampersand, the body up to the next semicolon is tried first as a number, then as a name in
 * a table built on first use. If neither fits, the ampersand is kept and the walk goes on with the
 * next character. Decoded characters are not scanned again.
 */
#include "customer_checks/HtmlEntities.h"

#include <QHash>

namespace {

// The Latin-1 entities of HTML in code-point order from U+00A0; names of accented letters are
// what the registration answers use.
const char* const kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// The other named characters of HTML 4 that texts in Portuguese meet: typographic quotes and dashes,
// the euro sign, letters of the windows-1252 range.
struct NamedCharacter {
    const char* name;
    char16_t code;
};
// Each entry carries its own code because these characters are not consecutive, unlike the Latin-1
// names.
const NamedCharacter kSpecialNames[] = {
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},  {"ensp", 0x2002},  {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},   {"lrm", 0x200E},   {"rlm", 0x200F},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E}, {"dagger", 0x2020}, {"Dagger", 0x2021},
    {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"oline", 0x203E}, {"euro", 0x20AC},  {"trade", 0x2122},
};

// Lookups are case-sensitive, as they must be: "Atilde" and "atilde" are different characters.
const QHash<QString, QChar>& entityTable()
{
    static const QHash<QString, QChar> table = [] {
        QHash<QString, QChar> names;
        names.insert(QStringLiteral("amp"), u'&');
        names.insert(QStringLiteral("lt"), u'<');
        names.insert(QStringLiteral("gt"), u'>');
        names.insert(QStringLiteral("quot"), u'"');
        names.insert(QStringLiteral("apos"), u'\'');
        // A name's position in kLatin1Names decides its character, so adding, dropping or moving
        // one shifts those after it. "nbsp" at index 0 is 0xA0, and "atilde" at index 67 is 0xE3.
        char16_t code = 0xA0;
        for (const char* name : kLatin1Names)
            names.insert(QString::fromLatin1(name), QChar(code++));
        for (const NamedCharacter& special : kSpecialNames)
            names.insert(QString::fromLatin1(special.name), QChar(special.code));
        return names;
    }();
    return table;
}

// Code point of a numeric reference body ("#227", "#xE3"); 0 when it is not one.
char32_t numericReference(QStringView body)
{
    if (body.size() < 2 || body[0] != u'#')
        return 0;
    bool ok = false;
    const bool hex = body[1] == u'x' || body[1] == u'X';
    // An x moves the start of the digits one place on and switches to base 16, so "#227" and
    // "#xE3" both give 227.
    const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
    // Surrogates and values above 0x10FFFF are not characters, and zero is the failure result, so
    // all of them count as no reference.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return char32_t(code);
}

} // namespace

bool isXmlEntity(const QString& name)
{
    return name == QLatin1String("amp") || name == QLatin1String("lt") || name == QLatin1String("gt")
        || name == QLatin1String("quot") || name == QLatin1String("apos");
}

QChar htmlEntityCharacter(const QString& name)
{
    return entityTable().value(name, QChar());
}

QString decodeHtmlEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // The distance end - i is the body's length plus one, so the limit below admits bodies of
        // up to nine characters. "#1114111", the highest code point in decimal, has eight.
        const qsizetype end = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        // Longest entity name is short; a far-away ';' means a bare ampersand.
        if (end < 0 || end - i > 10) {
            decoded += c;
            ++i;
            continue;
        }
        const QString body = text.mid(i + 1, end - i - 1);
        if (const char32_t code = numericReference(body)) {
            // Converted from UCS-4 because a code above 0xFFFF takes two UTF-16 units, more than
            // one QChar holds.
            decoded += QString::fromUcs4(&code, 1);
            i = end + 1;
        } else if (const QChar named = htmlEntityCharacter(body); !named.isNull()) {
            decoded += named;
            i = end + 1;
        } else {
            // Moving on by one character, not past the semicolon, leaves a later ampersand its
            // chance: "&a&lt;" becomes "&a<".
            decoded += c;
            ++i;
        }
    }
    return decoded;
}
