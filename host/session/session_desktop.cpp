#include "host/session/session_desktop.h"

#include "platform/memory_desktop.h"
#include "platform/memory_services.h"

#include <unistd.h>
#ifdef BAYLARK_HAS_X11
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_input.h"
#include "host/x11/x11_input_activity.h"
#endif
#ifdef BAYLARK_HAS_COMPOSITORS
#include "host/compositor/service_desktop.h"
#include "host/gnome/gnome_idle_activity.h"
#include "host/gnome/gnome_window_service.h"
#include "host/kwin/kwin_window_service.h"
#endif
#ifdef BAYLARK_HAS_WAYLAND
#include "host/wayland/hyprland_control.h"
#include "host/wayland/idle_activity.h"
#include "host/wayland/overlay_input.h"
#include "host/wayland/sway_control.h"
#include "host/wayland/wlr_desktop.h"
#endif

namespace host::session {

struct SessionDesktop::Opened {
    virtual ~Opened() = default;
    virtual bool screen_held() { return false; }
    DesktopKind kind = DesktopKind::None;
    platform::Desktop* desktop = nullptr;
    platform::Input* input = nullptr;
};

namespace {

// What an opener may take over from the choice.
struct OpenContext {
#ifdef BAYLARK_HAS_WAYLAND
    std::unique_ptr<wayland::Connection> wayland; // connected to learn the compositor's protocols
#endif
    std::function<void(const std::string&)> input_failure;
    std::function<void(const std::string&)> problem; // why the desktop cannot list the windows
};

using Opened = SessionDesktop::Opened;
using Opener = std::unique_ptr<Opened> (*)(OpenContext&);

#ifdef BAYLARK_HAS_X11
struct X11Opened : Opened {
    std::unique_ptr<x11::Connection> connection;
    std::unique_ptr<x11::X11Desktop> x_desktop;
    std::unique_ptr<x11::X11Input> x_input;
};

std::unique_ptr<Opened> open_x11(OpenContext& context)
{
    auto o = std::make_unique<X11Opened>();
    o->connection = x11::Connection::open();
    if (!o->connection) return nullptr;
    o->x_desktop = std::make_unique<x11::X11Desktop>(*o->connection);
    o->x_input = std::make_unique<x11::X11Input>(*o->connection);
    o->x_input->on_failure(context.input_failure);
    o->kind = DesktopKind::X11;
    o->desktop = o->x_desktop.get();
    o->input = o->x_input.get();
    return o;
}
#endif

#ifdef BAYLARK_HAS_WAYLAND
struct WlrOpened : Opened {
    bool screen_held() override { return w_desktop->other_fullscreen_window(0) || w_desktop->idle_inhibited(); }
    std::unique_ptr<wayland::Connection> connection;
    std::unique_ptr<wayland::WlrDesktop> w_desktop;
    std::unique_ptr<wayland::OverlayInput> w_input;
};

std::unique_ptr<Opened> open_wlroots(OpenContext& context)
{
    auto o = std::make_unique<WlrOpened>();
    o->connection = context.wayland ? std::move(context.wayland) : wayland::Connection::open();
    if (!o->connection) return nullptr;
    // The compositor's own interface places the windows (sway's IPC also keeps their other
    // states, Hyprland's socket tells where they are); without one they cannot be placed.
    std::unique_ptr<wayland::CompositorControl> control = wayland::SwayControl::open();
    if (!control) control = wayland::HyprlandControl::open();
    o->w_desktop = std::make_unique<wayland::WlrDesktop>(*o->connection, std::move(control));
    o->w_input = std::make_unique<wayland::OverlayInput>(*o->connection);
    o->w_input->on_failure(context.input_failure);
    o->kind = DesktopKind::Wlroots;
    o->desktop = o->w_desktop.get();
    o->input = o->w_input.get();
    return o;
}
#endif

#ifdef BAYLARK_HAS_COMPOSITORS
// Input that cannot be switched off: every try says so and leaves it on.
class UnswitchableInput : public platform::Input {
public:
    UnswitchableInput(std::string why, std::function<void(const std::string&)> report)
        : m_why(std::move(why)), m_report(std::move(report))
    {
    }
    bool enable(bool on) override
    {
        if (!on && m_report) m_report(m_why);
        return true;
    }
    bool enabled() const override { return true; }

private:
    std::string m_why;
    std::function<void(const std::string&)> m_report;
};

// KDE Plasma and GNOME: the windows through the compositor's window service (KWin's script,
// GNOME Shell's extension), reached at the first window function.
template <typename Service> struct ServiceOpened : Opened {
    // Another program's window full screen (a video, a presentation) holds the screen.
    bool screen_held() override
    {
        const int self = static_cast<int>(::getpid());
        std::vector<compositor::ServiceWindow> list;
        if (!service.available() || !service.list(list)) return false;
        for (const compositor::ServiceWindow& w : list)
            if ((w.states & compositor::state::Fullscreen) && !(w.states & compositor::state::Minimized) && w.pid != self)
                return true;
        return false;
    }
    Service service;
    compositor::ServiceDesktop s_desktop{service};
    std::unique_ptr<platform::Input> s_input;
#ifdef BAYLARK_HAS_WAYLAND
    std::unique_ptr<wayland::Connection> connection;
#endif
};

std::unique_ptr<Opened> open_kde(OpenContext& context)
{
    auto o = std::make_unique<ServiceOpened<kwin::KWinWindowService>>();
    o->s_desktop.on_unavailable(context.problem);
#ifdef BAYLARK_HAS_WAYLAND
    // Input off is an overlay surface of the Wayland protocol, as on wlroots compositors.
    o->connection = context.wayland ? std::move(context.wayland) : wayland::Connection::open();
    if (o->connection) {
        auto input = std::make_unique<wayland::OverlayInput>(*o->connection);
        input->on_failure(context.input_failure);
        o->s_input = std::move(input);
    }
#endif
    if (!o->s_input) o->s_input = std::make_unique<UnswitchableInput>("KWin cannot be reached to switch input off", context.input_failure);
    o->kind = DesktopKind::Kde;
    o->desktop = &o->s_desktop;
    o->input = o->s_input.get();
    return o;
}

std::unique_ptr<Opened> open_gnome(OpenContext& context)
{
    auto o = std::make_unique<ServiceOpened<gnome::GnomeWindowService>>();
    o->s_desktop.on_unavailable(context.problem);
    // Mutter offers no other program a way to take the keyboard and pointer.
    o->s_input = std::make_unique<UnswitchableInput>("GNOME Shell lets no other program switch input off", context.input_failure);
    o->kind = DesktopKind::Gnome;
    o->desktop = &o->s_desktop;
    o->input = o->s_input.get();
    return o;
}
#endif

// One opener per desktop.
struct OpenerEntry {
    DesktopKind kind;
    Opener open;
};
const OpenerEntry Openers[] = {
#ifdef BAYLARK_HAS_X11
    {DesktopKind::X11, open_x11},
#endif
#ifdef BAYLARK_HAS_WAYLAND
    {DesktopKind::Wlroots, open_wlroots},
#endif
#ifdef BAYLARK_HAS_COMPOSITORS
    {DesktopKind::Kde, open_kde},
    {DesktopKind::Gnome, open_gnome},
#endif
    {DesktopKind::None, nullptr},
};

DesktopKind choose(OpenContext& context)
{
    return choose_desktop(desktop_clues(), [&context]() -> std::vector<std::string> {
        std::vector<std::string> names;
#ifdef BAYLARK_HAS_WAYLAND
        context.wayland = wayland::Connection::open();
        if (context.wayland)
            for (const wayland::Global& g : context.wayland->globals()) names.push_back(g.interface);
#else
        (void)context;
#endif
        return names;
    });
}

// The desktop that opens at its first use; every call goes to the one opened.
class FrontDesktop : public platform::Desktop {
public:
    explicit FrontDesktop(std::function<platform::Desktop&()> open) : m_open(std::move(open)) {}
    bool can(platform::Ability a) const override { return d().can(a); }
    std::vector<platform::WindowInfo> windows(unsigned fields) override { return d().windows(fields); }
    std::optional<platform::WindowInfo> window(platform::DesktopWindow w, unsigned fields) override
    {
        return d().window(w, fields);
    }
    platform::DesktopWindow find(unsigned fields, const std::function<bool(const platform::WindowInfo&)>& match) override
    {
        return d().find(fields, match);
    }
    bool post_syscommand(platform::DesktopWindow w, platform::SysCommand c) override { return d().post_syscommand(w, c); }
    bool show(platform::DesktopWindow w, platform::ShowCommand c) override { return d().show(w, c); }
    bool set_position(platform::DesktopWindow w, const platform::Rect& r) override { return d().set_position(w, r); }
    bool set_title(platform::DesktopWindow w, std::string_view t) override { return d().set_title(w, t); }
    bool activate(platform::DesktopWindow w) override { return d().activate(w); }
    platform::DesktopWindow active_window() override { return d().active_window(); }
    platform::ScreenMetrics metrics() override { return d().metrics(); }
    void set_main_window(platform::DesktopWindow w) override { d().set_main_window(w); }
    platform::DesktopWindow main_window() const override { return d().main_window(); }
    void find_main_window(const platform::OwnWindowKey& key) override { d().find_main_window(key); }
    void apply_show_command(int pid, platform::ShowCommand c) override { d().apply_show_command(pid, c); }
    bool show_commands_pending() const override { return d().show_commands_pending(); }
    int descriptor() const override { return d().descriptor(); }
    void handle_events() override { d().handle_events(); }
    bool wait_change(int timeout_ms) override { return d().wait_change(timeout_ms); }
    bool lost() const override { return d().lost(); }

private:
    platform::Desktop& d() const { return m_open(); }
    std::function<platform::Desktop&()> m_open;
};

// Input that opens the desktop only to switch input off: on, when it was never off, it stays
// as it is.
class FrontInput : public platform::Input {
public:
    FrontInput(std::function<platform::Input&()> open, std::function<platform::Input*()> opened)
        : m_open(std::move(open)), m_opened(std::move(opened))
    {
    }
    bool enable(bool on) override
    {
        platform::Input* in = m_opened();
        if (on && !in) return true;
        return (in ? *in : m_open()).enable(on);
    }
    bool enabled() const override
    {
        const platform::Input* in = m_opened();
        return in ? in->enabled() : true;
    }

private:
    std::function<platform::Input&()> m_open;
    std::function<platform::Input*()> m_opened;
};

} // namespace

struct SessionDesktop::State {
    platform::MemoryDesktop memory;
    platform::MemoryInput memory_input;
    std::unique_ptr<Opened> opened;
    bool tried = false;
    std::function<void(const std::string&)> input_failure;
    std::function<void(const std::string&)> problem;
    FrontDesktop front{[this]() -> platform::Desktop& { return *open().desktop; }};
    FrontInput front_input{[this]() -> platform::Input& { return *open().input; },
                           [this]() -> platform::Input* { return opened ? opened->input : nullptr; }};

