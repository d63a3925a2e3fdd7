#include "host/wayland/toplevel_list.h"

#include "wlr-foreign-toplevel-client.h"

#include <algorithm>

namespace host::wayland {
namespace {

constexpr std::uint32_t ManagerVersion = 3;

Toplevel& toplevel_of(void* data) { return *static_cast<Toplevel*>(data); }
ToplevelList& list_of(void* data) { return *toplevel_of(data).list; }

void on_title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title)
{
    toplevel_of(data).title = title ? title : "";
    list_of(data).changed();
}
void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id)
{
    toplevel_of(data).app_id = app_id ? app_id : "";
    list_of(data).changed();
}
void on_output_enter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output)
{
    auto& outputs = toplevel_of(data).outputs;
    if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) outputs.push_back(output);
}
void on_output_leave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output)
{
    auto& outputs = toplevel_of(data).outputs;
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
}
void on_state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state)
{
    Toplevel& t = toplevel_of(data);
    const bool was_active = t.activated;
    t.maximized = t.minimized = t.activated = t.fullscreen = false;
    const auto* v = static_cast<const std::uint32_t*>(state->data);
    for (std::size_t k = 0; k < state->size / sizeof(std::uint32_t); ++k) {
        switch (v[k]) {
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED: t.maximized = true; break;
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED: t.minimized = true; break;
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED: t.activated = true; break;
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN: t.fullscreen = true; break;
        default: break;
        }
    }
    list_of(data).state_changed(t, was_active);
}
void on_done(void* data, zwlr_foreign_toplevel_handle_v1*) { list_of(data).completed(toplevel_of(data)); }
void on_closed(void* data, zwlr_foreign_toplevel_handle_v1*) { list_of(data).closed(toplevel_of(data)); }
void on_parent(void* data, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1* parent)
{
    ToplevelList& list = list_of(data);
    toplevel_of(data).parent = parent ? list.id_of(parent) : 0;
    list.changed();
}
const zwlr_foreign_toplevel_handle_v1_listener HandleListener{on_title, on_app_id, on_output_enter, on_output_leave,
                                                              on_state, on_done,   on_closed,       on_parent};

void on_toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
{
    static_cast<ToplevelList*>(data)->add(handle);
}
void on_finished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener ManagerListener{on_toplevel, on_finished};

} // namespace

ToplevelList::ToplevelList(Connection& connection) : m_conn(connection)
{
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        m_conn.bind(&zwlr_foreign_toplevel_manager_v1_interface, ManagerVersion));
    if (m_manager) zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &ManagerListener, this);
}

ToplevelList::~ToplevelList()
{
    for (const auto& t : m_toplevels) zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    if (m_manager) zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
}

Toplevel& ToplevelList::add(zwlr_foreign_toplevel_handle_v1* handle)
{
    auto t = std::make_unique<Toplevel>();
    t->id = m_next_id++;
    t->handle = handle;
    t->list = this;
    t->age = m_announcing ? m_first_age-- : m_next_age++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &HandleListener, t.get());
    m_toplevels.push_back(std::move(t));
    ++m_changes;
    return *m_toplevels.back();
}

void ToplevelList::state_changed(Toplevel& t, bool was_active)
{
    ++m_changes;
    if (!t.activated || was_active) return;
    m_activated.erase(std::remove(m_activated.begin(), m_activated.end(), t.id), m_activated.end());
    m_activated.insert(m_activated.begin(), t.id);
}

void ToplevelList::completed(Toplevel& t)
{
    ++m_changes;
    if (t.complete) return;
    t.complete = true;
    if (on_complete) on_complete(t);
}

void ToplevelList::closed(Toplevel& t)
{
    const platform::DesktopWindow id = t.id;
    m_activated.erase(std::remove(m_activated.begin(), m_activated.end(), id), m_activated.end());
    for (const auto& other : m_toplevels)
        if (other->parent == id) other->parent = 0;
    zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
    m_toplevels.erase(std::remove_if(m_toplevels.begin(), m_toplevels.end(), [&](const auto& p) { return p.get() == &t; }),
                      m_toplevels.end());
    ++m_changes;
}

platform::DesktopWindow ToplevelList::id_of(zwlr_foreign_toplevel_handle_v1* handle) const
{
    for (const auto& t : m_toplevels)
        if (t->handle == handle) return t->id;
    return 0;
}

std::vector<const Toplevel*> ToplevelList::topmost_first() const
{
    std::vector<const Toplevel*> out;
    out.reserve(m_toplevels.size());
    // The active one leads even when its activation came before this program looked.
    if (const Toplevel* a = find(active())) out.push_back(a);
    for (platform::DesktopWindow id : m_activated)
        if (const Toplevel* t = find(id); t && t->complete && !t->activated) out.push_back(t);
    std::vector<const Toplevel*> rest;
    for (const auto& t : m_toplevels)
        if (t->complete && !t->activated && std::find(m_activated.begin(), m_activated.end(), t->id) == m_activated.end())
            rest.push_back(t.get());
    std::sort(rest.begin(), rest.end(), [](const Toplevel* a, const Toplevel* b) { return a->age > b->age; });
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

const Toplevel* ToplevelList::find(platform::DesktopWindow id) const
{
    if (id == 0) return nullptr;
    for (const auto& t : m_toplevels)
        if (t->id == id) return t.get();
    return nullptr;
}

Toplevel* ToplevelList::find_mutable(platform::DesktopWindow id) { return const_cast<Toplevel*>(find(id)); }

platform::DesktopWindow ToplevelList::active() const
{
    for (const auto& t : m_toplevels)
        if (t->complete && t->activated) return t->id;
    return 0;
}

bool ToplevelList::close(platform::DesktopWindow id)
{
    Toplevel* t = find_mutable(id);
    if (!t) return false;
    zwlr_foreign_toplevel_handle_v1_close(t->handle);
    return true;
}

bool ToplevelList::set_minimized(platform::DesktopWindow id, bool on)
{
    Toplevel* t = find_mutable(id);
    if (!t) return false;
    if (on) zwlr_foreign_toplevel_handle_v1_set_minimized(t->handle);
    else zwlr_foreign_toplevel_handle_v1_unset_minimized(t->handle);
    return true;
}

bool ToplevelList::set_maximized(platform::DesktopWindow id, bool on)
{
    Toplevel* t = find_mutable(id);
    if (!t) return false;
    if (on) zwlr_foreign_toplevel_handle_v1_set_maximized(t->handle);
    else zwlr_foreign_toplevel_handle_v1_unset_maximized(t->handle);
    return true;
}

bool ToplevelList::activate(platform::DesktopWindow id)
{
    Toplevel* t = find_mutable(id);
    if (!t || !m_conn.seat()) return false;
    zwlr_foreign_toplevel_handle_v1_activate(t->handle, m_conn.seat());
    return true;
}

} // namespace host::wayland
