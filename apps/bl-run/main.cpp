// bl-run: the headless runner. Runs a file of command lines as one menu command, prints every
// box and dialog it shows, answers them from the command line and dumps variables.
#include "apps/bl-run/menu_options.h"
#include "apps/bl-run/desktop_options.h"
#include "apps/bl-run/file_setup.h"
#include "apps/bl-run/transcript.h"
#include "apps/bl-run/window_link.h"
#include "dll/bl_dll.h"
#include "host/host_bl_dll.h"
#include "host/host_names.h"
#include "host/host_services.h"
#include "host/installed_programs.h"
#include "host/menu_file_source.h"
#include "host/profile_file.h"
#include "library/catalogue.h"
#include "platform/file_system_directory.h"
#include "platform/file_system_reader.h"
#include "platform/host_text.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "shell/menu_file.h"
#include "shell/starter_menu.h"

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

constexpr const char* Usage = R"(Usage: bl-run [OPTIONS] [SCRIPT]
Runs Baylark command lines without a display. Every box or dialog prints one line and is
answered from --answer.

  SCRIPT             file of command lines, run as one menu command run (run flags reset and
                     LastError set to 0 first); the file's bytes are the command block exactly,
                     so jump offsets count from its first byte (a file without any CR reads
                     as CR LF lines); "-" reads standard input; at most 16 MiB
  --answer A[,A...]  answers for boxes and dialogs in the order they appear:
                     ok, cancel, yes, no, next, run, text=VALUE (typed text, then OK),
                     pick=N (select line N counting from 1, then OK), none (OK, nothing
                     selected). When the answers are used up, every box gets its default button
                     (OK, Yes, Next) and every dialog OK with what it shows (askline's default
                     text, no list selection). May be given more than once.
  --menu FILE        use FILE as the menu file and load it as NewLark does at start-up (a
                     name without "/" is searched in the current directory, the profile
                     file's directory and bl-run's directory); its messages print as BOX lines
  --startup          then run the start-up command 1234/4321, as at start-up; without it the
                     first-start flag is clear from the beginning and the start-up block
                     does not run
  --item ID          then choose the item with that identifier, as the main window hands a
                     menu command to the runner (an identifier the menu does not hold is
                     ignored; an invalid menu gives 529). May be given more than once: the
                     items run in order
  --print-menu       last of all, refresh every drop-down's item states and print the bar:
                       TITLE <title text>[ BREAK]       BREAK: the title starts a new bar row
                       ITEM <id> <item text>[ COLUMN][ GRAYED][ CHECKED]
                       SEPARATOR                        COLUMN: the item starts a new column
  --dump N[,N...]    after the runs print one line NAME=TEXT per variable (the text of
                     the variable as %NAME% would give it), or NAME=<undefined>
  --dump-all         the same for every variable, in store order
  --win-ini FILE     the profile file to use (default: $BAYLARK_WININI, else
                     $XDG_CONFIG_HOME/baylark/win.ini); its [intl] settings are read at start
  --timeout SECONDS  set the cancel request after SECONDS (a script may loop through jump lines)
  --wait             let "display" and "delay" really wait (default: they return at once)
  --drive L=DIR      drive L is the host directory DIR; repeatable. The drive table of the run
                     is exactly the drives given (default: the profile's section [Drives], else
                     C = home and Z = /). The first drive is current, each at its root.
  --print-listing    after everything else, refresh the directory listing of the current drive
                     and directory with the display settings the run left and print one line
                     per entry in display order: ENTRY <entry text> (SHORT or LONG text as the
                     file list draws it, trailing blanks kept; empty for PCX)
  --window CLASS     register the runner as a top-level window of CLASS (for example Peanuts24)
                     while it runs, print "WINDOW <class> <id>", answer the messages other
                     Baylark programs send it and print "MESSAGE <message> <wParam> <lParam>"
                     for each
  --serve SECONDS    with --window: after the script keep answering messages for SECONDS, or
                     until a close command (WM_SYSCOMMAND SC_CLOSE) arrives
  --desktop FILE     the run's desktop is the simulated desktop in FILE instead of the X
                     display (without it: the display DISPLAY names, else no windows)
  --print-desktop    after everything else print the desktop, topmost window first:
                       WINDOW <title> | <class> | <l>,<t>,<r>,<b> | <flags>
                     flags: visible or hidden, then any of minimized maximized active main
  --print-starter-menu
                     print the starter menu NewLark writes for a user without a menu file
                     (made from the installed applications, for $XDG_CONFIG_HOME/baylark/
                     BAYLARK.BLM) and exit
  --help             show this text

