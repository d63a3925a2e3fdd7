/*
 * Reads Hyprland's windows and monitors as JSON and places windows with dispatcher commands, all
 * over its request socket. open() settles the socket's path, and ask() then connects anew for each
 * request. views() asks for both lists, fills m_areas with the usable part of each monitor on the
 * way, and has views_of() build the result. usable_area() answers from m_areas, so it is as old as
 * the last successful views(). place() addresses a window by the id that views_of() read.
 */
#include "host/wayland/hyprland_control.h"

#include "host/json_value.h"
#include "host/wayland/ipc_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace host::wayland {
namespace {

constexpr std::size_t AnswerSizeLimit = 64u << 20;

bool is_socket(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A pair [a, b] of numbers.
bool pair_of(const JsonValue* v, int& a, int& b)
{
    // A missing or odd-sized array leaves a and b untouched, so the zeros set by the caller stand.
    if (!v || v->items.size() != 2) return false;
    a = static_cast<int>(v->items[0].number);
    b = static_cast<int>(v->items[1].number);
    return true;
}

// Undoes the hexadecimal reading in views_of(), giving the form by which dispatchers select a
// window. Digits come from the low end and go in front: 0x5a3 builds 3, a3, 5a3 and ends as
// address:0x5a3. The unsigned cast makes the shift bring in zeros, so the loop also ends for a
// negative id, and an id of 0 still gets its one digit.
std::string address_of(const CompositorView& view)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string digits;
    for (auto v = static_cast<std::uint64_t>(view.id); v != 0 || digits.empty(); v >>= 4) digits.insert(digits.begin(), Hex[v & 0xF]);
    return "address:0x" + digits;
}

} // namespace

std::unique_ptr<HyprlandControl> HyprlandControl::open()
{
    const char* signature = std::getenv("HYPRLAND_INSTANCE_SIGNATURE");
    // The signature must be a single path component; a slash in it would make the paths below lead
    // to some other directory.
    if (!signature || !*signature || std::string_view(signature).find('/') != std::string_view::npos) return nullptr;
    std::unique_ptr<HyprlandControl> h(new HyprlandControl);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string current = std::string(runtime && *runtime ? runtime : "") + "/hypr/" + signature + "/.socket.sock";
    const std::string older = std::string("/tmp/hypr/") + signature + "/.socket.sock";
    // The runtime directory wins over /tmp. When the variable is unset, current would start at the
    // root directory, so it is not tried.
    if (runtime && *runtime && is_socket(current)) h->m_path = current;
    else if (is_socket(older)) h->m_path = older;
    else return nullptr;
    return h;
}

std::optional<std::string> HyprlandControl::ask(const std::string& request)
{
    // One request per connection: Hyprland answers and closes, and it stops for a connection
    // left open, so each is closed at once.
    const int fd = connect_socket(m_path);
    if (fd < 0) return std::nullopt;
    // One deadline for sending and receiving together, counted from when the connection stands.
    // views() makes two requests and so can take twice AnswerLimit.
    const Deadline deadline = std::chrono::steady_clock::now() + AnswerLimit;
    std::optional<std::string> answer;
    if (send_all(fd, request.data(), request.size(), deadline)) {
        ::shutdown(fd, SHUT_WR);
        answer = receive_to_end(fd, deadline, AnswerSizeLimit);
    }
    ::close(fd);
    return answer;
}

