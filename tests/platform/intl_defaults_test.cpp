// The defaults of the profile section "intl" from a locale's date and time formats (the
// formats of glibc's locales as nl_langinfo gives them), the locale the environment names, and
// the profile's own keys before them.
#include "platform/intl_defaults.h"
#include "platform/memory_services.h"
#include "script/intl_settings.h"

#include <gtest/gtest.h>

namespace {

using platform::IntlDefaults;
using platform::LocaleFormats;

// One row of the table: the date format, the time format and the two half-day texts go in, and the
// other members are what must come out. As the rows show, date_order is 0 for month first, 1 for
// day first and 2 for year first; time_format is 0 for the 12-hour clock and 1 for the 24-hour
// one.
struct FormatCase {
    const char* locale;
    LocaleFormats formats;
    int date_order;
    const char* date_separator;
    int time_format;
    const char* time_separator;
    const char* am;
    const char* pm;
};

TEST(IntlDefaults, DerivedFromTheLocalesFormats)
{
    // Separators come out only where a plain mark stands between the fields. ja_JP has characters
    // there and ar_SA spaces, so both get "/", yet their order is still read: year first, and day
    // before month. In "%-d.%Om.%Ey" the flag and the modifiers are passed over, which leaves day,
    // month, year with "." between them.
    const FormatCase cases[] = {
        {"en_US", {"%m/%d/%Y", "%r", "AM", "PM"}, 0, "/", 0, ":", "AM", "PM"},
        {"de_DE", {"%d.%m.%Y", "%T", "", ""}, 1, ".", 1, ":", "AM", "PM"},
        {"en_GB", {"%d/%m/%y", "%T", "am", "pm"}, 1, "/", 1, ":", "am", "pm"},
        {"fi_FI", {"%d.%m.%Y", "%H.%M.%S", "", ""}, 1, ".", 1, ".", "AM", "PM"},
        {"sv_SE", {"%Y-%m-%d", "%H:%M:%S", "", ""}, 2, "-", 1, ":", "AM", "PM"},
        {"ja_JP", {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92",
                   "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C"},
         2, "/", 1, ":", "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C"},
        {"ar_SA", {"%A %e %B %Y", "%k:%M:%S", "", ""}, 1, "/", 1, ":", "AM", "PM"},
        {"compound %D and %R", {"%D", "%R", "", ""}, 0, "/", 1, ":", "AM", "PM"},
        {"compound %F and %l", {"%F", "%l:%M %p", "", ""}, 2, "-", 0, ":", "AM", "PM"},
        {"glibc flags and modifiers", {"%-d.%Om.%Ey", "%_I.%OM", "", ""}, 1, ".", 0, ".", "AM", "PM"},
        {"fields run together", {"%Y%m%d", "%H%M", "", ""}, 2, "/", 1, ":", "AM", "PM"},
        {"a format without a year keeps the order", {"%d.%m.", "%S", "", ""}, 0, "/", 0, ":", "AM", "PM"},
        {"empty formats", {"", "", "", ""}, 0, "/", 0, ":", "AM", "PM"},
    };
    for (const FormatCase& c : cases) {
        const IntlDefaults d = platform::intl_defaults_from(c.formats);
        EXPECT_EQ(d.date_order, c.date_order) << c.locale;
        EXPECT_EQ(d.date_separator, c.date_separator) << c.locale;
        EXPECT_EQ(d.time_format, c.time_format) << c.locale;
        EXPECT_EQ(d.time_separator, c.time_separator) << c.locale;
        EXPECT_EQ(d.am, c.am) << c.locale;
        EXPECT_EQ(d.pm, c.pm) << c.locale;
    }
}

TEST(IntlDefaults, TheLocaleOfDatesAndTimesByTheEnvironmentsPrecedence)
{
    // The arguments stand in order of precedence, and the first that is neither null nor empty
    // wins.
    EXPECT_EQ(platform::time_locale_name("de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8"), "de_DE.UTF-8");
    EXPECT_EQ(platform::time_locale_name("", "fr_FR.UTF-8", "en_GB.UTF-8"), "fr_FR.UTF-8");
    EXPECT_EQ(platform::time_locale_name(nullptr, "", "en_GB.UTF-8"), "en_GB.UTF-8");
    EXPECT_EQ(platform::time_locale_name(nullptr, nullptr, nullptr), "C");
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8"}) EXPECT_TRUE(platform::is_c_locale(name)) << name;
    // "Ca_ES" begins with the letter C, so a test of the first letter alone would fail here.
    for (const char* name : {"en_US.UTF-8", "Ca_ES", "de_DE"}) EXPECT_FALSE(platform::is_c_locale(name)) << name;
}

TEST(IntlDefaults, TheProfilesKeysComeFirstAndTheDefaultsFillTheRest)
{
    const IntlDefaults german = platform::intl_defaults_from({"%d.%m.%Y", "%T", "", ""});
    platform::MemoryProfile profile;
    // Nothing is written in the profile yet, so these values are all the locale's; "AM" stands in
    // for its empty half-day text.
    script::IntlSettings s = script::read_intl(profile, german);
    EXPECT_EQ(s.date_order, 1);
    EXPECT_EQ(s.time_format, 1);
    EXPECT_EQ(s.date_separator, '.');
    EXPECT_EQ(s.time_separator, ':');
    EXPECT_EQ(s.am, "AM");
    profile.write_string("intl", "iDate", "2");
    profile.write_string("intl", "sDate", "-");
    profile.write_string("intl", "iTime", "0");
    profile.write_string("intl", "sTime", "");
    // The settings hold what one call read, so the keys written since then need another reading.
    s = script::read_intl(profile, german);
    EXPECT_EQ(s.date_order, 2);
    EXPECT_EQ(s.date_separator, '-');
    EXPECT_EQ(s.time_format, 0);
    EXPECT_EQ(s.time_separator, '\0'); // written empty: the writers put their own
    // Without the locale's: the system's own defaults.
    platform::MemoryProfile empty;
    // This needs a profile of its own, as the first one now holds four keys that would hide the
    // defaults.
    s = script::read_intl(empty);
    EXPECT_EQ(s.date_order, 0);
    EXPECT_EQ(s.time_format, 0);
    EXPECT_EQ(s.date_separator, '/');
    EXPECT_EQ(s.time_separator, ':');
    EXPECT_EQ(s.pm, "PM");
}

TEST(IntlDefaults, HalfDayTextsKeepFourBytesWithoutCuttingACharacter)
{
    platform::MemoryProfile profile;
    // The profile is empty, so the limit is seen to hold for texts that come from the locale. Its
    // AM text has 3 + 3 = 6 bytes; a plain cut at 4 would leave one byte of the second character,
    // so 3 are kept. "p.m." has exactly 4 and stays whole.
    const script::IntlSettings s =
        script::read_intl(profile, platform::intl_defaults_from({"%Y-%m-%d", "%I:%M", "\xE5\x8D\x88\xE5\x89\x8D", "p.m."}));
    EXPECT_EQ(s.am, "\xE5\x8D\x88"); // the first of two three-byte characters
    EXPECT_EQ(s.pm, "p.m.");
}

} // namespace
