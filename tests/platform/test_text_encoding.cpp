/*
 * Checks conversion between Unicode text and Windows-1252 in both directions. A table covers
 * chosen strings, then a sweep compares each non-surrogate 16-bit character with Qt's own encoder,
 * and a last test sends the defined bytes through decoding and back. The rule throughout is one
 * byte per character, with '?' for a character the code page lacks.
 */
#include "core/Error.h"
#include "formats/TextEncoding.h"
#include "support/FolderFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

struct EncodingCase {
    const char* name;
    QString text;
    QByteArray expected;
};

// A surrogate pair is two UTF-16 units but one character, so an emoji must give a single '?'. A
// lone surrogate also gives one '?' and must not swallow the character after it.
class EncodingTable : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTable, EncodesOneBytePerCharacter)
{
    const EncodingCase& row = GetParam();
    EXPECT_EQ(platform::toWindows1252(row.text), row.expected) << row.name;
}

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, EncodingTable,
    ::testing::Values(
        EncodingCase{"empty", QString(), QByteArray()},
        EncodingCase{"ascii", fromUtf8("REMESSA_PEDIDO 123;abc-./"), QByteArray("REMESSA_PEDIDO 123;abc-./")},
        EncodingCase{"line_end", fromUtf8("a\r\nb"), QByteArray("a\r\nb")},
        EncodingCase{"portuguese", fromUtf8("áçãõéêÇÃ"), QByteArray("\xE1\xE7\xE3\xF5\xE9\xEA\xC7\xC3")},
        EncodingCase{"euro_and_dash", fromUtf8("€ – €"), QByteArray("\x80 \x96 \x80")},
        EncodingCase{"outside_code_page", fromUtf8("ł→x"), QByteArray("??x")},
        EncodingCase{"emoji_is_one_character", fromUtf8("a\xF0\x9F\x98\x80" "b"), QByteArray("a?b")},
        EncodingCase{"two_emoji", fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x9A\x9A"), QByteArray("??")},
        EncodingCase{"genuine_substitute_kept", QString(QChar(0x1A)) + fromUtf8("ł") + QChar(0x1A),
                     QByteArray("\x1A?\x1A")},
        EncodingCase{"lone_surrogate", QString(QChar(0xD83D)) + u'z', QByteArray("?z")},
        EncodingCase{"mixed", fromUtf8("Av. São João → nº 5 ✓"), QByteArray("Av. S\xE3o Jo\xE3o ? n\xBA 5 ?")}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// Every character outside the surrogates, alone and amid others, gives the byte the code page's own
// encoder gives it alone; '?' for what it cannot hold or skips.
TEST(TextEncoding, EveryCharacterIsEncodedAsTheEncoderEncodesIt)
{
    // Stateless keeps one call from influencing the next, which matters because the same encoder
    // handles every character of the loop.
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    ASSERT_TRUE(encoder.isValid());
    QString regular;
    QByteArray expected;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString alone{QChar(char16_t(c))};
        const QByteArray encoded = encoder.encode(alone);
        // The encoder marks a character it cannot hold with 0x1A, which is also the correct byte
        // for U+001A itself. Comparing with c tells the two apart; an empty result means the
        // character was skipped.
        const bool cannotHold = encoded.size() != 1 || (encoded.at(0) == 0x1A && c != 0x1A);
        const QByteArray byte = cannotHold ? QByteArray("?") : encoded;
        ASSERT_EQ(platform::toWindows1252(alone), byte) << unsigned(c);
        // Replaced characters join the long string too, with '?' as their expected byte. Only
        // those the encoder skips stay out.
        if (encoded.size() == 1) {
            regular += alone;
            expected += byte;
        }
    }
    EXPECT_EQ(platform::toWindows1252(regular), expected);
    // A skipped character amid others: the others keep their bytes.
    EXPECT_EQ(platform::toWindows1252(QString::fromUtf8("S\u00e3o\u034fJ\u00f5")), QByteArray("S\xe3o?J\xf5"));
}

TEST(TextEncoding, DecodesWindows1252)
{
    EXPECT_EQ(platform::fromWindows1252(QByteArray("S\xE3o Jo\xE3o \x80 \x96")), fromUtf8("São João € –"));
}

TEST(TextEncoding, EveryDefinedByteSurvivesARoundTrip)
{
    QByteArray bytes;
    for (int value = 0x01; value <= 0xFF; ++value) {
        // Windows-1252 assigns no character to these five values, so they have no defined round
        // trip.
        if (value != 0x81 && value != 0x8D && value != 0x8F && value != 0x90 && value != 0x9D)
            bytes.append(char(value));
    }
    EXPECT_EQ(platform::toWindows1252(platform::fromWindows1252(bytes)), bytes);
}

} // namespace
