/*
 * Evaluates the script language's string built-ins through the interpreter and compares their
 * results in text form. Most tests hand check_all a table of expressions, which share one fixture.
 * The parsedata test runs whole statements instead, because its words land in variables that
 * outlast the statement, so its steps build on each other. split_words and format_datetime are
 * also called directly, for inputs and settings that are awkward to reach from a script.
 */
#include "support/interpreter_fixture.h"

#include "script/string_functions.h"

using namespace script;

namespace {

struct Case {
    const char* expr;
    const char* text;    // the result as %x% would show it
    err::Code code = err::None;
};

// The error code is compared first, and a case that expects an error stops there, since it has no
// result to look at. Otherwise to_string turns integer results into decimal text, so strlen('')
// compares as "0". A failed ASSERT_TRUE leaves this helper, not the test that called it: the rest
// of the table is skipped and the caller goes on.
void check_all(testing_support::InterpreterFixture& f, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        Value v;
        EXPECT_EQ(f.eval(c.expr, v), c.code) << c.expr;
        if (c.code != err::None) continue;
        ASSERT_TRUE(to_string(v)) << c.expr;
        EXPECT_EQ(v.text, c.text) << c.expr;
    }
}

} // namespace

TEST(StringFunctions, SubstringsComparisonAndCase)
{
    testing_support::InterpreterFixture f;
    // Positions count from 1, and the start must lie inside the string even for length 0: start 3
    // of 'abc' is accepted, start 4 is an error. Start 65537 wraps at 65536 to 1, which gives "a".
    // stricmp puts '[' (0x5B) below 'a' (0x61), so it folds to lower case; folded to upper case,
    // 'A' (0x41) would sort below '['. Bytes compare unsigned, as '\xc8' sorts after 'z', and
    // strlower leaves '\xc4' as it is.
    check_all(f, {
        {"strsub('abcdef', 2, 3)", "bcd"},
        {"strsub('abc', 4, 0)", "", err::StrsubBounds},
        {"strsub('abc', 1, 4)", "", err::StrsubBounds},
        {"strsub('abc', 3, 0)", ""},
        {"strsub('', 1, 0)", "", err::StrsubBounds},
        {"strsub('abc', 65537, 1)", "a"},
        {"strcmp('abc', 'abd')", "-1"},
        {"strcmp('b', 'abc')", "1"},
        {"strcmp('ab', 'ab')", "0"},
        {"strcmp('ab', 'abc')", "-1"},
        {"stricmp('ABC', 'abc')", "0"},
        {"stricmp('[', 'a')", "-1"},
        {"strcmp('\xc8', 'z')", "1"},
        {"strlower('AbC\xc4')", "abc\xc4"},
        {"strupper('aBc1')", "ABC1"},
        {"strlen('')", "0"},
    });
}

TEST(StringFunctions, TrimAndNumbers)
{
    testing_support::InterpreterFixture f;
    // strtrim takes off blanks but not tabs, and returns a string of nothing but blanks unchanged.
    // isnumber accepts the integer -5 but not the text '-5', where the sign is no digit. char2num
    // reads a signed byte, so '\xff' is -1. num2char keeps the low byte: 321 - 256 = 65 is 'A',
    // while 256 leaves 0 and gives an empty string.
    check_all(f, {
        {"strtrim('   ')", "   "},
        {"strtrim('\tx ')", "\tx"},
        {"strtrim('  a b  ')", "a b"},
        {"strtrim('')", ""},
        {"isnumber(-5)", "1"},
        {"isnumber('-5')", "0"},
        {"isnumber('')", "1"},
        {"isnumber('1 2')", "0"},
        {"isnumber('007')", "1"},
        {"char2num('A')", "65"},
        {"char2num('')", "0"},
        {"char2num('\xff')", "-1"},
        {"num2char(321)", "A"},
        {"num2char(256)", ""},
        {"num2char(-1)", "\xff"},
    });
}

TEST(StringFunctions, IndexAndScan)
{
    testing_support::InterpreterFixture f;
    // Results count from 1 and 0 means not found. A start of 0 means the first character for
    // @fwdscan and the last for @backscan. A backward strscan leaves out the start position
    // itself: from 4 in 'a,b,c' it passes over the comma there and finds 2, and 'ab ' from its end
    // gives 0 despite the trailing blank. strscan looks for any one character of the set, so 'xc'
    // finds the c at 5. An empty search text returns the start.
    check_all(f, {
        {"strindex('banana', 'an', 0, @fwdscan)", "2"},
        {"strindex('banana', 'an', 0, @backscan)", "4"},
        {"strindex('banana', 'an', 5, @fwdscan)", "0"},
        {"strindex('banana', 'an', 3, @fwdscan)", "4"},
        {"strindex('banana', 'an', 3, @backscan)", "2"},
        {"strindex('banana', '', 3, 0)", "3"},
        {"strindex('', 'a', 0, 0)", "", err::StrIndexBounds},
        {"strindex('ab', 'abc', 0, @backscan)", "0"},
        {"strindex('abc', 'a', 4, 0)", "", err::StrIndexBounds},
        {"strindex('abc', 'c', 0, 7)", "3"},
        {"strscan('a b', ' ', 0, @backscan)", "2"},
        {"strscan('ab ', ' ', 0, @backscan)", "0"},
        {"strscan('a,b', ',', 1, @backscan)", "0"},
        {"strscan('a,b,c', ',', 1, @fwdscan)", "2"},
        {"strscan('a,b,c', ',', 0, @backscan)", "4"},
        {"strscan('a,b,c', ',', 4, @backscan)", "2"},
        {"strscan('a,b,c', 'xc', 1, 0)", "5"},
        {"strscan('abc', '', 2, 0)", "2"},
    });
}