Lines printed, fields separated by " | ", the answer after " -> ":
  BOX <caption> | <text> | <buttons> -> <answer>      buttons: OK, OKCANCEL, YESNOCANCEL
  ASKLINE <title> | <prompt> | <default> -> <answer>
  ITEMSELECT <title> | <item 1> | <item 2> ... -> <answer>
  TEXTBOX <title> | <line 1> | <line 2> ... -> <answer>
  DISPLAY <seconds> | <title> | <text>
  DEBUG <last statement> | <value line> | <error line> | <next statement> -> <answer>
  POST <title> | CLOSE|MINIMIZE|MAXIMIZE|RESTORE     each posted system command, when posted
  INPUT <problem>                                    input could not be switched off
The answer is one of OK, CANCEL, YES, NO, NEXT, RUN. Control characters are printed as \r, \n,
\t or \xNN.

SCRIPT runs first, then the --menu steps (load, --startup, each --item); --startup, --item and
--print-menu need --menu.

Exit status: 0 when the run took place, whatever the script did; 2 for unusable options, an
unusable BAYLARK_SESSION, or a script that cannot be read, is not a regular file or is larger
than 16 MiB. A malformed desktop file is reported with its line number on standard error and
exits with 2 too.
)";

struct Options {
    bool has_script = false;
    std::string script;
    std::vector<platform::Answer> answers;
    std::vector<std::string> dump;
    bool dump_all = false;
    std::string win_ini;
    double timeout = -1;
    bool wait = false;
    blrun::MenuOptions menu;
    host::DriveMap drives;
    bool print_listing = false;
    std::string window_class;
    double serve = -1;
    blrun::DesktopOptions desktop;
};

[[noreturn]] void usage_error(const std::string& text)
{
    std::cerr << "bl-run: " << text << "\n";
    std::exit(2);
}

std::vector<std::string> split_commas(std::string_view list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        parts.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The starter menu exactly as NewLark writes it for the user's own menu file.
void print_starter_menu()
{
    const host::ApplicationPlaces places = host::application_places();
    const std::string path = host::default_menu_path(shell::DefaultMenuFileName);
    const std::string text =
        shell::starter_menu_text(host::read_installed_programs(places), host::starter_tools(path, places.path));
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
}

Options parse_options(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            std::exit(0);
        } else if (arg == "--print-starter-menu") {
            print_starter_menu();
            std::exit(0);
        } else if (arg == "--answer") {
            const std::string list = value();
            auto answers = platform::parse_answers(list);
            if (!answers) usage_error("unusable answer list: " + list);
            o.answers.insert(o.answers.end(), answers->begin(), answers->end());
        } else if (arg == "--dump") {
            for (std::string& name : split_commas(value()))
                if (!name.empty()) o.dump.push_back(std::move(name));
        } else if (arg == "--dump-all") {
            o.dump_all = true;
        } else if (arg == "--win-ini") {
            o.win_ini = value();
        } else if (arg == "--timeout") {
            const std::string text = value();
            char* end = nullptr;
            o.timeout = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || o.timeout < 0) usage_error("unusable timeout: " + text);
        } else if (arg == "--window") {
            o.window_class = value();
            if (o.window_class.empty()) usage_error("--window needs a class name");
        } else if (arg == "--serve") {
            const std::string text = value();
            char* end = nullptr;
            o.serve = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || o.serve < 0) usage_error("unusable serve time: " + text);
        } else if (arg == "--wait") {
            o.wait = true;
        } else if (std::string error; blrun::parse_menu_option(arg, value, o.menu, error)) {
            if (!error.empty()) usage_error(error);
        } else if (arg == "--drive") {
            std::string error;
            if (!blrun::add_drive_option(value(), o.drives, error)) usage_error(error);
        } else if (blrun::parse_desktop_option(arg, value, o.desktop)) {
        } else if (arg == "--print-listing") {
            o.print_listing = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            usage_error("unknown option " + arg);
        } else if (o.has_script) {
            usage_error("more than one script: " + arg);
        } else {
            o.has_script = true;
            o.script = arg;
        }
    }
    if (const std::string problem = blrun::check_menu_options(o.menu); !problem.empty()) usage_error(problem);
    return o;
}

