#include "host/desktop_choice.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace host {
namespace {

struct Named {
    DesktopKind kind;
    std::string_view name;
};
constexpr std::array<Named, 5> Names{{
    {DesktopKind::None, "none"},
    {DesktopKind::X11, "x11"},
    {DesktopKind::Wlroots, "wlroots"},
    {DesktopKind::Kde, "kde"},
    {DesktopKind::Gnome, "gnome"},
}};

// A global interface that only one family of compositors offers, first match deciding. The
// window list of wlroots compositors is their own protocol; KWin and Mutter are known by
// interfaces of their own (KWin's blur and window management, Mutter's GTK shell).
struct ProtocolClue {
    std::string_view interface;
    DesktopKind kind;
};
constexpr std::array<ProtocolClue, 5> ProtocolClues{{
    {"zwlr_foreign_toplevel_manager_v1", DesktopKind::Wlroots},
    {"org_kde_plasma_window_management", DesktopKind::Kde},
    {"org_kde_kwin_blur_manager", DesktopKind::Kde},
    {"kde_output_device_v2", DesktopKind::Kde},
    {"gtk_shell1", DesktopKind::Gnome},
}};

// Entries of XDG_CURRENT_DESKTOP, compared ignoring letter case.
struct SessionClue {
    std::string_view desktop;
    DesktopKind kind;
};
constexpr std::array<SessionClue, 9> SessionClues{{
    {"KDE", DesktopKind::Kde},
    {"GNOME", DesktopKind::Gnome},
    {"sway", DesktopKind::Wlroots},
    {"Hyprland", DesktopKind::Wlroots},
    {"labwc", DesktopKind::Wlroots},
    {"river", DesktopKind::Wlroots},
    {"wayfire", DesktopKind::Wlroots},
    {"niri", DesktopKind::Wlroots},
    {"wlroots", DesktopKind::Wlroots},
}};

std::string env_text(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<DesktopKind> by_protocols(const std::vector<std::string>& globals)
{
    for (const ProtocolClue& clue : ProtocolClues)
        if (std::find(globals.begin(), globals.end(), clue.interface) != globals.end()) return clue.kind;
    return std::nullopt;
}

std::optional<DesktopKind> by_session(std::string_view current)
{
    while (!current.empty()) {
        const std::size_t colon = current.find(':');
        const std::string_view entry = current.substr(0, colon);
        for (const SessionClue& clue : SessionClues)
            if (platform::fold_text(entry) == platform::fold_text(clue.desktop)) return clue.kind;
        if (colon == std::string_view::npos) break;
        current.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

} // namespace

std::string_view desktop_name(DesktopKind kind)
{
    for (const Named& n : Names)
        if (n.kind == kind) return n.name;
    return "none";
}

std::optional<DesktopKind> desktop_named(std::string_view name)
{
    for (const Named& n : Names)
        if (n.name == name && n.kind != DesktopKind::None) return n.kind;
    return std::nullopt;
}

DesktopClues desktop_clues()
{
    DesktopClues c;
    c.forced = env_text("BAYLARK_DESKTOP");
    c.wayland = !env_text("WAYLAND_DISPLAY").empty();
    c.x11 = !env_text("DISPLAY").empty();
    c.current_desktop = env_text("XDG_CURRENT_DESKTOP");
    return c;
}

std::string forced_desktop_problem(const DesktopClues& clues)
{
    if (clues.forced.empty() || desktop_named(clues.forced)) return {};
    return "BAYLARK_DESKTOP=" + clues.forced + " names no desktop (x11, wlroots, kde or gnome); it is chosen as if unset";
}

DesktopKind choose_desktop(const DesktopClues& clues, const WaylandGlobals& globals)
{
    if (const auto forced = desktop_named(clues.forced)) return *forced;
    const DesktopKind without_wayland = clues.x11 ? DesktopKind::X11 : DesktopKind::None;
    if (!clues.wayland) return without_wayland;
    // A compositor that cannot be reached offers nothing: XWayland's windows, if any, remain.
    const std::vector<std::string> offered = globals ? globals() : std::vector<std::string>{};
    if (offered.empty()) return without_wayland;
    if (const auto kind = by_protocols(offered)) return *kind;
    if (const auto kind = by_session(clues.current_desktop)) return *kind;
    // A compositor of no known family (weston): the X clients through XWayland, as before.
    return without_wayland;
}

} // namespace host
