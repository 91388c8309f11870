#include "formats/TextNormalization.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct Replacement {
    char16_t from;
    char16_t to;
};

// In this order, as the planners' own list has it; letters not listed (ê, for one) stay.
constexpr Replacement kAccents[] = {
    {u'á', u'a'}, {u'à', u'a'}, {u'ã', u'a'}, {u'â', u'a'}, {u'ä', u'a'}, {u'Á', u'A'}, {u'À', u'A'},
    {u'Ã', u'A'}, {u'Â', u'A'}, {u'Ä', u'A'}, {u'é', u'e'}, {u'è', u'e'}, {u'É', u'E'}, {u'È', u'E'},
    {u'í', u'i'}, {u'ì', u'i'}, {u'Í', u'I'}, {u'Ì', u'I'}, {u'ó', u'o'}, {u'ò', u'o'}, {u'ö', u'o'},
    {u'õ', u'o'}, {u'ô', u'o'}, {u'Ó', u'O'}, {u'Ò', u'O'}, {u'Ö', u'O'}, {u'Õ', u'O'}, {u'Ô', u'O'},
    {u'ú', u'u'}, {u'ù', u'u'}, {u'ü', u'u'}, {u'Ú', u'U'}, {u'Ù', u'U'}, {u'Ü', u'U'}, {u'ç', u'c'},
    {u'Ç', u'C'}, {u'ñ', u'n'}, {u'Ñ', u'N'},
};

constexpr char16_t kRemoved[] = {
    0x003C, 0x003E, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x00A8, 0x0026, 0x002A, 0x0028, 0x0029,
    0x005F, 0x002B, 0x003D, 0x007B, 0x007D, 0x005B, 0x005D, 0x003F, 0x003B, 0x003A, 0x002C, 0x007C,
    0x0022, 0x007E, 0x005E, 0x00B4, 0x0060, 0x00E6, 0x00C6, 0x00F8, 0x00A3, 0x00D8, 0x0192, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00BD, 0x00BC, 0x00DF, 0x00B5, 0x00FE, 0x00FD, 0x00DD,
};
static_assert(std::size(kRemoved) == 46);
static_assert(std::count_if(std::begin(kRemoved), std::end(kRemoved), [](char16_t c) { return c >= 0x100; }) == 1);

// The two lists above as one lookup for the Latin-1 range, where every listed character but one lies:
// names and addresses of whole files go through them character by character.
struct Latin1Normalization {
    char16_t to[0x100];
    bool removed[0x100];
};

const Latin1Normalization& latin1Normalization()
{
    static const Latin1Normalization table = [] {
        Latin1Normalization built{};
        for (char16_t c = 0; c < 0x100; ++c)
            built.to[c] = c;
        // The first entry for a letter wins, as in the ordered replacement.
        for (auto it = std::rbegin(kAccents); it != std::rend(kAccents); ++it)
            built.to[it->from] = it->to;
        for (char16_t removed : kRemoved)
            if (removed < 0x100)
                built.removed[removed] = true;
        return built;
    }();
    return table;
}

constexpr char16_t kRemovedBeyondLatin1 = 0x0192;

} // namespace

QString normalizeText(const QString& text, bool removeSpecial)
{
    // Each replacement runs over the whole text in turn; a replaced letter is plain ASCII and never
    // removed, so replacing character by character through the ordered table gives the same text.
    const Latin1Normalization& table = latin1Normalization();
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x100) {
            const char16_t replaced = table.to[unit];
            if (!(removeSpecial && table.removed[replaced]))
                result.append(QChar(replaced));
        } else if (!(removeSpecial && unit == kRemovedBeyondLatin1)) {
            result.append(c);
        }
    }
    return result;
}

} // namespace platform
