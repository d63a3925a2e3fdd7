// The installed applications: which desktop entry wins for an identifier, which are shown,
// and real entries of the programs this machine has installed.
#include "host/installed_programs.h"
#include "tests/dll/child_process.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

void put(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string entry(const std::string& name, const std::string& more = "Exec=sh\n")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + more;
}

const platform::InstalledProgram* find(const std::vector<platform::InstalledProgram>& programs, const std::string& id)
{
    const auto it = std::find_if(programs.begin(), programs.end(), [&](const auto& p) { return p.id == id; });
    return it == programs.end() ? nullptr : &*it;
}

std::vector<std::string> ids(const std::vector<platform::InstalledProgram>& programs)
{
    std::vector<std::string> out;
    for (const auto& p : programs) out.push_back(p.id);
    return out;
}

class InstalledPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path user = home(), first = m_dir.path() + "/first/applications",
                       second = m_dir.path() + "/second/applications";
        // The user's entries win for their identifiers, also a hidden one and one in a subdirectory.
        put(user / "dup.desktop", entry("User's"));
        put(user / "masked.desktop", entry("Masked", "Exec=sh\nHidden=true\n"));
        put(user / "sub" / "nested.desktop", entry("Nested (user's)"));
        put(first / "dup.desktop", entry("System's"));
        put(first / "masked.desktop", entry("Masked (system's)"));
        put(first / "sub-nested.desktop", entry("Nested (system's)"));
        put(second / "dup.desktop", entry("Second's"));
        put(second / "second-only.desktop", entry("Second only", "Exec=sh -c \"echo 1\" %U\nTerminal=true\n"));
        // What a menu does not show.
        put(first / "nodisplay.desktop", entry("No display", "Exec=sh\nNoDisplay=true\n"));
        put(first / "only-xfce.desktop", entry("Only XFCE", "Exec=sh\nOnlyShowIn=XFCE;\n"));
        put(first / "not-xfce.desktop", entry("Not XFCE", "Exec=sh\nNotShowIn=XFCE;GNOME;\n"));
        put(first / "try-missing.desktop", entry("Try missing", "Exec=sh\nTryExec=no-such-program-here\n"));
        put(first / "try-present.desktop", entry("Try present", "Exec=sh\nTryExec=sh\n"));
        put(first / "try-absolute.desktop", entry("Try absolute", "Exec=sh\nTryExec=" + m_dir.path() + "/none\n"));
        put(first / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org/\n");
        put(first / "bad-quoting.desktop", entry("Bad quoting", "Exec=sh -c 'x'\n"));
        put(first / "no-exec.desktop", entry("No exec", "DBusActivatable=true\n"));
        put(first / "no-name.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n");
        put(first / "newlark.desktop", entry("Baylark", "Exec=newlark %f\n"));
        put(first / "notes.txt", entry("Not an entry"));
        fs::create_directories(first / "dir.desktop");
        fs::create_directory_symlink(first, first / "loop");
    }

    fs::path home() const { return m_dir.path() + "/home/applications"; }

    host::ApplicationPlaces places(Args desktops) const
    {
        return {{home().string(), m_dir.path() + "/first/applications", m_dir.path() + "/second/applications"},
                std::move(desktops),
                {"/usr/bin", "/bin"},
                {}};
    }

    testing_support::TempDir m_dir;
};

TEST_F(InstalledPrograms, TheFirstDirectoryDecidesAnIdentifier)
{
    const auto programs = host::read_installed_programs(places({}));
    ASSERT_TRUE(find(programs, "dup.desktop"));
    EXPECT_EQ(find(programs, "dup.desktop")->name, "User's");
    EXPECT_FALSE(find(programs, "masked.desktop")) << "a hidden entry of the user's masks the system's";
    ASSERT_TRUE(find(programs, "sub-nested.desktop"));
    EXPECT_EQ(find(programs, "sub-nested.desktop")->name, "Nested (user's)");
    const platform::InstalledProgram* second = find(programs, "second-only.desktop");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->command, (Args{"sh", "-c", "echo 1"}));
    EXPECT_TRUE(second->terminal);
}

