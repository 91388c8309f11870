/*
 * Finds the numbered objects of a PDF by pattern search instead of through its cross-reference
 * table, inflates their streams and then makes two passes. The first collects the code-to-text map
 * of the font objects, the object number behind each font resource name and the numbers of the
 * content streams. The second reads those streams and turns the hex strings shown with Tj into
 * text through the map of the font last selected with Tf. Font names share one table for the whole
 * document, so a name has to mean the same font on every page.
 */
#pragma once

// The text of a PDF that Qt wrote, read back as a viewer reads it: each font's ToUnicode map applied
// to the glyphs of every text object (BT ... ET) of the content streams, one string per text object,
// pages in order.

#include <QByteArray>
#include <QList>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace testsupport {

namespace pdftext {

// One numbered object. The stream is kept inflated when the dictionary names FlateDecode and as
// stored otherwise; it stays empty for an object without one.
struct Object {
    QByteArray dictionary;
    QByteArray stream;
};

inline QHash<int, Object> objects(const QByteArray& pdf)
{
    QHash<int, Object> found;
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
    // Latin-1 turns each byte into exactly one character, so match positions in this text are also
    // valid offsets into the raw bytes.
    const QString text = QString::fromLatin1(pdf);
    auto matches = start.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype begin = match.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", begin);
        if (end < 0)
            break;
        const QByteArray body = pdf.mid(begin, end - begin);
        Object object;
        const qsizetype streamAt = body.indexOf("stream");
        if (streamAt < 0) {
            object.dictionary = body;
        } else {
            object.dictionary = body.left(streamAt);
            // Skips the six letters of "stream" and then its line end, CR LF or a single LF,
            // neither of which belongs to the data.
            qsizetype data = streamAt + 6;
            if (body.mid(data, 2) == "\r\n")
                data += 2;
            else if (body.at(data) == '\n')
                data += 1;
            const qsizetype dataEnd = body.lastIndexOf("endstream");
            QByteArray raw = body.mid(data, dataEnd - data);
            if (object.dictionary.contains("/FlateDecode")) {
                // qUncompress wants the expected length as four big-endian bytes ahead of the zlib
                // data. The PDF does not give it here, so it is estimated: 100 packed bytes
                // announce 1824.
                QByteArray sized(4, '\0');
                qToBigEndian<quint32>(quint32(raw.size() * 8 + 1024), sized.data());
                raw = qUncompress(sized + raw);
            }
            object.stream = raw;
        }
        // When an object number occurs twice, the later definition replaces the earlier one.
        found.insert(match.captured(1).toInt(), object);
    }
    return found;
}

// Reads each four hex digits as one UTF-16 unit, so "00660069" gives "fi" and a surrogate pair
// comes together from two steps. Fewer than four digits at the end are dropped.
inline QString hexText(const QString& hex)
{
    QString text;
    for (qsizetype at = 0; at + 4 <= hex.size(); at += 4) {
        const QChar c(char16_t(hex.mid(at, 4).toUShort(nullptr, 16)));
        text += c == u'\t' ? QChar(u' ') : c; // Qt maps the space glyph to a tab
    }
    return text;
}

// Reads the bfrange entries in both their forms. With one target the text counts up along with the
// code: <0003> <0005> <0041> maps 3 to A, 4 to B and 5 to C. With a bracketed list the codes take
// its items in turn until either runs out. Without a beginbfrange the map is empty.
inline QHash<quint16, QString> unicodeMap(const QByteArray& cmap)
{
    QHash<quint16, QString> map;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression range(QStringLiteral("<([0-9A-Fa-f]{4})>\\s*<([0-9A-Fa-f]{4})>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const qsizetype ranges = text.indexOf(QStringLiteral("beginbfrange"));
    if (ranges >= 0) {
        auto matches = range.globalMatch(text, ranges);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const quint16 first = match.captured(1).toUShort(nullptr, 16);
            const quint16 last = match.captured(2).toUShort(nullptr, 16);
            const QString target = match.captured(3);
            if (target.startsWith(u'[')) {
                auto targets = hex.globalMatch(target);
                // The counter is wider than the 16-bit codes, because a range ending at FFFF would
                // otherwise wrap to 0 and never finish. The same holds for the loop below.
                for (quint32 code = first; code <= last && targets.hasNext(); ++code)
                    map.insert(quint16(code), hexText(targets.next().captured(1)));
            } else {
                const quint16 base = target.mid(1, 4).toUShort(nullptr, 16);
                for (quint32 code = first; code <= last; ++code)
                    map.insert(quint16(code), hexText(QString::number(base + code - first, 16).rightJustified(4, u'0')));
            }
        }
    }
    return map;
}

} // namespace pdftext