std::vector<CompositorView> HyprlandControl::views_of(const JsonValue& clients, const JsonValue& monitors)
{
    // Clients name their monitor by number, while a view carries the output's name. A number not
    // found here leaves the view's output empty.
    std::map<int, std::string> names;
    for (const JsonValue& m : monitors.items) names[static_cast<int>(m.number_of("id", -1))] = m.text_of("name");
    std::vector<CompositorView> out;
    for (const JsonValue& c : clients.items) {
        if (!c.bool_of("mapped", true)) continue;
        CompositorView v;
        // The window's address is its number, written in hexadecimal.
        v.id = static_cast<std::int64_t>(std::strtoull(std::string(c.text_of("address")).c_str(), nullptr, 16));
        v.pid = static_cast<int>(c.number_of("pid"));
        v.title = c.text_of("title");
        v.app_id = c.text_of("class");
        // Right and bottom are the edges just past the window: at [100, 50] with size [800, 600]
        // the rectangle is 100, 50, 900, 650.
        int x = 0, y = 0, w = 0, h = 0;
        pair_of(c.get("at"), x, y);
        pair_of(c.get("size"), w, h);
        // Hyprland draws its borders outside the window: the outer rectangle is the window's.
        v.outer = {x, y, x + w, y + h};
        const auto monitor = names.find(static_cast<int>(c.number_of("monitor", -1)));
        v.output = monitor == names.end() ? std::string() : monitor->second;
        v.floating = c.bool_of("floating");
        v.shown = !c.bool_of("hidden");
        const JsonValue* fullscreen = c.get("fullscreen");
        // The value is accepted as a boolean or as a number; true or anything but 0 counts as
        // maximized.
        v.maximized = fullscreen && (fullscreen->boolean || fullscreen->number != 0);
        out.push_back(std::move(v));
    }
    return out;
}

std::optional<std::vector<CompositorView>> HyprlandControl::views(Freshness)
{
    // No events tell of a change: each reading asks.
    const auto clients_text = ask("j/clients");
    const auto monitors_text = ask("j/monitors");
    const auto clients = clients_text ? parse_json(*clients_text) : std::nullopt;
    const auto monitors = monitors_text ? parse_json(*monitors_text) : std::nullopt;
    // Checked before m_areas is cleared, so a failed reading leaves the areas of the previous one
    // in place.
    if (!clients || !monitors) return std::nullopt;
    m_areas.clear();
    for (const JsonValue& m : monitors->items) {
        // x, y, width, height, and what bars reserve: left, top, right, bottom.
        const int x = static_cast<int>(m.number_of("x")), y = static_cast<int>(m.number_of("y"));
        const int w = static_cast<int>(m.number_of("width")), h = static_cast<int>(m.number_of("height"));
        // Nothing is taken as reserved unless the list has exactly four entries.
        int reserve[4] = {0, 0, 0, 0};
        if (const JsonValue* r = m.get("reserved"); r && r->items.size() == 4)
            for (int k = 0; k < 4; ++k) reserve[k] = static_cast<int>(r->items[static_cast<std::size_t>(k)].number);
        // A 1920 × 1080 monitor at 1920, 0 with 30 reserved at the top gives 1920, 30, 3840, 1080.
        m_areas[std::string(m.text_of("name"))] = {x + reserve[0], y + reserve[1], x + w - reserve[2], y + h - reserve[3]};
    }
    return views_of(*clients, *monitors);
}

bool HyprlandControl::place(const CompositorView& view, const platform::Rect& outer)
{
    const std::string window = address_of(view);
    // All steps travel in one request. A tiled window is made floating first, since its layout
    // would otherwise decide its place. An outer rectangle of 100, 50, 900, 650 becomes a resize
    // to 800 600 and then a move to 100 50.
    std::string batch = "[[BATCH]]";
    if (!view.floating) batch += "dispatch setfloating " + window + ";";
    batch += "dispatch resizewindowpixel exact " + std::to_string(outer.width()) + " " + std::to_string(outer.height()) +
             "," + window + ";dispatch movewindowpixel exact " + std::to_string(outer.left) + " " +
             std::to_string(outer.top) + "," + window;
    const auto answer = ask(batch);
    // Each dispatcher answers "ok"; anything else is a refusal.
    if (!answer || answer->empty()) return false;
    // Goes through the answer line by line and skips blank ones, so "ok", an empty line and "ok"
    // pass. One other line makes the whole call false, though some of the steps may have been
    // carried out by then.
    for (std::size_t at = 0; at < answer->size();) {
        const std::size_t end = answer->find_first_of("\n", at);
        std::string_view line = std::string_view(*answer).substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line != "ok") return false;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return true;
}

std::optional<platform::Rect> HyprlandControl::usable_area(const std::string& output)
{
    // With no areas yet, views() is called just to fill them. Once there are some they are not
    // refreshed here, so a caller that needs current bars calls views() first.
    if (m_areas.empty() && !views(Freshness::Places)) return std::nullopt;
    const auto it = m_areas.find(output);
    if (it == m_areas.end()) return std::nullopt;
    return it->second;
}

} // namespace host::wayland