TEST_F(InstalledPrograms, OnlyWhatAMenuShowsIsListed)
{
    EXPECT_EQ(ids(host::read_installed_programs(places({}))),
              (Args{"dup.desktop", "not-xfce.desktop", "second-only.desktop", "sub-nested.desktop", "try-present.desktop"}));
    // On a desktop that is XFCE among others.
    EXPECT_EQ(ids(host::read_installed_programs(places({"Openbox", "XFCE"}))),
              (Args{"dup.desktop", "only-xfce.desktop", "second-only.desktop", "sub-nested.desktop", "try-present.desktop"}));
}

TEST_F(InstalledPrograms, ExecutablesAreFoundOnThePathOrByAnAbsoluteName)
{
    EXPECT_EQ(host::find_executable("sh", {"relative", "/usr/bin", "/bin"}).empty(), false);
    EXPECT_EQ(host::find_executable("/bin/sh", {}), "/bin/sh");
    EXPECT_EQ(host::find_executable("bin/sh", {"/"}), "") << "a relative name with a directory";
    EXPECT_EQ(host::find_executable("sh", {}), "");
    put(m_dir.path() + "/plain", "#!/bin/sh\n");
    EXPECT_EQ(host::find_executable("plain", {m_dir.path()}), "") << "not executable";
}

// The terminal and editor of the Baylark drop-down's "Edit this menu", from what the path holds.
TEST_F(InstalledPrograms, TheStarterToolsAreTheTerminalAndEditorThePathHolds)
{
    testing_support::ScopedEnvironment env;
    const std::string bin = m_dir.path() + "/bin";
    auto program = [&](const std::string& name) {
        put(bin + "/" + name, "#!/bin/sh\n");
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
    };
    env.unset("VISUAL");
    env.unset("EDITOR");
    platform::StarterTools tools = host::starter_tools("/m/BAYLARK.BLM", {bin});
    EXPECT_TRUE(tools.terminal.empty());
    EXPECT_TRUE(tools.editor.empty());
    EXPECT_EQ(tools.menu_path, "/m/BAYLARK.BLM");

    program("xterm");
    program("vi");
    tools = host::starter_tools("/m/BAYLARK.BLM", {bin});
    EXPECT_EQ(tools.terminal, (Args{"xterm", "-e"}));
    EXPECT_EQ(tools.editor, Args{"vi"});
    // The user's editor, its words split as the shell would; one that is not there is passed over.
    env.set("VISUAL", "nowhere --x");
    env.set("EDITOR", "myedit  --wait");
    program("myedit");
    EXPECT_EQ(host::starter_tools("", {bin}).editor, (Args{"myedit", "--wait"}));
    // Debian's own choices win: they follow $VISUAL and $EDITOR when the item runs.
    program("x-terminal-emulator");
    program("sensible-editor");
    tools = host::starter_tools("", {bin});
    EXPECT_EQ(tools.terminal, (Args{"x-terminal-emulator", "-e"}));
    EXPECT_EQ(tools.editor, Args{"sensible-editor"});
}

// Entries of packages the test machine has installed (xterm, openbox, imagemagick).
TEST(InstalledProgramsOnThisMachine, RealEntriesAsTheDesktopShowsThem)
{
    const std::string dir = "/usr/share/applications";
    if (!fs::exists(dir + "/debian-xterm.desktop") || !fs::exists(dir + "/openbox.desktop"))
        GTEST_SKIP() << "xterm's and openbox's desktop entries are not installed";
    const auto programs = host::read_installed_programs({{dir}, {}, {"/usr/bin", "/bin"}, {"de_DE", "de"}});
    const platform::InstalledProgram* xterm = find(programs, "debian-xterm.desktop");
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->name, "XTerm");
    EXPECT_EQ(xterm->command, Args{"xterm"});
    EXPECT_EQ(xterm->categories.front(), "System");
    EXPECT_FALSE(xterm->terminal);
    EXPECT_FALSE(find(programs, "openbox.desktop")) << "NoDisplay";
    if (const platform::InstalledProgram* display = find(programs, "display-im6.q16.desktop")) {
        EXPECT_EQ(display->command, (Args{"/usr/bin/display-im6.q16", "-nostdin"})) << "%F removed";
        EXPECT_EQ(display->categories, Args{"Graphics"});
    }
}

} // namespace
