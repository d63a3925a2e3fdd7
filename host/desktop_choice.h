// Which desktop service a program uses: X11, or the Wayland desktop of the compositor that
// runs the session (wlroots compositors, KDE Plasma's KWin, GNOME's Mutter). BAYLARK_DESKTOP
// forces one; otherwise a Wayland session (WAYLAND_DISPLAY) is told apart by the protocols
// its compositor offers, then by XDG_CURRENT_DESKTOP, and anything else is X11 as before.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// None: neither a Wayland compositor nor an X server to talk to.
enum class DesktopKind { None, X11, Wlroots, Kde, Gnome };

// The name bl-run prints (DESKTOP <name>) and BAYLARK_DESKTOP takes: none, x11, wlroots, kde,
// gnome.
std::string_view desktop_name(DesktopKind kind);
// The kind a BAYLARK_DESKTOP value names (letter case counts); nothing for another text and
// for "none", which is never forced.
std::optional<DesktopKind> desktop_named(std::string_view name);

// What the choice looks at, read from the environment by desktop_clues().
struct DesktopClues {
    std::string forced;          // BAYLARK_DESKTOP, "" when unset
    bool wayland = false;        // WAYLAND_DISPLAY is set and not empty
    bool x11 = false;            // DISPLAY is set and not empty
    std::string current_desktop; // XDG_CURRENT_DESKTOP, a list separated by ":"
};
DesktopClues desktop_clues();

// The problem with a forced desktop ("" when BAYLARK_DESKTOP is unset or names a desktop):
// a program reports it and chooses as if nothing were forced.
std::string forced_desktop_problem(const DesktopClues& clues);

// The global interfaces the Wayland compositor offers; called at most once, and only when
// nothing decides before (so that a program connects to the compositor only when it must).
using WaylandGlobals = std::function<std::vector<std::string>()>;
DesktopKind choose_desktop(const DesktopClues& clues, const WaylandGlobals& globals);

} // namespace host
