#include "host/kwin/kwin_window_service.h"

#include "dll/bl_dll.h"
#include "host/compositor/window_records.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace host::kwin {
namespace {

using host::json_quote;
using host::parse_json;
using compositor::ServiceWindow;
using dbus::Message;
using dbus::MessageType;

constexpr std::string_view KWinName = "org.kde.KWin";
constexpr std::string_view ScriptingPath = "/Scripting";
constexpr std::string_view ScriptingInterface = "org.kde.kwin.Scripting";
// The object and interface the script calls; see kwin_window_script.js.
constexpr std::string_view OwnPath = "/org/baylark/KWinWindows";
constexpr std::string_view OwnInterface = "org.baylark.KWinWindows";

constexpr int CallMs = 3000;     // a call of KWin's own interface
constexpr int AnswerMs = 3000;   // the script's answer to a request
constexpr std::size_t MaxAnswer = 16u << 20;

Message string_call(std::string_view path, std::string_view interface, std::string_view member,
                    std::initializer_list<std::string_view> args)
{
    Message m = dbus::method_call(KWinName, path, interface, member);
    m.set_strings(args);
    return m;
}

bool write_file(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == text.size();
}

// The directory for the script: the session's private directory of BL-DLL (mode 0700).
std::string private_directory()
{
    const std::string dir = dll::socket_directory();
    if (dir.empty()) return {};
    for (std::size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    struct stat st{};
    // Only a real directory of this user that no one else may enter holds what KWin runs.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
        return {};
    return dir;
}

std::string replaced(std::string text, std::string_view what, std::string_view with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

KWinWindowService::KWinWindowService() = default;

KWinWindowService::~KWinWindowService()
{
    unload_script();
    if (!m_script_path.empty()) ::unlink(m_script_path.c_str());
}

bool KWinWindowService::available()
{
    if (m_tried) return m_loaded;
    m_tried = true;
    std::string problem;
    m_bus = dbus::Connection::open_session(problem);
    if (!m_bus) {
        m_problem = "KWin cannot be reached: " + problem;
        return false;
    }
    const std::string dir = private_directory();
    if (dir.empty()) {
        m_problem = "no private directory for the KWin script";
        return false;
    }
    // Named by the program's bus connection: each service of the program has its own.
    std::string connection = m_bus->unique_name();
    for (char& c : connection)
        if (c == ':' || c == '.') c = '_';
    m_plugin_base = "baylark-windows" + connection;
    m_script_path = dir + "/kwin-windows" + connection + ".js";
    if (!write_file(m_script_path, replaced(kwin_window_script(), "@BAYLARK_SERVICE@", m_bus->unique_name()))) {
        m_problem = "the KWin script cannot be written to " + m_script_path;
        return false;
    }
    if (!load_script()) {
        m_problem = m_kwin.empty() ? "KWin does not run on the session bus" : "KWin did not run the window script";
        return false;
    }
    return true;
}

bool KWinWindowService::load_script()
{
    unload_script();
    m_poll.reset();
    m_answers.clear();
    // A name of its own for each load: KWin lets go of an unloaded script's name only later.
    m_plugin = m_plugin_base + "-" + std::to_string(m_loads + 1);
    const auto loaded = m_bus->call(string_call(ScriptingPath, ScriptingInterface, "loadScript", {m_script_path, m_plugin}), CallMs);
    if (!loaded || loaded->type != MessageType::MethodReturn || loaded->signature != "i") return false;
    // The bus names who answered: KWin, the only one whose calls the program takes.
    m_kwin = loaded->sender;
    const std::int32_t id = loaded->reader().int32();
    if (id < 0) return false;
    m_loaded = true;
    ++m_loads;
    // KWin numbers its scripts by how many it holds, so after an unload a new one can get the
    // number, and the object path, of one still loaded, and cannot be run by it. start() runs
    // every loaded script that does not run yet, whatever its number.
    const bool ran = m_bus->call_ok(string_call(ScriptingPath, ScriptingInterface, "start", {}), CallMs);
    if (!ran) return false;
    // Its first call says it runs.
    std::optional<Json> hello;
    return wait_answer(0, Clock::now() + std::chrono::milliseconds(AnswerMs), hello);
}

void KWinWindowService::unload_script()
{
    if (!m_loaded || !m_bus) return;
    m_loaded = false;
    // A waiting call of the script's is let go first: the script stops.
    if (m_poll) answer(*m_poll, R"({"op":"stop"})");
    m_poll.reset();
    // Not waited for: the script is gone for the program either way.
    Message unload = string_call(ScriptingPath, ScriptingInterface, "unloadScript", {m_plugin});
    unload.flags |= dbus::NoReplyExpected;
    m_bus->send(std::move(unload));
}

bool KWinWindowService::answer(const dbus::Message& poll, std::string_view request)
{
    Message r = dbus::method_return(poll);
    r.set_strings({request});
    return m_bus->send(std::move(r)) != 0;
}

void KWinWindowService::serve()
{
    if (!m_bus) return;
    m_bus->read_available();
    while (auto m = m_bus->take()) {
        if (m->type != MessageType::MethodCall) continue;
        const bool ours = m->sender == m_kwin && m->path == OwnPath && m->interface == OwnInterface;
        if (ours && m->member == "Poll" && m->signature == "s") {
            const std::string carried = m->first_string();
            if (!carried.empty() && carried.size() <= MaxAnswer) m_answers.push_back(carried);
            // Two waiting calls: the older belongs to a script that was replaced.
            if (m_poll) answer(*m_poll, R"({"op":"stop"})");
            m_poll = std::move(*m);
            m_poll_since = Clock::now();
            continue;
        }
        if (ours && m->member == "Changed") {
            // What changed: the windows, or only their stacking (an older script says nothing).
            m_changes |= m->signature == "s" && m->first_string() == "stacking" ? compositor::change::Stacking
                                                                               : compositor::change::Windows;
            m_bus->send(dbus::method_return(*m));
            continue;
        }
        if (!(m->flags & dbus::NoReplyExpected))
            m_bus->send(dbus::error_reply(*m, ours ? "org.freedesktop.DBus.Error.UnknownMethod" : "org.freedesktop.DBus.Error.AccessDenied",
                                          "not a call this program takes"));
    }
}

bool KWinWindowService::wait_answer(int n, Clock::time_point deadline, std::optional<Json>& answer)
{
    for (;;) {
        serve();
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
            auto parsed = parse_json(*it);
            if (!parsed || parsed->number_of("n", -1) != n) continue;
            m_answers.erase(it);
            answer = std::move(parsed);
            return true;
        }
        m_answers.clear(); // answers to requests given up on
        if (m_bus->broken()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        m_bus->wait(static_cast<int>(left));
    }
}

std::optional<Json> KWinWindowService::request_once(const std::string& members)
{
    serve();
    // A call KWin has given up on (or is about to) cannot carry a request.
    if (!m_poll || Clock::now() - m_poll_since >= m_poll_lifetime) {
        if (!load_script()) return std::nullopt;
    }
    const int n = ++m_next;
    const Message poll = std::move(*m_poll);
    m_poll.reset();
    if (!answer(poll, "{\"n\":" + std::to_string(n) + "," + members + "}")) return std::nullopt;
    std::optional<Json> answer;
    if (!wait_answer(n, Clock::now() + std::chrono::milliseconds(AnswerMs), answer)) return std::nullopt;
    return answer;
}

std::optional<Json> KWinWindowService::request(const std::string& members)
{
    if (!available()) return std::nullopt;
    if (auto a = request_once(members)) return a;
    // No answer: the script is gone (KWin restarted, or it was unloaded); load it again once.
    if (m_bus->broken()) return std::nullopt;
    m_poll.reset();
    return request_once(members);
}

bool KWinWindowService::list(std::vector<ServiceWindow>& out)
{
    out.clear();
    const auto a = request(R"("op":"list")");
    const Json* windows = a ? a->get("windows") : nullptr;
    if (!windows || windows->type != Json::Type::Array) return false;
    out = compositor::windows_from_json(*windows);
    return true;
}

bool KWinWindowService::window(std::string_view key, ServiceWindow& out)
{
    const auto a = request(R"("op":"info","id":)" + json_quote(key));
    const Json* w = a && a->bool_of("ok") ? a->get("window") : nullptr;
    return w && compositor::window_from_json(*w, out);
}

std::string KWinWindowService::active()
{
    const auto a = request(R"("op":"active")");
    const Json* id = a ? a->get("id") : nullptr;
    return id ? id->text : std::string();
}

bool KWinWindowService::outputs(std::vector<compositor::ServiceOutput>& out)
{
    out.clear();
    const auto a = request(R"("op":"outputs")");
    const Json* list = a ? a->get("outputs") : nullptr;
    if (!list) return false;
    out = compositor::outputs_from_json(*list);
    return !out.empty();
}

bool KWinWindowService::stacking(std::vector<std::string>& topmost_first, std::string& active)
{
    topmost_first.clear();
    const auto a = request(R"("op":"stacking")");
    const Json* ids = a ? a->get("ids") : nullptr;
    if (!ids || ids->type != Json::Type::Array) return false;
    for (const Json& id : ids->items) topmost_first.push_back(id.text);
    const Json* on = a->get("active");
    active = on ? on->text : std::string();
    return true;
}

bool KWinWindowService::act(std::string_view key, compositor::Action action, const compositor::HideMemo& unhide)
{
    std::string members = std::string(R"("op":")") + compositor::action_name(action) + R"(","id":)" + json_quote(key);
    if (!unhide.empty()) members += R"(,"unhide":)" + unhide;
    const auto a = request(members);
    return a && a->bool_of("ok");
}

bool KWinWindowService::hide(std::string_view key, compositor::HideMemo& memo)
{
    const auto a = request(R"("op":"hide","id":)" + json_quote(key));
    if (!a || !a->bool_of("ok")) return false;
    // The flags the window had, written again here: only three booleans go back to KWin.
    memo = "[";
    const Json* m = a->get("memo");
    for (std::size_t k = 0; k < 3; ++k) {
        const bool on = m && m->type == Json::Type::Array && m->items.size() == 3 && m->items[k].type == Json::Type::Bool && m->items[k].boolean;
        memo += (k ? "," : "");
        memo += on ? "true" : "false";
    }
    memo += "]";
    return true;
}

bool KWinWindowService::place(std::string_view key, const platform::Rect& frame)
{
    const auto a = request(R"("op":"place","id":)" + json_quote(key) + ",\"x\":" + std::to_string(frame.left) +
                           ",\"y\":" + std::to_string(frame.top) + ",\"w\":" + std::to_string(frame.width()) +
                           ",\"h\":" + std::to_string(frame.height()));
    return a && a->bool_of("ok");
}

unsigned KWinWindowService::handle_events()
{
    serve();
    const unsigned changes = m_changes;
    m_changes = 0;
    return changes;
}

unsigned KWinWindowService::wait_change(int timeout_ms)
{
    if (!m_bus || m_bus->broken()) {
        // Nothing can tell of a change: the wait is a wait all the same, never a spin.
        ::poll(nullptr, 0, timeout_ms);
        return 0;
    }
    serve();
    if (m_changes == 0) {
        m_bus->wait(timeout_ms);
        serve();
    }
    return handle_events();
}

} // namespace host::kwin
