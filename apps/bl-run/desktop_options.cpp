/*
 * Picks the desktop and input a run works on, either simulated from a file or the session's own,
 * and wraps the desktop so that posted system commands are printed. open() must succeed before
 * desktop(), attach()'s callback or finish() is used, because the wrapper they go through is
 * created at its end. State owns both candidates, and its base and input pointers select between
 * them. finish() comes last: it waits for pending show commands and then prints the windows if
 * asked.
 */
#include "apps/bl-run/desktop_options.h"

#include "apps/bl-run/transcript.h"
#include "host/host_bl_dll.h"
#include "host/host_names.h"
#include "host/session/session_desktop.h"
#include "platform/memory_desktop.h"
#include "platform/memory_services.h"

#include <iostream>
#include <optional>
#include <sstream>

namespace bl_run {
namespace {

// 16 * 1,048,576 = 16,777,216 bytes.
constexpr std::size_t DesktopFileLimit = 16u << 20;

const char* command_name(platform::SysCommand command)
{
    switch (command) {
    case platform::SysCommand::Close: return "CLOSE";
    case platform::SysCommand::Minimize: return "MINIMIZE";
    case platform::SysCommand::Maximize: return "MAXIMIZE";
    case platform::SysCommand::Restore: return "RESTORE";
    }
    // Reached only by a value outside the four commands; the POST line then ends with an empty
    // name.
    return "";
}

// The run's desktop with every posted system command printed when it is posted.
class PrintingDesktop : public platform::Desktop {
public:
    // Keeps a reference only, so the wrapped desktop must outlive this object.
    explicit PrintingDesktop(platform::Desktop& d) : m_d(d) {}
    // Apart from post_syscommand, calls pass straight through. A virtual method added to
    // platform::Desktop needs a forward here too, or the wrapped desktop does not get the call.
    bool can(platform::Ability ability) const override { return m_d.can(ability); }
    std::vector<platform::WindowInfo> windows(unsigned fields) override { return m_d.windows(fields); }
    std::optional<platform::WindowInfo> window(platform::DesktopWindow w, unsigned fields) override
    {
        return m_d.window(w, fields);
    }
    platform::DesktopWindow find(unsigned fields, const std::function<bool(const platform::WindowInfo&)>& match) override
    {
        return m_d.find(fields, match);
    }
    bool post_syscommand(platform::DesktopWindow w, platform::SysCommand command) override
    {
        // The title is needed for the line, so a window that cannot be found gives false with
        // nothing printed. The line is written and flushed before the command is posted, whatever
        // the post then returns.
        const auto info = m_d.window(w, platform::field::Title);
        if (!info) return false;
        std::cout << "POST " << escape(info->title) << " | " << command_name(command) << std::endl;
        return m_d.post_syscommand(w, command);
    }
    bool show(platform::DesktopWindow w, platform::ShowCommand command) override { return m_d.show(w, command); }
    bool set_position(platform::DesktopWindow w, const platform::Rect& r) override { return m_d.set_position(w, r); }
    bool set_title(platform::DesktopWindow w, std::string_view title) override { return m_d.set_title(w, title); }
    bool activate(platform::DesktopWindow w) override { return m_d.activate(w); }
    platform::DesktopWindow active_window() override { return m_d.active_window(); }
    platform::ScreenMetrics metrics() override { return m_d.metrics(); }
    void set_main_window(platform::DesktopWindow w) override { m_d.set_main_window(w); }
    platform::DesktopWindow main_window() const override { return m_d.main_window(); }
    void find_main_window(const platform::OwnWindowKey& key) override { m_d.find_main_window(key); }
    void apply_show_command(int pid, platform::ShowCommand command) override { m_d.apply_show_command(pid, command); }
    bool show_commands_pending() const override { return m_d.show_commands_pending(); }
    int descriptor() const override { return m_d.descriptor(); }
    void handle_events() override { m_d.handle_events(); }
    bool wait_change(int timeout_ms) override { return m_d.wait_change(timeout_ms); }
    bool lost() const override { return m_d.lost(); }

private:
    platform::Desktop& m_d;
};

} // namespace

// base and input point at members of this same object, so it must stay at one address;
// DesktopSession keeps it on the heap for its whole life.
struct DesktopSession::State {
    platform::MemoryDesktop memory;
    platform::MemoryInput memory_input;
    // The session's desktop, opened at its first use.
    host::session::SessionDesktop session;
    platform::Desktop* base = &memory;
    platform::Input* input = &memory_input;
    // Null until open() succeeds. Declared after the desktops it refers to, so it is destroyed
    // before them.
    std::unique_ptr<PrintingDesktop> printing;
    bool print_desktop = false;
};

bool parse_desktop_option(const std::string& arg, const std::function<std::string()>& value, DesktopOptions& options)
{
    // value() is called for this option alone, since --print-desktop takes none. A repeated
    // --desktop replaces the earlier file.
    if (arg == "--desktop") options.file = value();
    else if (arg == "--print-desktop") options.print_desktop = true;
    else return false;
    return true;
}

DesktopSession::DesktopSession() : m(std::make_unique<State>()) {}
// Defined here because the unique_ptr needs the complete State to destroy it, and the header only
// declares that type.
DesktopSession::~DesktopSession() = default;

bool DesktopSession::open(const DesktopOptions& options, std::string& error)
{
    m->print_desktop = options.print_desktop;
    // An empty name counts as no file, so the session's desktop is used.
    if (!options.file.empty()) {
        // Read as script files are: a regular file of at most 16 MiB, never blocking on a pipe.
        std::string problem;
        const std::optional<std::string> text = host::read_regular_file(options.file, DesktopFileLimit, problem);
        if (!text) {
            error = "cannot read desktop file " + options.file + ": " + problem;
            return false;
        }
        if (!platform::load_desktop_file(*text, m->memory, problem)) {
            error = options.file + ": " + problem;
            return false;
        }
    } else {
        // A forced desktop that names none is chosen as if unset, and said so.
        if (const std::string problem = host::forced_desktop_problem(host::desktop_clues()); !problem.empty())
            std::cerr << "bl-run: " << problem << "\n";
        // Both handlers are set before the desktop is first asked for, so a problem met at that
        // point can be reported. Input failures join the transcript on standard output, other
        // problems go to standard error.
        m->session.on_input_failure([](const std::string& problem) { std::cout << "INPUT " << escape(problem) << std::endl; });
        m->session.on_problem([](const std::string& problem) { std::cerr << "bl-run: " << problem << std::endl; });
        m->base = &m->session.desktop();
        m->input = &m->session.input();
    }
    // The simulated desktop is wrapped as well, so POST lines appear in either case.
    m->printing = std::make_unique<PrintingDesktop>(*m->base);
    return true;
}

platform::Desktop& DesktopSession::desktop() { return *m->printing; }

platform::Input& DesktopSession::input() { return *m->input; }

void DesktopSession::attach(host::HostBlDll& dll)
{
    // The callback captures this, so the session must still exist whenever the DLL reports a
    // started program. The show number is cast without a range check.
    dll.on_started([this](int pid, int show) {
        m->printing->apply_show_command(pid, static_cast<platform::ShowCommand>(show));
    });
}

void DesktopSession::finish(std::ostream& out)
{
    // The wait comes before the print_desktop test, so windows receive their show commands even
    // when nothing is printed.
    platform::Desktop& d = *m->printing;
    // Each waits a few seconds at most, so this ends.
    while (d.show_commands_pending()) d.wait_change(100);
    if (!m->print_desktop) return;
    // base still points at memory only when a desktop file was loaded; otherwise the session is
    // asked for its kind.
    out << "DESKTOP " << (m->base == &m->memory ? std::string_view("simulated") : host::desktop_name(m->session.kind())) << "\n";
    const platform::DesktopWindow active = d.active_window(), main = d.main_window();
    for (const platform::WindowInfo& w : d.windows(platform::field::All)) {
        // A visible, maximised, active window of 640 by 480 at the origin ends in "0,0,640,480 |
        // visible maximized active".
        out << "WINDOW " << escape(w.title) << " | " << escape(w.class_name) << " | " << w.rect.left << ',' << w.rect.top
            << ',' << w.rect.right << ',' << w.rect.bottom << " | " << (w.style & platform::ws::Visible ? "visible" : "hidden");
        if (w.style & platform::ws::Minimize) out << " minimized";
        if (w.style & platform::ws::Maximize) out << " maximized";
        // Id 0 stands for no window; without this test a window listed with id 0 would be marked
        // active whenever none is.
        if (w.id != 0 && w.id == active) out << " active";
        if (w.id != 0 && w.id == main) out << " main";
        out << "\n";
    }
}

} // namespace bl_run