    Opened& open()
    {
        if (!tried) {
            tried = true;
            OpenContext context;
            context.input_failure = [this](const std::string& text) {
                if (input_failure) input_failure(text);
            };
            context.problem = [this](const std::string& text) {
                if (problem) problem(text);
            };
            const DesktopKind kind = choose(context);
            for (const OpenerEntry& e : Openers)
                if (e.kind == kind && e.open) opened = e.open(context);
            if (!opened) {
                // Nothing to reach: a desktop with no windows, input kept in memory.
                opened = std::make_unique<Opened>();
                opened->desktop = &memory;
                opened->input = &memory_input;
            }
        }
        return *opened;
    }
};

SessionDesktop::SessionDesktop() : m(std::make_unique<State>()) {}
SessionDesktop::~SessionDesktop() = default;

platform::Desktop& SessionDesktop::desktop() { return m->front; }
platform::Input& SessionDesktop::input() { return m->front_input; }
DesktopKind SessionDesktop::kind() { return m->open().kind; }
bool SessionDesktop::screen_held() { return m->open().screen_held(); }

void SessionDesktop::on_input_failure(std::function<void(const std::string&)> report)
{
    m->input_failure = std::move(report);
}

void SessionDesktop::on_problem(std::function<void(const std::string&)> report) { m->problem = std::move(report); }

namespace {

// An activity source with the connection of its own it reads.
template <typename Link, typename Source> class OwnedActivity : public platform::InputActivity {
public:
    explicit OwnedActivity(std::unique_ptr<Link> link) : m_link(std::move(link)), m_source(*m_link) {}
    bool available() const override { return m_source.available(); }
    void set_handler(Handler handler) override { m_source.set_handler(std::move(handler)); }
    int descriptor() const override { return m_source.descriptor(); }
    int handle_pending() override { return m_source.handle_pending(); }

private:
    std::unique_ptr<Link> m_link;
    Source m_source;
};

// No source: nothing is ever reported.
class NoActivity : public platform::InputActivity {
public:
    bool available() const override { return false; }
    void set_handler(Handler) override {}
    int descriptor() const override { return -1; }
    int handle_pending() override { return 0; }
};

} // namespace

std::unique_ptr<platform::InputActivity> open_input_activity()
{
    // In a Wayland session only the compositor sees the input of every program; XInput2 under
    // XWayland would see the X clients' input alone.
    const DesktopClues clues = desktop_clues();
#ifdef BAYLARK_HAS_WAYLAND
    if (clues.wayland && desktop_named(clues.forced) != DesktopKind::X11)
        if (auto c = wayland::Connection::open()) {
            auto a = std::make_unique<OwnedActivity<wayland::Connection, wayland::IdleActivity>>(std::move(c));
            if (a->available()) return a;
        }
#endif
#ifdef BAYLARK_HAS_COMPOSITORS
    // GNOME's Mutter tells of input through its idle monitor on the session bus instead.
    if (clues.wayland && desktop_named(clues.forced) != DesktopKind::X11) {
        auto a = std::make_unique<gnome::GnomeIdleActivity>();
        if (a->available()) return a;
    }
#endif
#ifdef BAYLARK_HAS_X11
    if (auto c = x11::Connection::open()) {
        auto a = std::make_unique<OwnedActivity<x11::Connection, x11::X11InputActivity>>(std::move(c));
        if (a->available()) return a;
    }
#endif
    (void)clues;
    return std::make_unique<NoActivity>();
}

} // namespace host::session
