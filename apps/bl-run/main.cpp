// bl-run: the headless runner. Runs a file of command lines as one menu command, prints every
// box and dialog it shows, answers them from the command line and dumps variables.
#include "apps/bl-run/transcript.h"
#include "apps/bl-run/window_link.h"
#include "host/host_bl_dll.h"
#include "host/host_services.h"
#include "host/process_directory.h"
#include "host/profile_file.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: bl-run [OPTIONS] [SCRIPT]
Runs Baylark command lines without a display. Every box or dialog prints one line and is
answered from --answer.

  SCRIPT             file of command lines, run as one menu command run (run flags reset and
                     LastError set to 0 first); the file's bytes are the command block exactly,
                     so jump offsets count from its first byte; "-" reads standard input
  --answer A[,A...]  answers for boxes and dialogs in the order they appear:
                     ok, cancel, yes, no, next, run, text=VALUE (typed text, then OK),
                     pick=N (select line N counting from 1, then OK), none (OK, nothing
                     selected). When the answers are used up, every box gets its default button
                     (OK, Yes, Next) and every dialog OK with what it shows (askline's default
                     text, no list selection). May be given more than once.
  --dump N[,N...]    after everything else print one line NAME=TEXT per variable (the text of
                     the variable as %NAME% would give it), or NAME=<undefined>
  --dump-all         the same for every variable, in store order
  --win-ini FILE     the profile file to use (default: $BAYLARK_WININI, else
                     $XDG_CONFIG_HOME/baylark/win.ini); its [intl] settings are read at start
  --timeout SECONDS  set the cancel request after SECONDS (a script may loop through jump lines)
  --wait             let "display" and "delay" really wait (default: they return at once)
  --window CLASS     register the runner as a top-level window of CLASS (for example Peanuts24)
                     while it runs, print "WINDOW <class> <id>", answer the messages other
                     Baylark programs send it and print "MESSAGE <message> <wParam> <lParam>"
                     for each
  --serve SECONDS    with --window: after the script keep answering messages for SECONDS, or
                     until a close command (WM_SYSCOMMAND SC_CLOSE) arrives
  --help             show this text

Lines printed, fields separated by " | ", the answer after " -> ":
  BOX <caption> | <text> | <buttons> -> <answer>      buttons: OK, OKCANCEL, YESNOCANCEL
  ASKLINE <title> | <prompt> | <default> -> <answer>
  ITEMSELECT <title> | <item 1> | <item 2> ... -> <answer>
  TEXTBOX <title> | <line 1> | <line 2> ... -> <answer>
  DISPLAY <seconds> | <title> | <text>
  DEBUG <last statement> | <value line> | <error line> | <next statement> -> <answer>
The answer is one of OK, CANCEL, YES, NO, NEXT, RUN. Control characters are printed as \r, \n,
\t or \xNN.

Exit status: 0 when the run took place, whatever the script did; 2 for unusable options or an
unreadable script file.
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
    std::string window_class;
    double serve = -1;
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
        } else if (arg.size() > 1 && arg[0] == '-') {
            usage_error("unknown option " + arg);
        } else if (o.has_script) {
            usage_error("more than one script: " + arg);
        } else {
            o.has_script = true;
            o.script = arg;
        }
    }
    return o;
}

std::string read_script(const std::string& name)
{
    if (name == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream file(name, std::ios::binary);
    if (!file) usage_error("cannot read script " + name);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) usage_error("cannot read script " + name);
    return bytes.str();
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
    const Options options = parse_options(argc, argv);
    const std::string block = options.has_script ? read_script(options.script) : std::string();

    platform::MemoryDialogs dialogs(options.answers);
    platform::MemoryMessagePump pump;
    platform::MemoryInput input;
    host::HostClock clock;
    host::HostEnvironment environment;
    host::ProfileFile profile(options.win_ini.empty() ? host::default_profile_path() : options.win_ini);
    host::HostFileReader files(host::program_directory());
    platform::MemoryClipboard clipboard;
    host::ProcessDirectory workdir;
    host::HostBlDll dll(dialogs, workdir);
    platform::Services services{dialogs, pump, clock, environment, profile, input, files, clipboard, dll, workdir};

    dialogs.on_shown([](const platform::ShownDialog& shown) {
        std::cout << blrun::transcript_line(shown) << std::endl;
    });
    if (options.wait)
        dialogs.on_display([&pump](const platform::DisplayBox& box, const std::function<bool()>& cancelled) {
            wait_display(pump, box, cancelled);
        });

    script::Interpreter in(services);
    in.intl = script::read_intl(profile);

    blrun::WindowLink link(dll, services, in.flags.cancel_request);
    if (!options.window_class.empty()) {
        if (!link.open(options.window_class)) usage_error("cannot register a window of class " + options.window_class);
        pump.on_peek([&link] { link.pump(0); });
    }

    if (options.has_script) {
        CancelTimer timer(in.flags.cancel_request, options.timeout);
        script::begin_menu_command(in);
        script::run_lines(in, block);
    }

    if (!options.window_class.empty() && options.serve >= 0) link.serve(options.serve);

    for (const std::string& name : options.dump) dump_variable(in, name);
    if (options.dump_all)
        for (const script::Variable& v : in.vars) dump_variable(in, v.name);
    std::cout.flush();
    return 0;
}
