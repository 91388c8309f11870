#include "formats/TextEncoding.h"

#include "core/Error.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <utility>

namespace platform {

namespace {

constexpr char kEncoderSubstitute = 0x1A;

QStringEncoder windows1252Encoder()
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        throw norva::Error(QStringLiteral("A codificação windows-1252 não está disponível neste sistema."));
    return encoder;
}

// The code page's own byte of a character, -1 for one it does not hold alone: windows-1252 keeps ASCII and
// Latin-1 where they are and puts 27 further characters in 0x80 to 0x9F. Files are megabytes, and the
// encoder behind the name costs many times this look-up per character.
int windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    static constexpr std::pair<char16_t, unsigned char> kUpper[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
    };
    for (const auto& [character, byte] : kUpper) {
        if (character == c)
            return byte;
    }
    return -1;
}

// The bytes when the code page holds every character alone; false sends the text the encoder's way.
bool encodeDirectly(const QString& text, QByteArray& out)
{
    out.resize(text.size());
    char* to = out.data();
    for (const QChar c : text) {
        const int byte = windows1252Byte(c.unicode());
        if (byte < 0)
            return false;
        *to++ = char(byte);
    }
    return true;
}

} // namespace

QByteArray toWindows1252(const QString& text)
{
    QByteArray direct;
    if (encodeDirectly(text, direct))
        return direct;

    QStringEncoder encoder = windows1252Encoder();
    QByteArray encoded = encoder.encode(text);
    if (!encoder.hasError())
        return encoded;

    // The encoder marks what it cannot hold with 0x1A, one byte per code point (a surrogate
    // pair is one); only those bytes become '?', a genuine U+001A stays.
    const QList<uint> points = text.toUcs4();
    if (encoded.size() == points.size()) {
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            if (encoded.at(i) == kEncoderSubstitute && points.at(i) != 0x1A)
                encoded[i] = '?';
        }
        return encoded;
    }

    // Substitutes did not line up with the input: encode one code point at a time.
    QByteArray result;
    result.reserve(points.size());
    for (uint point : points) {
        const char32_t codePoint = point;
        QStringEncoder single = windows1252Encoder();
        const QByteArray byte = single.encode(QString::fromUcs4(&codePoint, 1));
        if (single.hasError() || byte.size() != 1)
            result.append('?');
        else
            result.append(byte);
    }
    return result;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw norva::Error(QStringLiteral("A codificação windows-1252 não está disponível neste sistema."));
    return decoder.decode(bytes);
}

} // namespace platform