TEST(StringFunctions, FillAndFix)
{
    testing_support::InterpreterFixture f;
    // Both functions repeat the pattern and cut it at the length, with blanks standing in for an
    // empty pattern. A length of 65538 wraps to 2, and a negative one gives an empty string.
    // strfix also shortens a text that is too long.
    check_all(f, {
        {"strfill('ab', 5)", "ababa"},
        {"strfill('', 3)", "   "},
        {"strfill('x', 0)", ""},
        {"strfill('x', -3)", ""},
        {"strfill('x', 65538)", "xx"},
        {"strfix('abc', '.', 6)", "abc..."},
        {"strfix('abcdef', '.', 3)", "abc"},
        {"strfix('abc', '', 5)", "abc  "},
        {"strfix('abc', 'xy', 6)", "abcxyx"},
        {"strfix('abc', '.', 0)", ""},
    });
}

TEST(StringFunctions, ParsedataSplitsIntoParamVariables)
{
    testing_support::InterpreterFixture f;
    EXPECT_TRUE(f.run("n = parsedata('one \"two three\" four')"));
    EXPECT_EQ(f.var("n"), "3");
    EXPECT_EQ(f.var("param0"), "3");
    EXPECT_EQ(f.var("param1"), "one");
    EXPECT_EQ(f.var("param2"), "two three");
    EXPECT_EQ(f.var("param3"), "four");

    EXPECT_TRUE(f.run("n = parsedata('   ')"));
    EXPECT_EQ(f.var("n"), "0");
    EXPECT_EQ(f.var("param0"), "3") << "blanks only leave param0 alone";

    EXPECT_TRUE(f.run("n = parsedata('x')"));
    EXPECT_EQ(f.var("param1"), "x");
    EXPECT_EQ(f.var("param2"), "two three") << "words above the new count keep their values";

    // A quote may open in the middle of a word and joins what it holds to that word, a doubled
    // quote inside stands for one, and an unclosed quote runs to the end of the text.
    EXPECT_EQ(split_words("a'b c'd `it``s` \"open"), (std::vector<std::string>{"ab cd", "it`s", "open"}));
    // split_words sets no limit of ten. The name param: comes from the single character '0' + 10,
    // which is ':' in ASCII.
    auto many = split_words("1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_EQ(many.size(), 11u);
    EXPECT_TRUE(f.run("n = parsedata('1 2 3 4 5 6 7 8 9 10 11')"));
    EXPECT_EQ(f.var("param:"), "10") << "the tenth word goes to param followed by ':'";
    EXPECT_EQ(split_words(std::string(300, 'w'))[0].size(), 256u);
}

TEST(StringFunctions, EnvironAndVersion)
{
    testing_support::InterpreterFixture f;
    // Both spellings give the value stored under PATH, so the lower-case entry is a decoy that
    // must not be found. An unset name gives an empty string without an error.
    f.mem.environment.set("PATH", "/bin:/usr/bin");
    f.mem.environment.set("path", "lower");
    check_all(f, {
        {"environ('path')", "/bin:/usr/bin"},
        {"environ('PATH')", "/bin:/usr/bin"},
        {"environ('NOSUCH')", ""},
        {"version()", "6.8M"},
    });
}

TEST(StringFunctions, DatetimeFollowsTheIntlSettings)
{
    // The fourth field is the weekday counted from Sunday as 0, so 6 is Sat; hour, minute and
    // second follow. Hour 13 tests the PM side and hour 0 has to show as 12 AM.
    const platform::LocalTime sat{1991, 3, 9, 6, 13, 5, 9};
    const platform::LocalTime morning{2005, 11, 23, 3, 0, 7, 0};
    IntlSettings def;
    EXPECT_EQ(format_datetime(sat, def), "Sat  3/09/91  1:05:09 PM");
    EXPECT_EQ(format_datetime(morning, def), "Wed 11/23/05 12:07:00 AM");
    IntlSettings european;
    european.date_order = 1;
    european.time_format = 1;
    european.date_separator = '.';
    EXPECT_EQ(format_datetime(sat, european), "Sat  9.03.91 13:05:09   ");
    IntlSettings iso;
    iso.date_order = 2;
    iso.am = "vorm";
    iso.pm = "n";
    EXPECT_EQ(format_datetime(sat, iso), "Sat 91/03/09  1:05:09 n ");
    EXPECT_EQ(format_datetime(morning, iso), "Wed  5/11/23 12:07:00 vo");
    // Unlike the clock of BL-BLNK: any iTime but 0 is the 24-hour clock, and an empty sDate or
    // sTime writes the default separator.
    IntlSettings other;
    other.time_format = 2;
    other.date_separator = '\0';
    other.time_separator = '\0';
    EXPECT_EQ(format_datetime(sat, other), "Sat  3/09/91 13:05:09   ");
    // The width is fixed: 3 for the day, 8 for the date, 8 for the time, 2 for the AM/PM text and
    // 3 blanks between them make 24. To hold it, the first date number and the hour are padded
    // with a blank, "vorm" is cut to "vo", "n" gets a blank, and the 24-hour clock leaves two
    // blanks.
    for (const auto& s : {format_datetime(sat, def), format_datetime(sat, european), format_datetime(sat, iso)})
        EXPECT_EQ(s.size(), 24u);

    testing_support::InterpreterFixture f;
    f.mem.clock.set_time(sat);
    check_all(f, {{"datetime()", "Sat  3/09/91  1:05:09 PM"}});
}
