// Display columns of texts: wide East Asian characters, combining marks, ill-formed bytes; the
// table against glibc's wcwidth in a UTF-8 locale; finding, cutting and padding by columns.
#include "platform/text_columns.h"
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

namespace {

using platform::text_columns;

TEST(TextColumns, CountsWhatAFixedPitchFontShows)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t columns;
    } cases[] = {
        {"ascii", "README.TXT", 10},
        {"NFC accents", "Caf\xC3\xA9", 4},
        {"NFD accents", "Cafe\xCC\x81", 4},
        {"CJK", "\xE4\xB8\xAD\xE6\x96\x87.txt", 8},
        {"an emoji", "\xF0\x9F\x98\x80!", 3},
        {"an emoji with its presentation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", 1},
        {"a lone Latin-1 byte", "M\xFCll", 4},
        {"a cut CJK sequence", "\xE4\xB8", 2},
        {"a control character", "a\tb", 3},
        {"fullwidth forms", "\xEF\xBC\xA1", 2},
        {"a zero width space", "a\xE2\x80\x8B" "b", 2},
        {"eight ASCII bytes", "abcdefgh", 8},
        {"long ASCII, then CJK", "abcdefghijk\xE4\xB8\xAD", 13},
        {"CJK among the first eight bytes", "ab\xE4\xB8\xAD" "cdefghijkl", 14},
        {"a mark after sixteen ASCII bytes", "abcdefghijklmnope\xCC\x81", 17},
    };
    for (const Case& c : cases) EXPECT_EQ(text_columns(c.text), c.columns) << c.name;
}

// The table is generated from glibc's character map: every character glibc counts as
// printable takes the columns glibc's wcwidth gives in a UTF-8 locale. A failure here means
// the C library moved to a newer Unicode version: run scripts/gen-char-widths.
TEST(TextColumns, TableAgreesWithWcwidthOfAUtf8Locale)
{
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    int differences = 0;
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const int expected = ::wcwidth(static_cast<wchar_t>(c));
        if (expected < 0) continue; // not printable: drawn as one column
        if (platform::char_columns(c) != expected && ++differences <= 10)
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": " << platform::char_columns(c)
                          << " columns, wcwidth " << expected;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(differences, 0);
}

TEST(TextColumns, FindsCutsAndPadsByColumns)
{
    const std::string_view cjk = "a\xE4\xB8\xAD" "b"; // a, a wide character on columns 1-2, b on 3
    struct Case {
        std::size_t column;
        std::size_t byte;
    } at[] = {{0, 0}, {1, 1}, {2, 1}, {3, 4}, {4, 5}, {9, 5}};
    for (const Case& c : at) EXPECT_EQ(platform::byte_at_column(cjk, c.column), c.byte) << "column " << c.column;
    // A mark of no width belongs to the character before it.
    EXPECT_EQ(platform::byte_at_column("e\xCC\x81x", 1), 3u);

    EXPECT_EQ(platform::text_in_columns(cjk, 1, 2), "\xE4\xB8\xAD");
    EXPECT_EQ(platform::text_in_columns(cjk, 2, 3), "b") << "a wide character belongs to its first column";
    EXPECT_EQ(platform::text_in_columns("Cafe\xCC\x81 x", 3, 3), "e\xCC\x81") << "the mark goes with its letter";
    EXPECT_EQ(platform::text_in_columns("abc", 5, 7), "");

    EXPECT_EQ(platform::cut_at_columns(cjk, 2), "a");
    EXPECT_EQ(platform::cut_at_columns(cjk, 3), "a\xE4\xB8\xAD");
    EXPECT_EQ(platform::cut_at_columns("\xE5\x8D\x88\xE5\x89\x8D", 2), "\xE5\x8D\x88");

    std::string padded = "\xE4\xB8\xAD";
    platform::pad_to_columns(padded, 5);
    EXPECT_EQ(padded, "\xE4\xB8\xAD   ");
    platform::pad_to_columns(padded, 3);
    EXPECT_EQ(padded, "\xE4\xB8\xAD   ");
}

} // namespace
