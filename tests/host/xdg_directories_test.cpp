// The user's base directories from the XDG variables: a relative value is ignored, as if the
// variable were not set, wherever the programs read one.
#include "host/profile_file.h"
#include "host/xdg_directories.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using testing_support::ScopedEnvironment;

TEST(XdgDirectories, AbsoluteValuesAreTakenAndRelativeOnesIgnored)
{
    ScopedEnvironment env;
    env.set("HOME", "/home/u");
    struct Case {
        const char* value; // nullptr: unset
        const char* config;
        const char* data;
    } cases[] = {
        {nullptr, "/home/u/.config", "/home/u/.local/share"},
        {"", "/home/u/.config", "/home/u/.local/share"},
        {"/srv/x", "/srv/x", "/srv/x"},
        {"relative/dir", "/home/u/.config", "/home/u/.local/share"},
        {".", "/home/u/.config", "/home/u/.local/share"},
        {"~/conf", "/home/u/.config", "/home/u/.local/share"},
    };
    for (const Case& c : cases) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            if (c.value) env.set(name, c.value);
            else env.unset(name);
        }
        const char* shown = c.value ? c.value : "<unset>";
        EXPECT_EQ(host::config_home(), c.config) << shown;
        EXPECT_EQ(host::data_home(), c.data) << shown;
    }
}

TEST(XdgDirectories, DataDirsKeepTheirAbsoluteEntriesInOrder)
{
    ScopedEnvironment env;
    struct Case {
        const char* value;
        std::vector<std::string> dirs;
    } cases[] = {
        {"/opt/share:/usr/share", {"/opt/share", "/usr/share"}},
        {"share:/usr/share::.", {"/usr/share"}},
        // Nothing usable: as if unset.
        {"", {"/usr/local/share", "/usr/share"}},
        {"share:./x", {"/usr/local/share", "/usr/share"}},
    };
    for (const Case& c : cases) {
        env.set("XDG_DATA_DIRS", c.value);
        EXPECT_EQ(host::data_dirs(), c.dirs) << c.value;
    }
}

// The profile file follows the configuration directory: a relative $XDG_CONFIG_HOME would put
// it below whatever directory a program was started in.
TEST(XdgDirectories, TheProfileIgnoresARelativeConfigHome)
{
    ScopedEnvironment env;
    env.unset("BAYLARK_WININI");
    env.set("HOME", "/home/u");
    env.set("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(host::default_profile_path(), "/home/u/.config/baylark/win.ini");
    env.set("XDG_CONFIG_HOME", "/etc/u");
    EXPECT_EQ(host::default_profile_path(), "/etc/u/baylark/win.ini");
}

TEST(XdgDirectories, ARelativeHomeFallsBackToThePasswordDatabase)
{
    ScopedEnvironment env;
    env.set("HOME", "relative");
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(host::home_directory(), pw->pw_dir);
    env.set("XDG_CONFIG_HOME", "relative/.config");
    EXPECT_EQ(host::config_home(), std::string(pw->pw_dir) + "/.config");
}

} // namespace
