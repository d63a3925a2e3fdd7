#include "host/wayland/sway_control.h"

#include "host/json_value.h"
#include "host/wayland/ipc_socket.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace host::wayland {
namespace {

constexpr char Magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t HeaderSize = sizeof Magic + 8;
constexpr std::uint32_t RunCommand = 0, Subscribe = 2, GetTree = 4;
constexpr std::uint32_t EventBit = 0x80000000u, WorkspaceEvent = EventBit | 0, WindowEvent = EventBit | 3;
constexpr std::uint32_t MessageLimit = 64u << 20;

// One message: its type and payload; nothing when the socket fails.
struct Message {
    std::uint32_t type = 0;
    std::string payload;
};
std::optional<Message> receive(int fd, std::chrono::steady_clock::time_point deadline)
{
    char header[HeaderSize];
    if (!receive_all(fd, header, sizeof header, deadline) || std::memcmp(header, Magic, sizeof Magic) != 0)
        return std::nullopt;
    Message m;
    std::uint32_t length = 0;
    std::memcpy(&length, header + sizeof Magic, 4);
    std::memcpy(&m.type, header + sizeof Magic + 4, 4);
    if (length > MessageLimit) return std::nullopt;
    m.payload.resize(length);
    if (!receive_all(fd, m.payload.data(), length, deadline)) return std::nullopt;
    return m;
}

bool send(int fd, std::uint32_t type, std::string_view payload, std::chrono::steady_clock::time_point deadline)
{
    std::string message(Magic, sizeof Magic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message.append(payload);
    return send_all(fd, message.data(), message.size(), deadline);
}

platform::Rect rect_of(const JsonValue* r)
{
    if (!r) return {};
    const int x = static_cast<int>(r->number_of("x")), y = static_cast<int>(r->number_of("y"));
    return {x, y, x + static_cast<int>(r->number_of("width")), y + static_cast<int>(r->number_of("height"))};
}

// A container that holds a window: a pid, or a shell's name for it.
bool is_view(const JsonValue& node)
{
    const std::string_view type = node.text_of("type");
    return (type == "con" || type == "floating_con") && (node.number_of("pid") > 0 || !node.text_of("shell").empty());
}

// Where a node lies: its output, its workspace and whether that workspace is the one shown.
struct Place {
    std::string output;
    std::string workspace;
    std::string shown_workspace;
};

void collect(const JsonValue& node, const Place& place, SwayTree& out)
{
    const std::string_view type = node.text_of("type");
    Place here = place;
    if (type == "output") {
        here.output = node.text_of("name");
        here.shown_workspace = node.text_of("current_workspace");
    } else if (type == "workspace") {
        here.workspace = node.text_of("name");
        // The workspace shown on an output covers what windows may cover: the output less its bars.
        if (here.workspace == here.shown_workspace) out.areas[here.output] = rect_of(node.get("rect"));
    }
    const std::string& here_output = here.output;
    const std::string& here_workspace = here.workspace;
    if (is_view(node)) {
        CompositorView v;
        v.id = static_cast<std::int64_t>(node.number_of("id"));
        v.pid = static_cast<int>(node.number_of("pid"));
        v.title = node.text_of("name");
        v.app_id = node.text_of("app_id");
        if (const JsonValue* props = node.get("window_properties"); v.app_id.empty() && props)
            v.app_id = props->text_of("class");
        // The title bar lies above the container's rectangle; the window's own part inside it.
        const platform::Rect rect = rect_of(node.get("rect"));
        const platform::Rect deco = rect_of(node.get("deco_rect"));
        const platform::Rect window = rect_of(node.get("window_rect"));
        v.outer = {rect.left, rect.top - deco.height(), rect.right, rect.bottom};
        v.frame_left = window.left;
        v.frame_right = rect.width() - window.right;
        v.frame_top = deco.height() + window.top;
        v.frame_bottom = rect.height() - window.bottom;
        v.output = here_workspace == "__i3_scratch" ? std::string() : here_output;
        v.floating = type == "floating_con";
        v.minimized = here_workspace == "__i3_scratch";
        v.maximized = node.number_of("fullscreen_mode") != 0;
        // Shown: on the workspace its output shows (also when a full-screen window covers it).
        v.shown = here_workspace == here.shown_workspace;
        v.inhibits_idle = node.bool_of("inhibit_idle");
        out.views.push_back(std::move(v));
    }
    for (const char* list : {"nodes", "floating_nodes"})
        if (const JsonValue* children = node.get(list))
            for (const JsonValue& child : children->items) collect(child, here, out);
}

// A change that alters what the tree says of the windows' states (a focus or title change
// does not: the window protocol tells of those).
bool changes_states(std::uint32_t type, const std::string& payload)
{
    // sway writes the change first: it is read without the container that follows (a focus
    // change, the commonest, is two of them).
    const std::size_t key = payload.find("\"change\"");
    const std::size_t open = key == std::string::npos ? key : payload.find('"', payload.find(':', key));
    const std::size_t close = open == std::string::npos ? open : payload.find('"', open + 1);
    if (close == std::string::npos) return true;
    const std::string_view change = std::string_view(payload).substr(open + 1, close - open - 1);
    if (type == WindowEvent) return change != "focus" && change != "title" && change != "mark" && change != "urgent";
    if (type == WorkspaceEvent) return change != "rename" && change != "urgent" && change != "reload";
    return false;
}

} // namespace

std::unique_ptr<SwayControl> SwayControl::open()
{
    const char* path = std::getenv("SWAYSOCK");
    struct stat st {};
    if (!path || !*path || ::stat(path, &st) != 0 || !S_ISSOCK(st.st_mode)) return nullptr;
    std::unique_ptr<SwayControl> s(new SwayControl);
    s->m_path = path;
    return s;
}

void SwayControl::subscribe()
{
    if (m_subscribed) return;
    m_subscribed = true;
    m_events = connect_socket(m_path);
    if (m_events < 0) return;
    const auto answer = ask(m_events, Subscribe, R"(["window","workspace"])");
    const auto result = answer ? parse_json(*answer) : std::nullopt;
    if (!result || !result->bool_of("success")) {
        ::close(m_events);
        m_events = -1;
    }
    // What was read before the subscription may have changed unseen.
    m_states.reset();
}

std::optional<std::string> SwayControl::ask(std::uint32_t type, std::string_view payload)
{
    if (m_fd < 0) m_fd = connect_socket(m_path);
    if (m_fd < 0) return std::nullopt;
    auto answer = ask(m_fd, type, payload);
    if (!answer) {
        // A broken connection is made again at the next question.
        ::close(m_fd);
        m_fd = -1;
    }
    return answer;
}

template <typename Change> void SwayControl::note(std::int64_t id, Change change)
{
    if (!m_states) return;
    for (CompositorView& v : *m_states)
        if (v.id == id) change(v);
}

SwayControl::~SwayControl()
{
    if (m_fd >= 0) ::close(m_fd);
    if (m_events >= 0) ::close(m_events);
}

std::optional<std::string> SwayControl::ask(int fd, std::uint32_t type, std::string_view payload)
{
    const auto deadline = std::chrono::steady_clock::now() + AnswerLimit;
    if (!send(fd, type, payload, deadline)) return std::nullopt;
    // Events may come before the answer on a subscribed socket.
    for (;;) {
        auto m = receive(fd, deadline);
        if (!m) return std::nullopt;
        if (m->type == type) return std::move(m->payload);
        if (m->type & EventBit) m_states.reset();
    }
}

bool SwayControl::run(const std::string& command)
{
    const auto answer = ask(RunCommand, command);
    const auto results = answer ? parse_json(*answer) : std::nullopt;
    if (!results || results->type != JsonValue::Type::Array) return false;
    for (const JsonValue& r : results->items)
        if (!r.bool_of("success")) return false;
    return true;
}

bool SwayControl::take_events()
{
    if (m_events < 0) return false;
    bool changed = false;
    for (;;) {
        pollfd p{m_events, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        auto m = receive(m_events, std::chrono::steady_clock::now() + AnswerLimit);
        if (!m) {
            // The compositor went: nothing more will come, and the states are read each time.
            ::close(m_events);
            m_events = -1;
            m_states.reset();
            return true;
        }
        if (changes_states(m->type, m->payload)) {
            m_states.reset();
            changed = true;
        }
    }
    return changed;
}

SwayTree SwayControl::read_tree(const JsonValue& tree)
{
    SwayTree out;
    collect(tree, Place{}, out);
    return out;
}

std::optional<std::vector<CompositorView>> SwayControl::views(Freshness freshness)
{
    if (freshness == Freshness::States) subscribe();
    take_events();
    // Without the events nothing tells when the states change: they are read each time.
    if (freshness == Freshness::States && m_states && m_events >= 0) return m_states;
    const auto answer = ask(GetTree, "");
    const auto tree = answer ? parse_json(*answer) : std::nullopt;
    if (!tree) return std::nullopt;
    SwayTree read = read_tree(*tree);
    m_areas = std::move(read.areas);
    m_states = std::move(read.views);
    return m_states;
}

bool SwayControl::place(const CompositorView& view, const platform::Rect& outer)
{
    // The size first: sway resizes a floating window about its centre.
    const std::string con = "[con_id=" + std::to_string(view.id) + "] ";
    if (!run(con + "floating enable, resize set " + std::to_string(outer.width()) + " " + std::to_string(outer.height()) +
             ", move absolute position " + std::to_string(outer.left) + " " + std::to_string(outer.top)))
        return false;
    note(view.id, [&](CompositorView& v) {
        v.floating = true;
        v.outer = outer;
    });
    return true;
}

bool SwayControl::set_minimized(const CompositorView& view, bool on)
{
    const std::string con = "[con_id=" + std::to_string(view.id) + "] ";
    if (on) {
        if (view.minimized) return true;
        m_was_floating[view.id] = view.floating;
        if (!run(con + "move scratchpad")) return false;
        note(view.id, [](CompositorView& v) {
            v.minimized = v.floating = true;
            v.output.clear();
        });
        return true;
    }
    if (!view.minimized) return true;
    // Shown again as it was: a tiled window goes back into the tiling.
    const auto it = m_was_floating.find(view.id);
    const bool floating = it != m_was_floating.end() && it->second;
    if (it != m_was_floating.end()) m_was_floating.erase(it);
    if (!run(con + "scratchpad show" + (floating ? "" : ", floating disable"))) return false;
    // Where it is shown again, only a new reading tells.
    m_states.reset();
    return true;
}

bool SwayControl::set_maximized(const CompositorView& view, bool on)
{
    if (view.maximized == on) return true;
    if (!run("[con_id=" + std::to_string(view.id) + "] fullscreen " + (on ? "enable" : "disable"))) return false;
    note(view.id, [on](CompositorView& v) { v.maximized = on; });
    return true;
}

std::optional<platform::Rect> SwayControl::usable_area(const std::string& output)
{
    // The tree tells (get_workspaces would write every workspace's windows again).
    if (m_areas.empty() && !views(Freshness::States)) return std::nullopt;
    const auto it = m_areas.find(output);
    if (it == m_areas.end()) return std::nullopt;
    return it->second;
}

bool SwayControl::idle_inhibited()
{
    const auto list = views(Freshness::Places);
    if (!list) return false;
    for (const CompositorView& v : *list)
        if (v.inhibits_idle) return true;
    return false;
}

} // namespace host::wayland
