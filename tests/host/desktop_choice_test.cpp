// The choice of the desktop service from the session's environment and the compositor's
// protocols.
#include "host/desktop_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using host::DesktopKind;

struct Case {
    const char* id;
    host::DesktopClues clues;
    std::vector<std::string> globals; // what the compositor offers; empty: unreachable
    DesktopKind expected;
    bool asks_compositor; // whether the compositor had to be asked
};

const std::vector<std::string> Sway{"wl_compositor", "wl_seat", "zwlr_layer_shell_v1", "org_kde_kwin_idle",
                                    "zwlr_foreign_toplevel_manager_v1"};
const std::vector<std::string> KWin{"wl_compositor", "wl_seat", "zwlr_layer_shell_v1", "org_kde_kwin_idle",
                                    "org_kde_kwin_blur_manager"};
const std::vector<std::string> Mutter{"wl_compositor", "wl_seat", "gtk_shell1"};
const std::vector<std::string> Weston{"wl_compositor", "wl_seat", "weston_desktop_shell"};

const Case Cases[] = {
    // 1: without Wayland
    {"1.1", {"", false, true, ""}, Sway, DesktopKind::X11, false},
    {"1.2", {"", false, false, ""}, Sway, DesktopKind::None, false},
    {"1.3", {"", false, true, "sway"}, {}, DesktopKind::X11, false},
    // 2: a Wayland session, told by the compositor's protocols before XDG_CURRENT_DESKTOP
    {"2.1", {"", true, true, ""}, Sway, DesktopKind::Wlroots, true},
    {"2.2", {"", true, true, "GNOME"}, Sway, DesktopKind::Wlroots, true},
    {"2.3", {"", true, false, ""}, KWin, DesktopKind::Kde, true},
    {"2.4", {"", true, true, ""}, Mutter, DesktopKind::Gnome, true},
    // 3: protocols that name no family: the session's desktop names, any letter case
    {"3.1", {"", true, true, "ubuntu:GNOME"}, Weston, DesktopKind::Gnome, true},
    {"3.2", {"", true, true, "KDE"}, Weston, DesktopKind::Kde, true},
    {"3.3", {"", true, true, "hyprland"}, Weston, DesktopKind::Wlroots, true},
    // 4: nothing known: XWayland's X clients, or nothing
    {"4.1", {"", true, true, "weston"}, Weston, DesktopKind::X11, true},
    {"4.2", {"", true, false, ""}, Weston, DesktopKind::None, true},
    {"4.3", {"", true, true, "sway"}, {}, DesktopKind::X11, true}, // unreachable compositor
    // 5: forced, without asking the compositor
    {"5.1", {"x11", true, true, ""}, Sway, DesktopKind::X11, false},
    {"5.2", {"wlroots", false, true, ""}, Sway, DesktopKind::Wlroots, false},
    {"5.3", {"kde", true, true, "sway"}, Sway, DesktopKind::Kde, false},
    {"5.4", {"gnome", true, false, ""}, Sway, DesktopKind::Gnome, false},
    // 6: a forced name that names nothing is passed over
    {"6.1", {"X11", false, true, ""}, Sway, DesktopKind::X11, false},
    {"6.2", {"none", true, true, ""}, Sway, DesktopKind::Wlroots, true},
    {"6.3", {"plasma", true, true, ""}, Sway, DesktopKind::Wlroots, true},
};

TEST(DesktopChoice, ChoosesFromEnvironmentAndProtocols)
{
    for (const Case& c : Cases) {
        int asked = 0;
        const DesktopKind kind = host::choose_desktop(c.clues, [&] {
            ++asked;
            return c.globals;
        });
        EXPECT_EQ(kind, c.expected) << c.id;
        EXPECT_EQ(asked, c.asks_compositor ? 1 : 0) << c.id;
    }
}

TEST(DesktopChoice, NamesRoundTripAndNoneIsNeverForced)
{
    for (DesktopKind kind : {DesktopKind::X11, DesktopKind::Wlroots, DesktopKind::Kde, DesktopKind::Gnome})
        EXPECT_EQ(host::desktop_named(host::desktop_name(kind)), kind);
    EXPECT_EQ(host::desktop_name(DesktopKind::None), "none");
    EXPECT_FALSE(host::desktop_named("none"));
    EXPECT_FALSE(host::desktop_named("Wlroots"));
}

TEST(DesktopChoice, ForcedNameThatNamesNothingIsReported)
{
    host::DesktopClues clues;
    EXPECT_EQ(host::forced_desktop_problem(clues), "");
    clues.forced = "wlroots";
    EXPECT_EQ(host::forced_desktop_problem(clues), "");
    clues.forced = "plasma";
    EXPECT_NE(host::forced_desktop_problem(clues).find("BAYLARK_DESKTOP=plasma"), std::string::npos);
}

TEST(DesktopChoice, CluesComeFromTheEnvironment)
{
    ::setenv("BAYLARK_DESKTOP", "kde", 1);
    ::setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    ::setenv("DISPLAY", "", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    const host::DesktopClues c = host::desktop_clues();
    EXPECT_EQ(c.forced, "kde");
    EXPECT_TRUE(c.wayland);
    EXPECT_FALSE(c.x11); // an empty DISPLAY names no server
    EXPECT_EQ(c.current_desktop, "sway");
    for (const char* name : {"BAYLARK_DESKTOP", "WAYLAND_DISPLAY", "DISPLAY", "XDG_CURRENT_DESKTOP"}) ::unsetenv(name);
    EXPECT_FALSE(host::desktop_clues().wayland);
}

} // namespace
