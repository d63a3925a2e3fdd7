// Window titles as X clients store them in WM_NAME, turned into UTF-8: COMPOUND_TEXT as Xlib
// writes it for a title of any language (ISO 2022 designations of ASCII, the ISO 8859 right
// halves, JIS X 0201/0208, GB 2312, KS C 5601 and UTF-8 segments), STRING as Latin-1.
#include "host/x11/x11_text.h"

#include <gtest/gtest.h>

namespace {

struct CompoundCase {
    const char* id;
    const char* bytes;
    const char* utf8;
};

class CompoundText : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(CompoundText, ReadsAsUtf8)
{
    EXPECT_EQ(host::x11::utf8_from_compound_text(GetParam().bytes), GetParam().utf8) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(
    Titles, CompoundText,
    ::testing::Values(
        CompoundCase{"ascii", "plain title", "plain title"},
        CompoundCase{"latin1_right_half", "Caf\xE9 \xFC", "Caf\xC3\xA9 \xC3\xBC"},
        // As xmessage -title stores "日本 x": JIS X 0208 into the left half, then ASCII again.
        CompoundCase{"jis_x0208_left", "\x1B$(BF|K\\\x1B(B x", "\xE6\x97\xA5\xE6\x9C\xAC x"},
        CompoundCase{"jis_x0208_short_form", "\x1B$BF|\x1B(B", "\xE6\x97\xA5"},
        CompoundCase{"jis_x0208_right", "\x1B$)B\xC6\xFC", "\xE6\x97\xA5"},
        CompoundCase{"gb2312", "\x1B$(AVP\x1B(B", "\xE4\xB8\xAD"},
        CompoundCase{"ks_c_5601", "\x1B$(CGQ\x1B(B", "\xED\x95\x9C"},
        CompoundCase{"katakana_right", "\x1B)I\xB1", "\xEF\xBD\xB1"},
        CompoundCase{"cyrillic_right", "\x1B-L\xBC\xD8\xE0", "\xD0\x9C\xD0\xB8\xD1\x80"},
        CompoundCase{"greek_right", "\x1B-F\xE1", "\xCE\xB1"},
        CompoundCase{"latin2_right", "\x1B-B\xB9", "\xC5\xA1"},
        CompoundCase{"utf8_segment", "a\x1B%G\xE2\x82\xAC\x1B%@b", "a\xE2\x82\xAC" "b"},
        CompoundCase{"unknown_set", "\x1B$(Z!!\x1B(B.", "\xEF\xBF\xBD."},
        CompoundCase{"a_character_cut_short", "\x1B$(BF", "\xEF\xBF\xBD"},
        CompoundCase{"a_code_the_set_lacks", "\x1B$(B\x7E\x7E\x1B(B", "\xEF\xBF\xBD"},
        CompoundCase{"blanks_and_tabs_between", "\x1B$(BF| K\\\x1B(B\tx", "\xE6\x97\xA5 \xE6\x9C\xAC\tx"}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(StringTitles, AreLatin1)
{
    EXPECT_EQ(host::x11::utf8_from_latin1("Stra\xDF" "e"), "Stra\xC3\x9F" "e");
}

} // namespace
