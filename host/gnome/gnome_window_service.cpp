#include "host/gnome/gnome_window_service.h"

#include "host/compositor/window_records.h"

#include <poll.h>

namespace host::gnome {
namespace {

using dbus::Message;
using dbus::MessageType;

constexpr std::string_view ServiceName = "org.baylark.Windows";
constexpr std::string_view ServicePath = "/org/baylark/Windows";
constexpr std::string_view ServiceInterface = "org.baylark.Windows1";
constexpr int CallMs = 3000;

Message request(std::string_view member) { return dbus::method_call(ServiceName, ServicePath, ServiceInterface, member); }

Message request(std::string_view member, std::initializer_list<std::string_view> args)
{
    Message m = request(member);
    m.set_strings(args);
    return m;
}

} // namespace

bool GnomeWindowService::available()
{
    if (!m_owner.empty() && m_bus && !m_bus->broken()) return true;
    if (!m_bus_tried) {
        m_bus_tried = true;
        std::string problem;
        m_bus = dbus::Connection::open_session(problem);
        if (!m_bus) {
            m_problem = "GNOME Shell cannot be reached: " + problem;
            return false;
        }
    }
    if (!m_bus || m_bus->broken()) return false;
    const auto owner = m_bus->name_owner(ServiceName, CallMs);
    if (!owner) {
        m_problem = "GNOME Shell lists no windows to other programs without Baylark's extension: enable it with "
                    "\"gnome-extensions enable " + std::string(ExtensionName) +
                    "\" (after installing it, log out and in again first)";
        return false;
    }
    m_owner = *owner;
    m_problem.clear();
    m_bus->add_match("type='signal',interface='org.baylark.Windows1',member='Changed',path='/org/baylark/Windows'");
    return true;
}

std::optional<Message> GnomeWindowService::call(Message m)
{
    if (!available()) return std::nullopt;
    auto r = m_bus->call(std::move(m), CallMs);
    if (r && r->type == MessageType::Error && r->error_name == "org.freedesktop.DBus.Error.ServiceUnknown") {
        // The extension was disabled, or GNOME Shell restarted: look for it again next time.
        m_owner.clear();
        return std::nullopt;
    }
    if (!r || r->type != MessageType::MethodReturn) return std::nullopt;
    return r;
}

std::optional<std::string> GnomeWindowService::string_answer(Message m)
{
    auto r = call(std::move(m));
    if (!r || r->signature != "s") return std::nullopt;
    return r->first_string();
}

bool GnomeWindowService::list(std::vector<compositor::ServiceWindow>& out)
{
    out.clear();
    const auto text = string_answer(request("List"));
    const auto json = text ? host::parse_json(*text) : std::nullopt;
    if (!json || json->type != host::JsonValue::Type::Array) return false;
    out = compositor::windows_from_json(*json);
    return true;
}

bool GnomeWindowService::window(std::string_view key, compositor::ServiceWindow& out)
{
    const auto text = string_answer(request("Window", {key}));
    const auto json = text && !text->empty() ? host::parse_json(*text) : std::nullopt;
    return json && compositor::window_from_json(*json, out);
}

std::string GnomeWindowService::active() { return string_answer(request("Active")).value_or(""); }

bool GnomeWindowService::outputs(std::vector<compositor::ServiceOutput>& out)
{
    const auto text = string_answer(request("Outputs"));
    const auto json = text ? host::parse_json(*text) : std::nullopt;
    if (!json) return false;
    out = compositor::outputs_from_json(*json);
    return !out.empty();
}

bool GnomeWindowService::stacking(std::vector<std::string>& topmost_first, std::string& active)
{
    topmost_first.clear();
    const auto text = string_answer(request("Stacking"));
    const auto json = text ? host::parse_json(*text) : std::nullopt;
    const host::JsonValue* ids = json ? json->get("ids") : nullptr;
    if (!ids || ids->type != host::JsonValue::Type::Array) return false;
    for (const host::JsonValue& id : ids->items) topmost_first.push_back(id.text);
    const host::JsonValue* on = json->get("active");
    active = on ? on->text : std::string();
    return true;
}

bool GnomeWindowService::act(std::string_view key, compositor::Action action, const compositor::HideMemo& unhide)
{
    const auto r = call(request("Act", {compositor::action_name(action), key, unhide}));
    return r && r->signature == "b" && r->reader().boolean();
}

bool GnomeWindowService::hide(std::string_view key, compositor::HideMemo& memo)
{
    const auto text = string_answer(request("Hide", {key}));
    if (!text || text->empty()) return false;
    memo = *text;
    return true;
}

bool GnomeWindowService::place(std::string_view key, const platform::Rect& frame)
{
    Message m = request("Place");
    m.signature = "siiii";
    dbus::Writer w;
    w.string(key);
    w.int32(frame.left);
    w.int32(frame.top);
    w.int32(frame.width());
    w.int32(frame.height());
    m.body = w.take();
    const auto r = call(std::move(m));
    return r && r->signature == "b" && r->reader().boolean();
}

unsigned GnomeWindowService::handle_events()
{
    if (m_bus) {
        m_bus->read_available();
        while (auto m = m_bus->take()) {
            // Only the extension's own GNOME Shell tells of changes.
            if (m->type == MessageType::Signal && m->member == "Changed" && !m_owner.empty() && m->sender == m_owner)
                m_changes |= m->signature == "s" && m->first_string() == "stacking" ? compositor::change::Stacking
                                                                                   : compositor::change::Windows;
            else if (m->type == MessageType::MethodCall && !(m->flags & dbus::NoReplyExpected))
                m_bus->send(dbus::error_reply(*m, "org.freedesktop.DBus.Error.UnknownMethod", "not a call this program takes"));
        }
    }
    const unsigned changes = m_changes;
    m_changes = 0;
    return changes;
}

unsigned GnomeWindowService::wait_change(int timeout_ms)
{
    if (!m_bus || m_bus->broken()) {
        ::poll(nullptr, 0, timeout_ms); // nothing can tell of a change: a wait all the same
        return 0;
    }
    if (const unsigned changes = handle_events()) return changes;
    m_bus->wait(timeout_ms);
    return handle_events();
}

} // namespace host::gnome
