#include "formats/TextEncoding.h"

#include "core/Error.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <atomic>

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

// The code page's byte of each character met so far, asked of the encoder once per character: files
// are megabytes, and the encoder behind the name costs many times a look-up per character. A
// single-byte code page maps each character on its own, so the bytes are the encoder's.
class Windows1252Bytes {
public:
    Windows1252Bytes()
    {
        for (std::atomic<quint16>& entry : m_entries)
            entry.store(kUnknown, std::memory_order_relaxed);
    }

    // False when a character is a surrogate or alone is not one byte (the encoder skips some
    // invisible ones): the whole text then takes the encoder's way.
    bool encode(const QString& text, QByteArray& out)
    {
        out.resize(text.size());
        char* to = out.data();
        for (const QChar c : text) {
            if (c.isSurrogate())
                return false;
            quint16 entry = m_entries[c.unicode()].load(std::memory_order_relaxed);
            if (entry == kUnknown) {
                entry = ask(c);
                m_entries[c.unicode()].store(entry, std::memory_order_relaxed);
            }
            if (entry == kIrregular)
                return false;
            *to++ = char(entry);
        }
        return true;
    }

private:
    static constexpr quint16 kUnknown = 0xFFFF;
    static constexpr quint16 kIrregular = 0xFFFE;

    static quint16 ask(QChar c)
    {
        QStringEncoder encoder = windows1252Encoder();
        const QByteArray byte = encoder.encode(QStringView(&c, 1));
        if (byte.size() != 1)
            return kIrregular;
        // The encoder's substitute stands for what it cannot hold; a genuine U+001A stays.
        return byte.at(0) == kEncoderSubstitute && c.unicode() != 0x1A ? quint16('?') : quint8(byte.at(0));
    }

    std::array<std::atomic<quint16>, 0x10000> m_entries;
};

} // namespace

QByteArray toWindows1252(const QString& text)
{
    static Windows1252Bytes known;
    QByteArray fast;
    if (known.encode(text, fast))
        return fast;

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

AnsiFileWriter::AnsiFileWriter(const QString& path, Flush flush, Existing existing)
    : m_file(path), m_flush(flush)
{
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    mode |= existing == Existing::Refuse ? QIODevice::NewOnly : QIODevice::Truncate;
    if (!m_file.open(mode))
        throw norva::Error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(path, m_file.errorString()));
}

AnsiFileWriter::~AnsiFileWriter()
{
    if (m_file.isOpen())
        m_file.close();
}

void AnsiFileWriter::write(const QString& text)
{
    if (!m_file.isOpen())
        fail(QStringLiteral("o arquivo já foi fechado"));
    const QByteArray bytes = toWindows1252(text);
    if (m_file.write(bytes) != bytes.size())
        fail(m_file.errorString());
    if (m_flush == Flush::EveryWrite && !m_file.flush())
        fail(m_file.errorString());
}

void AnsiFileWriter::close()
{
    if (!m_file.isOpen())
        return;
    const bool flushed = m_file.flush();
    const QString reason = m_file.errorString();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        fail(flushed ? m_file.errorString() : reason);
}

void AnsiFileWriter::fail(const QString& reason)
{
    throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(m_file.fileName(), reason));
}

} // namespace platform