// A script file is a regular file of at most this many bytes; standard input is read as far.
constexpr std::size_t ScriptLimit = 16u << 20;

// Reads up to the limit and one byte more, so that an endless input costs no more than that.
bool read_bounded(int fd, std::string& bytes)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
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
    CancelTimer(std::atomic<bool>& flag, double seconds)
    {
        if (seconds < 0) return;
        m_thread = std::thread([this, &flag, seconds] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stop; })) flag = true;
        });
    }
    ~CancelTimer()
    {
        {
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
    const auto deadline = clock::now() + std::chrono::seconds(box.seconds);
    while (!cancelled() && clock::now() < deadline) {
        if (pump.dispatch_one()) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pump.wait_message(static_cast<int>(std::clamp<long long>(left, 0, 10)));
    }
}

void dump_variable(script::Interpreter& in, const std::string& name)
{
    auto text = script::variable_text(in, name);
    std::cout << name << "=" << (text ? blrun::escape(*text) : std::string("<undefined>")) << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parse_options(argc, argv);
    // A session name that cannot be used is refused: it must never mean the user's own programs.
    if (const std::string problem = bldll::session_problem(); !problem.empty()) usage_error(problem);
    const std::string block = options.has_script ? read_script(options.script) : std::string();

    platform::MemoryDialogs dialogs(options.answers);
    platform::MemoryMessagePump pump;
    blrun::DesktopSession desktop;
    if (std::string error; !desktop.open(options.desktop, error)) usage_error(error);
    platform::Input& input = desktop.input();
    host::HostClock clock;
    host::HostEnvironment environment;
    // Names of files given on the command line mean the directory bl-run was started in.
    if (options.menu.has_menu && std::filesystem::exists(options.menu.file))
        options.menu.file = std::filesystem::absolute(options.menu.file).string();
    host::ProfileFile profile(
        std::filesystem::absolute(options.win_ini.empty() ? host::default_profile_path() : options.win_ini).string());
    std::string drive_error;
    auto file_system = blrun::make_file_system(profile, options.drives, drive_error);
    if (!file_system) usage_error(drive_error);
    platform::FileSystemReader files(*file_system);
    host::HostMenuSource menu_source(host::menu_search_directories(profile.path()));
    platform::MemoryClipboard clipboard;
    platform::FileSystemDirectory workdir(*file_system);
    host::HostBlDll dll(dialogs, workdir);
    desktop.attach(dll);
    platform::Services services{dialogs,     pump,         clock,     environment, profile, input, files,
                                menu_source, *file_system, clipboard, dll,         workdir, desktop.desktop()};

    dialogs.on_shown([](const platform::ShownDialog& shown) {
        // The hidden box of "delay" is not shown, so it prints nothing.
        if (shown.kind == platform::ShownDialog::Kind::Display && !shown.display.visible) return;
        std::cout << blrun::transcript_line(shown) << std::endl;
    });
    if (options.wait)
        dialogs.on_display([&pump](const platform::DisplayBox& box, const std::function<bool()>& cancelled) {
            wait_display(pump, box, cancelled);
        });

    script::Interpreter in(services, library::catalogue());
    in.intl = script::read_intl(profile);
    browser::Listing listing;
    in.function_data = &listing;

    blrun::MenuSession menu(in, options.menu, listing);
    blrun::WindowLink link(dll, services, in.flags.cancel_request);
    if (!options.window_class.empty()) {
        if (!link.open(options.window_class)) usage_error("cannot register a window of class " + options.window_class);
        pump.on_peek([&link] { link.pump(0); });
    }

    {
        CancelTimer timer(in.flags.cancel_request, options.timeout);
        if (options.has_script) {
            script::begin_menu_command(in);
            script::run_lines(in, block);
            input.enable(true); // as after every run
        }
        if (options.menu.has_menu) menu.run();
    }

    if (!options.window_class.empty() && options.serve >= 0) link.serve(options.serve);

    for (const std::string& name : options.dump) dump_variable(in, name);
    if (options.dump_all)
        for (const script::Variable& v : in.vars) dump_variable(in, v.name);
    if (options.print_listing) blrun::print_listing(listing, *file_system, dialogs, in.intl, std::cout);
    if (options.menu.print_menu) menu.print_menu(std::cout);
    desktop.finish(std::cout);
    std::cout.flush();
    return 0;
}
