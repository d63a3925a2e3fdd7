// bl-run: the headless runner. Runs a file of command lines as one menu command, prints every
// box and dialog it shows, answers them from the command line and dumps variables.
#include "apps/bl-run/desktop_options.h"
#include "apps/bl-run/file_setup.h"
#include "apps/bl-run/menu_options.h"
#include "apps/bl-run/run_options.h"
#include "apps/bl-run/transcript.h"
#include "apps/bl-run/window_link.h"
#include "dll/bl_dll.h"
#include "host/host_bl_dll.h"
#include "host/host_locale.h"
#include "host/host_names.h"
#include "host/host_services.h"
#include "host/menu_file_source.h"
#include "host/profile_file.h"
#include "library/catalogue.h"
#include "platform/file_system_directory.h"
#include "platform/file_system_reader.h"
#include "platform/host_text.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using bl_run::usage_error;

// A script file is a regular file of at most this many bytes; standard input is read as far.
constexpr std::size_t ScriptLimit = 16u << 20;

// Reads up to the limit and one byte more, so that an endless input costs no more than that.
bool read_bounded(int fd, std::string& bytes)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal came before any byte was read, so nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Too much input also returns true; the caller tells it from a complete text by the size.
        // Bytes arrive in blocks of up to 65536, so the text can pass the limit by at most one
        // block.
        if (bytes.size() > ScriptLimit) return true;
    }
}

std::string read_script(const std::string& name)
{
    std::string bytes;
    if (name == "-") {
        if (!read_bounded(STDIN_FILENO, bytes)) usage_error("cannot read the script from standard input");
    } else {
        // Only a regular file is read; a named pipe or a device never blocks the open.
        const int fd = host::open_regular_file(name);
        if (fd < 0)
            usage_error("cannot read script " + name + ": " +
                        (errno == EINVAL ? std::string("not a regular file") : std::string(std::strerror(errno))));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > ScriptLimit) {
            ::close(fd);
            usage_error("cannot read script " + name + ": larger than 16 MiB");
        }
        // One buffer sized by the file: the script is read once, never copied to grow.
        bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
        const bool ok = read_bounded(fd, bytes);
        ::close(fd);
        if (!ok) usage_error("cannot read script " + name);
    }
    if (bytes.size() > ScriptLimit) usage_error("cannot read script " + name + ": larger than 16 MiB");
    // A script written with line feeds only runs line by line, as if it had CR LF line ends; one
    // written on the original platform (not UTF-8) runs as UTF-8.
    platform::read_as_utf8(bytes);
    platform::read_as_system_lines(bytes);
    return bytes;
}

