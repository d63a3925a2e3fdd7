// The compositor's list of top-level windows through wlr-foreign-toplevel-management (version
// 3): each window's title, app id, states, parent and outputs as the compositor last told, its
// requests (close, minimize, maximize, activate), and the order of activation as it was seen,
// since the protocol has no stacking order.
#pragma once
#include "host/wayland/wayland_connection.h"
#include "platform/desktop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace host::wayland {

class ToplevelList;

struct Toplevel {
    ToplevelList* list = nullptr;   // the list it belongs to
    platform::DesktopWindow id = 0; // this program's number for it, never reused
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title;
    std::string app_id;
    bool maximized = false, minimized = false, activated = false, fullscreen = false;
    platform::DesktopWindow parent = 0;
    std::vector<wl_output*> outputs;
    std::int64_t age = 0;   // smaller: older
    bool complete = false;  // its first "done" arrived: everything about it is known
};

class ToplevelList {
public:
    // Binds the manager when the compositor offers it; the caller's next round trip brings
    // the windows there are.
    explicit ToplevelList(Connection& connection);
    ~ToplevelList();
    ToplevelList(const ToplevelList&) = delete;
    ToplevelList& operator=(const ToplevelList&) = delete;

    bool available() const { return m_manager != nullptr; }
    // The complete windows, topmost first: the active window, then the others in the order
    // they were last active as seen here, then those never seen active, newest first.
    std::vector<const Toplevel*> topmost_first() const;
    const Toplevel* find(platform::DesktopWindow id) const;
    platform::DesktopWindow active() const;
    // Counts every change seen (a window coming, going, retitled, changing state).
    std::uint64_t changes() const { return m_changes; }

    // Requests; false when the window is gone.
    bool close(platform::DesktopWindow id);
    bool set_minimized(platform::DesktopWindow id, bool on);
    bool set_maximized(platform::DesktopWindow id, bool on);
    bool activate(platform::DesktopWindow id);

    // After the first round trip: windows announced from now on are new ones.
    void first_announcements_done() { m_announcing = false; }
    // Told once for each window when its first "done" arrives.
    std::function<void(const Toplevel&)> on_complete;

    // Called by the listeners.
    Toplevel& add(zwlr_foreign_toplevel_handle_v1* handle);
    void state_changed(Toplevel& t, bool was_active);
    void completed(Toplevel& t);
    void closed(Toplevel& t);
    void changed() { ++m_changes; }
    platform::DesktopWindow id_of(zwlr_foreign_toplevel_handle_v1* handle) const;

private:
    Toplevel* find_mutable(platform::DesktopWindow id);

    Connection& m_conn;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
    std::vector<platform::DesktopWindow> m_activated; // seen active, most recently active first
    platform::DesktopWindow m_next_id = 1;
    // wlroots announces the windows there are newest first, and new ones as they come: the
    // first are counted down from 0, the later ones up from 1.
    std::int64_t m_first_age = 0;
    std::int64_t m_next_age = 1;
    bool m_announcing = true;
    std::uint64_t m_changes = 0;
};

} // namespace host::wayland
