// Names matched ignoring letter case by Unicode's simple case folding: the generated table
// against ICU's own folding of every character, and names folded and compared as UTF-8.
#include "platform/case_folding.h"
#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

namespace {

TEST(CaseFolding, EveryCharacterFoldsAsIcuFoldsItSimply)
{
    // ICU's default simple folding is CaseFolding.txt's status C and S, the table's source; a
    // table made from another Unicode version than ICU's shows here.
    int differences = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const auto want = static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
        const char32_t got = platform::fold_char(static_cast<char32_t>(c));
        if (got != want && ++differences <= 10)
            ADD_FAILURE() << std::hex << "U+" << c << " folds to U+" << static_cast<unsigned>(got) << ", ICU "
                          << U_ICU_VERSION << ": U+" << static_cast<unsigned>(want);
    }
    EXPECT_EQ(differences, 0);
}

TEST(CaseFolding, NamesFoldCharacterByCharacterAndKeepBytesThatAreNoCharacter)
{
    struct Case {
        const char* what;
        std::string_view a;
        std::string_view b;
        bool same;
    } cases[] = {
        {"ASCII", "README.TXT", "readme.txt", true},
        {"an accented capital", "CAF\xC3\x89.TXT", "caf\xC3\xA9.txt", true},
        {"German capitals", "\xC3\x9C" "BERWEISUNG.PDF", "\xC3\xBC" "berweisung.pdf", true},
        {"Greek final sigma (status C)", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1", true},
        {"Cyrillic", "\xD0\x90\xD0\x91", "\xD0\xB0\xD0\xB1", true},
        {"capital sharp s (status S)", "\xE1\xBA\x9E", "\xC3\x9F", true},
        {"sharp s is not ss (status F left out)", "\xC3\x9F", "ss", false},
        {"dotted capital I is Turkish only (status T)", "\xC4\xB0", "i", false},
        {"KELVIN SIGN folds to k, fewer bytes", "\xE2\x84\xAA.txt", "k.TXT", true},
        {"NFC and NFD are two names", "Caf\xC3\xA9", "Cafe\xCC\x81", false},
        {"a Latin-1 byte is no letter", "M\xFCll", "M\xDCll", false},
        {"the same Latin-1 byte", "M\xFCLL", "m\xFCll", true},
        {"a cut sequence before a letter", "\xC3" "A", "\xC3" "a", true},
        {"a byte is never the character of that number", "\xFC", "\xC3\xBC", false},
        {"CJK has no case", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87", true},
        {"lengths differ", "a", "ab", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::same_name(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(platform::fold_name(c.a) == platform::fold_name(c.b), c.same) << c.what;
    }
    EXPECT_EQ(platform::fold_name("\xC3\x9C" "ber M\xFC" "ll"), "\xC3\xBC" "ber m\xFC" "ll");
}

TEST(CaseFolding, WildcardsTakeWholeCharactersAndIgnoreCaseAlike)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"CAF\xC3\x89.TXT", "caf\xC3\xA9.txt", true},
        {"CAF?.TXT", "caf\xC3\xA9.txt", true},            // ? is one two-byte character
        {"??.TXT", "\xE4\xB8\xAD\xE6\x96\x87.txt", true}, // two CJK characters
        {"?.TXT", "\xE4\xB8\xAD\xE6\x96\x87.txt", false},
        {"?.PNG", "\xF0\x9F\x98\x80.png", true},          // an emoji is one character
        {"CAFE?.TXT", "Cafe\xCC\x81.txt", true},          // a combining mark is a character of its own
        {"CAFE.TXT", "Cafe\xCC\x81.txt", false},
        {"M?LL.TXT", "M\xFCll.txt", true},                // one byte that is no character
        {"M??LL.TXT", "M\xFCll.txt", false},
        {"\xC3\x9C*", "\xC3\xBC" "berweisung.pdf", false}, // "*" without an extension part
        {"\xC3\x9C*.*", "\xC3\xBC" "berweisung.pdf", true},
        {"*.\xC3\x96L", "x.\xC3\xB6l", true},
        {"M\xC3\xBCLL.TXT", "M\xFCll.txt", false},        // UTF-8 u-umlaut is not the Latin-1 byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

} // namespace