// Sets the cancel request once the time is up, unless the run ends first.
class CancelTimer {
public:
    // The thread writes to flag through a reference, so the flag must outlive the timer.
    CancelTimer(std::atomic<bool>& flag, double seconds)
    {
        // Without a time limit no thread starts, and the destructor finds nothing to join.
        if (seconds < 0) return;
        m_thread = std::thread([this, &flag, seconds] {
            std::unique_lock lock(m_mutex);
            // wait_for returns the predicate's value, which is false only when the time ran out
            // with m_stop still unset. A spurious wake-up therefore does not raise the flag, and
            // neither does a run that ended in time.
            if (!m_done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stop; })) flag = true;
        });
    }
    ~CancelTimer()
    {
        {
            // m_stop has to change under the mutex. Otherwise the thread could find it false, miss
            // the notification sent just before it goes to sleep, and hold up the join below until
            // the whole timeout had passed.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::thread m_thread;
};

// A display box that really stays up: its time runs out, or the cancel request ends the wait.
void wait_display(platform::MessagePump& pump, const platform::DisplayBox& box, const std::function<bool()>& cancelled)
{
    using clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time neither shortens nor prolongs the box.
    const auto deadline = clock::now() + std::chrono::seconds(box.seconds);
    while (!cancelled() && clock::now() < deadline) {
        // After a dispatched message the loop goes straight back to its test, so the cancel
        // request and the deadline are looked at between messages; it waits only when there was
        // nothing to dispatch.
        if (pump.dispatch_one()) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        // Waits in slices of at most 10 ms, since the cancel request may be set by the timer
        // thread, which does not wake the pump. With 2500 ms left it waits 10, with 4 left it
        // waits 4, and past the deadline 0.
        pump.wait_message(static_cast<int>(std::clamp<long long>(left, 0, 10)));
    }
}

void dump_variable(script::Interpreter& in, const std::string& name)
{
    auto text = script::variable_text(in, name);
    std::cout << name << "=" << (text ? bl_run::escape(*text) : std::string("<undefined>")) << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    bl_run::Options options = bl_run::parse_options(argc, argv);
    // A session name that cannot be used is refused: it must never mean the user's own programs.
    if (const std::string problem = dll::session_problem(); !problem.empty()) usage_error(problem);
    const std::string block = options.has_script ? read_script(options.script) : std::string();

    platform::MemoryDialogs dialogs(options.answers);
    platform::MemoryMessagePump pump;
    bl_run::DesktopSession desktop;
    if (std::string error; !desktop.open(options.desktop, error)) usage_error(error);
    platform::Input& input = desktop.input();
    host::HostClock clock;
    host::HostEnvironment environment;
    // Names of files given on the command line mean the directory bl-run was started in.
    const std::string menu_name = options.menu.file; // as the messages name it
    if (options.menu.has_menu && std::filesystem::exists(options.menu.file))
        options.menu.file = std::filesystem::absolute(options.menu.file).string();
    host::ProfileFile profile(
        std::filesystem::absolute(options.win_ini.empty() ? host::default_profile_path() : options.win_ini).string());
    std::string drive_error;
    auto file_system = bl_run::make_file_system(profile, options.drives, drive_error);
    if (!file_system) usage_error(drive_error);
    platform::FileSystemReader files(*file_system);
    host::HostMenuSource menu_source(host::menu_search_directories(profile.path()));
    platform::MemoryClipboard clipboard;
    platform::FileSystemDirectory workdir(*file_system);
    host::HostBlDll dll(dialogs, workdir);
    desktop.attach(dll);
    platform::Services services{dialogs,     pump,         clock,     environment, profile, input, files,
                                menu_source, *file_system, clipboard, dll,         workdir, desktop.desktop()};

    // Where the run is, for the lines that say where an error happened: the script's text while
    // it runs, then the menu.
    std::string_view script_text;
    const bl_run::MenuSession* menu_steps = nullptr;
    const script::Interpreter* running = nullptr;
    bool stopped_by_error = false;
    dialogs.on_shown([&](const platform::ShownDialog& shown) {
        // The hidden box of "delay" is not shown, so it prints nothing.
        if (shown.kind == platform::ShownDialog::Kind::Display && !shown.display.visible) return;
        std::cout << bl_run::transcript_line(shown) << std::endl;
        if (shown.error.code == 0) return;
        stopped_by_error = stopped_by_error || shown.stopped_run();
        const std::string_view source = menu_steps ? menu_steps->running_text() : script_text;
        int line = shown.error.line;
        if (line == 0 && running && running->running())
            line = bl_run::running_line(running->run.block, running->run.read_pos, source);
        const std::string file = menu_steps ? menu_name : options.script;
        std::cerr << bl_run::error_place_line(shown, file, line) << std::endl;
    });
    if (options.wait)
        dialogs.on_display([&pump](const platform::DisplayBox& box, const std::function<bool()>& cancelled) {
            wait_display(pump, box, cancelled);
        });

    script::Interpreter in(services, library::catalogue());
    running = &in;
    in.intl = script::read_intl(profile, host::locale_intl_defaults());
    browser::Listing listing;
    in.function_data = &listing;

    bl_run::MenuSession menu(in, options.menu, listing);
    bl_run::WindowLink link(dll, services, in.flags.cancel_request);
    if (!options.window_class.empty()) {
        if (!link.open(options.window_class)) usage_error("cannot register a window of class " + options.window_class);
        pump.on_peek([&link] { link.pump(0); }, platform::MemoryMessagePump::Peek::WhenRaised);
    }

    {
        CancelTimer timer(in.flags.cancel_request, options.timeout);
        if (options.has_script) {
            script_text = block;
            script::begin_menu_command(in);
            script::run_lines(in, block);
            input.enable(true); // as after every run
        }
        if (options.menu.has_menu) {
            menu_steps = &menu;
            menu.run();
        }
    }

    if (!options.window_class.empty() && options.serve >= 0) link.serve(options.serve);

    for (const std::string& name : options.dump) dump_variable(in, name);
    if (options.dump_all)
        for (const script::Variable& v : in.vars) dump_variable(in, v.name);
    if (options.print_listing) bl_run::print_listing(listing, *file_system, dialogs, in.intl, std::cout);
    if (options.menu.print_menu) menu.print_menu(std::cout);
    desktop.finish(std::cout);
    std::cout.flush();
    return options.strict && stopped_by_error ? 1 : 0;
}
