// The profile text: reading a key, setting one in place, and what may be written at all.
#include "platform/ini_text.h"

#include <gtest/gtest.h>

namespace {

using platform::ini_entry_fits;
using platform::ini_get;
using platform::ini_set;

// The sample mixes what the reader must cope with: blanks around a value, a comment that contains
// "=", an empty line between sections, and CR LF line ends throughout.
const char* const text =
    "; Baylark profile\r\n"
    "[NewLark]\r\n"
    "Greeting = Hello there \r\n"
    "; a comment=not a key\r\n"
    "DspType=1\r\n"
    "\r\n"
    "[Extensions]\r\n"
    "txt=edit ^.txt\r\n";

TEST(IniText, GetIgnoresLetterCaseBlanksAndComments)
{
    struct Case {
        const char* section;
        const char* key;
        // The comment line must stay absent although it holds an "=", and "txt" must not be found
        // under NewLark because it belongs to the next section.
        const char* value; // nullptr: absent
    } cases[] = {
        {"NewLark", "Greeting", "Hello there"},
        {"newlark", "GREETING", "Hello there"},
        {"NEWLARK", "dsptype", "1"},
        {"NewLark", "; a comment", nullptr},
        {"NewLark", "txt", nullptr},
        {"extensions", "TXT", "edit ^.txt"},
        {"Missing", "txt", nullptr},
    };
    for (const Case& c : cases) {
        const auto v = ini_get(text, c.section, c.key);
        if (c.value) {
            EXPECT_EQ(v.value_or("<absent>"), c.value) << c.section << "/" << c.key;
        } else {
            EXPECT_FALSE(v) << c.section << "/" << c.key;
        }
    }
}

TEST(IniText, SetReplacesInPlaceAndKeepsEverythingElse)
{
    // The key is rewritten as the caller spells it, so "DspType=1" becomes "dsptype=2", while the
    // section header keeps its own spelling.
    EXPECT_EQ(ini_set(text, "newlark", "dsptype", "2"),
              "; Baylark profile\r\n[NewLark]\r\nGreeting = Hello there \r\n; a comment=not a key\r\ndsptype=2\r\n\r\n"
              "[Extensions]\r\ntxt=edit ^.txt\r\n");
}

TEST(IniText, SetAddsAtTheEndOfTheSectionOrANewSection)
{
    // The new line goes after the last entry and before the empty line, so the gap between the
    // sections survives.
    EXPECT_EQ(ini_set(text, "NEWLARK", "ClkPosx", "10"),
              "; Baylark profile\r\n[NewLark]\r\nGreeting = Hello there \r\n; a comment=not a key\r\nDspType=1\r\n"
              "ClkPosx=10\r\n\r\n[Extensions]\r\ntxt=edit ^.txt\r\n");
    // This text has no CR LF, so plain LF is used, and the unfinished last line is ended before
    // the new header. Adding to the last section instead leaves the text without a final line
    // break.
    EXPECT_EQ(ini_set("[a]\nx=1", "b", "y", "2"), "[a]\nx=1\n[b]\ny=2\n");
    EXPECT_EQ(ini_set("[a]\nx=1", "a", "y", "2"), "[a]\nx=1\ny=2");
    EXPECT_EQ(ini_set("", "a", "y", "2"), "[a]\ny=2\n");
}

TEST(IniText, EntriesThatWouldBreakIntoOtherLinesDoNotFit)
{
    // An "=", ";" or "[" inside a value does no harm, while at the start of a key, or an "="
    // within it, they would change how the line is read back.
    EXPECT_TRUE(ini_entry_fits("NewLark", "Greeting", "Hello = there; [x]"));
    EXPECT_FALSE(ini_entry_fits("NewLark", "Greeting", "a\r\n[Extensions]\r\ntxt=evil"));
    EXPECT_FALSE(ini_entry_fits("NewLark", "Greeting", "a\nb"));
    EXPECT_FALSE(ini_entry_fits("New]Lark", "k", "v"));
    EXPECT_FALSE(ini_entry_fits("NewLark", "a=b", "v"));
    EXPECT_FALSE(ini_entry_fits("NewLark", ";k", "v"));
    EXPECT_FALSE(ini_entry_fits("NewLark", "[k", "v"));
    EXPECT_FALSE(ini_entry_fits("NewLark", "  ", "v"));
    // The length is given because a plain literal would end at the NUL and test just "a".
    EXPECT_FALSE(ini_entry_fits("NewLark", "k", std::string_view("a\0b", 3)));
}

} // namespace
