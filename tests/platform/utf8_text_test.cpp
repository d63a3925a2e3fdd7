// Reading UTF-8 texts character by character as they are drawn, cutting them at a character,
// and the original platform's Windows-1252 texts in UTF-8.
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::char_at;

// The characters of a text as the drawing reads them.
std::vector<char32_t> chars_of(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size(); i += char_at(text, i).length) out.push_back(char_at(text, i).code);
    return out;
}

TEST(Utf8Text, WellFormedSequencesAreTheirCharactersEachBadByteItsLatin1Character)
{
    struct Case {
        const char* name;
        std::string_view bytes;
        std::vector<char32_t> chars;
        bool valid;
    } cases[] = {
        {"ascii", "a.TXT", {'a', '.', 'T', 'X', 'T'}, true},
        {"two bytes", "\xC3\x9C" "ber", {0xDC, 'b', 'e', 'r'}, true},
        {"three bytes", "\xE4\xB8\xAD", {0x4E2D}, true},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}, true},
        {"a lone Latin-1 byte", "M\xFCll", {'M', 0xFC, 'l', 'l'}, false},
        {"a cut sequence", "\xE4\xB8", {0xE4, 0xB8}, false},
        {"a cut sequence before ASCII", "\xE4\xB8x", {0xE4, 0xB8, 'x'}, false},
        {"a lone continuation byte", "\x9C", {0x9C}, false},
        {"an overlong slash", "\xC0\xAF", {0xC0, 0xAF}, false},
        {"an overlong three-byte form", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}, false},
        {"a surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}, false},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
        {"a double-encoded U-umlaut", "\xC3\x83\xC2\x9C", {0xC3, 0x9C}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chars_of(c.bytes), c.chars) << c.name;
        EXPECT_EQ(platform::is_utf8(c.bytes), c.valid) << c.name;
    }
}

TEST(Utf8Text, ACutNeverEndsInsideACharacter)
{
    struct Case {
        std::string_view text;
        std::size_t limit;
        std::string_view kept;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xE4\xB8\xAD", 3, "a"},          // the 3-byte character would end at byte 4
        {"a\xE4\xB8\xAD", 4, "a\xE4\xB8\xAD"},
        {"\xF0\x9F\x98\x80z", 3, ""},
        {"a\xFC\xFC", 2, "a\xFC"},           // bytes of an ill-formed sequence are characters of one byte
    };
    for (const Case& c : cases) EXPECT_EQ(platform::cut_at_char(c.text, c.limit), c.kept) << c.text << " / " << c.limit;
}

TEST(Utf8Text, Windows1252InUtf8)
{
    EXPECT_EQ(platform::utf8_from_windows_1252("Gr\xFC\xDF" "e \x80 \x93q\x94 \x9F"),
              "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8");
    // The bytes the code page leaves undefined keep their Latin-1 numbers.
    EXPECT_EQ(platform::utf8_from_windows_1252("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(platform::utf8_from_windows_1252("plain\r\n"), "plain\r\n");
}

} // namespace
