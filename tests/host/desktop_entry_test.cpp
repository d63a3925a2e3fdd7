// Desktop entries read by the format's rules: the entry's group, escapes and lists, names in
// the user's language, and the command line of Exec with its quoting and field codes.
#include "host/desktop_entry.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Covers three stages that feed each other: the environment gives a locale, the locale is expanded
// into variants, and the variants pick the localised value while an entry's text is parsed. The
// exec value of that entry is then split into arguments by a separate call. Parsing undoes the
// escapes of a value and splitting undoes the quoting, so a command line has to pass through them
// in that order. Tables of cases stream their input into the failure message, which tells which
// row failed.
TEST(DesktopEntry, LocaleVariantsMostSpecificFirstWithoutTheEncoding)
{
    struct Case {
        const char* locale;
        // The expected order counts: de_DE.UTF-8@euro loses .UTF-8 and then gives de_DE before
        // de@euro, so the country outranks the modifier. C, POSIX and the empty locale give an
        // empty list, which leaves the parser with the unlocalised keys.
        Args variants;
    } cases[] = {
        {"de_DE.UTF-8@euro", {"de_DE@euro", "de_DE", "de@euro", "de"}},
        {"de_DE.UTF-8", {"de_DE", "de"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"sr@latin", {"sr@latin", "sr"}},
        {"fr", {"fr"}},
        {"C", {}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::locale_variants(c.locale), c.variants) << c.locale;
}

TEST(DesktopEntry, TheMessageLocaleIsLcAllThenLcMessagesThenLang)
{
    testing_support::ScopedEnvironment env;
    env.set("LANG", "fr_FR.UTF-8");
    // Set but empty counts as not set, so LANG still decides here.
    env.set("LC_MESSAGES", "");
    env.unset("LC_ALL");
    EXPECT_EQ(host::message_locale(), "fr_FR.UTF-8");
    // The weaker variables keep their values from here on, so each result shows which one wins and
    // not merely which one is present.
    env.set("LC_MESSAGES", "de_AT");
    EXPECT_EQ(host::message_locale(), "de_AT");
    env.set("LC_ALL", "sv_SE");
    EXPECT_EQ(host::message_locale(), "sv_SE");
}

// Name[de] stands before Name[de_AT], and the plain Name before both, so a parser that went by the
// order in the file would fail.
constexpr const char* Localised = "[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Files\n"
                                  "Name[de]=Dateien\n"
                                  "Name[de_AT]=Dateien (AT)\n"
                                  "Name[sr@latin]=Datoteke\n"
                                  "Name[sr]=Датотеке\n"
                                  "Exec=files\n";

TEST(DesktopEntry, TheNameIsTheOneOfTheFirstLocaleTheFileHas)
{
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {
        {"de_AT.UTF-8", "Dateien (AT)"}, {"de_CH.UTF-8", "Dateien"}, {"de", "Dateien"},
        {"sr_RS@latin", "Datoteke"},     {"sr_RS", "Датотеке"},      {"fr_FR", "Files"},
        {"C", "Files"},
    };
    for (const Case& c : cases) {
        // The first variant with a key wins: sr_RS@latin tries sr_RS@latin, sr_RS and then
        // sr@latin, which gives Datoteke before sr is reached. For fr_FR no variant has a key, and
        // the plain Name remains.
        const auto e = host::parse_desktop_entry(Localised, host::locale_variants(c.locale));
        ASSERT_TRUE(e) << c.locale;
        EXPECT_EQ(e->name, c.name) << c.locale;
    }
}

TEST(DesktopEntry, OnlyTheFirstEntryGroupCountsWithEscapesListsAndBooleans)
{
    const auto e = host::parse_desktop_entry("# comment\r\n"
                                             "Name=Before any group\r\n"
                                             "[Desktop Entry]\r\n"
                                             "  Type = Application\r\n"
                                             "Name=A\\sB\\tC\\\\D\\;E\r\n"
                                             "Name=Second Name key\r\n"
                                             "Categories=Audio;AudioVideo;Semi\\;colon;;\r\n"
                                             "OnlyShowIn=XFCE;\r\n"
                                             "NotShowIn=KDE\r\n"
                                             "NoDisplay=true\r\n"
                                             "Hidden=false\r\n"
                                             "Terminal=true\r\n"
                                             "TryExec=/usr/bin/x\r\n"
                                             "Exec=x\r\n"
                                             "not a key line\r\n"
                                             "[Desktop Action New]\r\n"
                                             "Name=New window\r\n"
                                             "Exec=x --new\r\n"
                                             "[Desktop Entry]\r\n"
                                             "Exec=y\r\n",
                                             {});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, "Application");
    EXPECT_EQ(e->name, "A B\tC\\D\\;E");
    // In a list \; is a semicolon within an item, and the empty item between the last two
    // semicolons is dropped.
    EXPECT_EQ(e->categories, (Args{"Audio", "AudioVideo", "Semi;colon"}));
    EXPECT_EQ(e->only_show_in, Args{"XFCE"});
    EXPECT_EQ(e->not_show_in, Args{"KDE"});
    EXPECT_TRUE(e->no_display);
    EXPECT_FALSE(e->hidden);
    EXPECT_TRUE(e->terminal);
    EXPECT_EQ(e->try_exec, "/usr/bin/x");
    // Neither the action group's Exec nor the one in the repeated [Desktop Entry] group replaces
    // the first.
    EXPECT_EQ(e->exec, "x");

    // Without a [Desktop Entry] group there is no result at all, even when another group has a
    // Name.
    EXPECT_FALSE(host::parse_desktop_entry("[Desktop Action X]\nName=x\n", {}));
    EXPECT_FALSE(host::parse_desktop_entry("", {}));
}

TEST(DesktopEntry, ExecArgumentsUnquotedWithoutFieldCodes)
{
    struct Case {
        const char* exec;
        std::optional<Args> args; // nothing: the line breaks the format's rules
    } cases[] = {
        // plain words
        {"xterm", Args{"xterm"}},
        {"  xterm   -e\ttop ", Args{"xterm", "-e", "top"}},
        {"env LANG=C prog a;b|c&d>e(f)*?~#", Args{"env", "LANG=C", "prog", "a;b|c&d>e(f)*?~#"}},
        // field codes: removed, a code alone with its argument; %% is %
        {"vim %F", Args{"vim"}},
        {"app %U --new-window", Args{"app", "--new-window"}},
        {"app %f %u %d %D %n %N %i %c %k %v %m", Args{"app"}},
        {"app --file=%f", Args{"app", "--file="}},
        {"app 100%% %%u", Args{"app", "100%", "%u"}},
        {"app %x", std::nullopt},
        {"app 50%", std::nullopt},
        // double quotes, and the four characters escaped inside them
        {"\"/opt/My App/run\" --flag", Args{"/opt/My App/run", "--flag"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\`id\\` \\\\ \\n\"", Args{"sh", "-c", "echo \"hi\" $HOME `id` \\ \\n"}},
        {"app \"\" x\"y z\"w", Args{"app", "", "xy zw"}},
        {"app \"%f\"", Args{"app", ""}},
        {"app \"unclosed", std::nullopt},
        // quoting characters outside double quotes
        {"sh -c 'echo hi'", std::nullopt},
        {"app my\\ file", std::nullopt},
        {"app `id`", std::nullopt},
        // no program
        {"", std::nullopt},
        {"%U", std::nullopt},
        {"\"\" x", std::nullopt},
    };
    // The comparison is between optionals, so a rejected line differs from one with empty
    // arguments. A bare %f vanishes, while a quoted one leaves an empty argument.
    for (const Case& c : cases) EXPECT_EQ(host::exec_arguments(c.exec), c.args) << c.exec;
}

// A backslash goes through two layers: the value's escapes, then the quoting of the command
// line, so "\\\\" in the file is one backslash in a quoted argument and "\\$" a dollar sign.
TEST(DesktopEntry, ExecEscapesOfTheValueComeBeforeItsQuoting)
{
    const auto e = host::parse_desktop_entry("[Desktop Entry]\nExec=sh -c \"printf \\\\\\\\ \\\\$0\\s%%\"\n", {});
    ASSERT_TRUE(e);
    // After the first layer the file's four backslashes are two, \\$0 is \$0, and \s is a space;
    // %% is untouched.
    EXPECT_EQ(e->exec, "sh -c \"printf \\\\ \\$0 %%\"");
    // The second layer turns the two backslashes into one, \$ into a dollar sign and %% into a
    // percent sign.
    EXPECT_EQ(host::exec_arguments(e->exec), (Args{"sh", "-c", "printf \\ $0 %"}));
}

} // namespace