// Gives one string per text object that showed something; empty ones are left out, so positions in
// the result count only text objects with text.
inline QStringList pdfTexts(const QByteArray& pdf)
{
    const QHash<int, pdftext::Object> objects = pdftext::objects(pdf);
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+) 0 R"));
    static const QRegularExpression fontName(QStringLiteral("/(F\\d+)\\s+(\\d+) 0 R"));
    QHash<int, QHash<quint16, QString>> mapOfFont;
    QHash<QString, int> fontOfName;
    QList<int> contents;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QString dictionary = QString::fromLatin1(it->dictionary);
        if (const auto match = toUnicode.match(dictionary); match.hasMatch())
            mapOfFont.insert(it.key(), pdftext::unicodeMap(objects.value(match.captured(1).toInt()).stream));
        auto names = fontName.globalMatch(dictionary);
        while (names.hasNext()) {
            const auto name = names.next();
            fontOfName.insert(name.captured(1), name.captured(2).toInt());
        }
        // Keeps only streams that show text. Font files and typed objects such as images are ruled
        // out by their dictionaries, since their bytes could contain " Tj" by chance.
        if (!it->dictionary.contains("/Length1") && !it->dictionary.contains("/Subtype") && it->stream.contains(" Tj"))
            contents.append(it.key());
    }
    // The hash yields its objects in no set order. Sorting by object number gives page order as
    // long as the writer numbers the content streams in that order.
    std::sort(contents.begin(), contents.end());
    QStringList texts;
    // The alternatives are told apart by their captures: the first is filled for a font selection
    // such as "/F7 12 Tf", the second for a shown string, and neither for the end of a text
    // object.
    static const QRegularExpression token(QStringLiteral("/(F\\d+)\\s+[\\d.]+\\s+Tf|<([0-9A-Fa-f]+)>\\s*Tj|\\bET\\b"));
    for (int content : contents) {
        const QString stream = QString::fromLatin1(objects.value(content).stream);
        const QHash<quint16, QString>* map = nullptr;
        QString current;
        auto tokens = token.globalMatch(stream);
        while (tokens.hasNext()) {
            const QRegularExpressionMatch match = tokens.next();
            if (!match.captured(1).isEmpty()) {
                const auto found = mapOfFont.constFind(fontOfName.value(match.captured(1)));
                // The pointer stays valid because the font maps no longer change after the first
                // pass. Without a map each glyph reads as "?".
                map = found == mapOfFont.constEnd() ? nullptr : &*found;
            } else if (!match.captured(2).isEmpty()) {
                const QString hex = match.captured(2);
                for (qsizetype at = 0; at + 4 <= hex.size(); at += 4) {
                    const quint16 code = hex.mid(at, 4).toUShort(nullptr, 16);
                    current += map ? map->value(code, QStringLiteral("?")) : QStringLiteral("?");
                }
            } else {
                // Ligature glyphs ("ﬁ") read as their letters, as a viewer copies them.
                if (!current.isEmpty())
                    texts << current.normalized(QString::NormalizationForm_KC);
                // Only the text starts afresh; the selected font carries over, as PDF keeps it
                // from one text object to the next.
                current.clear();
            }
        }
    }
    return texts;
}

} // namespace testsupport
