// Where this session's shared items and sockets live, and their removal at its end.
#include "dll/attachment.h"
#include "dll/endpoint.h"
#include "dll/state_record.h"

#include <sys/mman.h>

namespace dll {

std::string shared_memory_name()
{
    // Asking for the name attaches the items first; it comes back empty when this process holds
    // only a private copy.
    const std::string name = attachment().state.object_name();
    return name.empty() ? state_name() : name;
}

std::string socket_directory() { return runtime_directory(); }

void remove_session()
{
    Attachment& a = attachment();
    // The handles are copied out first, so that unregister_window runs without a.lock held.
    std::vector<std::uint32_t> own;
    {
        std::lock_guard g(a.lock);
        for (const auto& [window, handler] : a.handlers) own.push_back(window);
    }
    for (std::uint32_t w : own) unregister_window(w);
    {
        std::lock_guard g(a.lock);
        a.close_all();
    }
    const std::string name = a.state.object_name();
    // The object in use may bear a random name, so the usual name is unlinked as well.
    if (!name.empty()) ::shm_unlink(name.c_str());
    ::shm_unlink(state_name().c_str());
    const std::string dir = runtime_directory();
    ::unlink(state_record_path().c_str());
    ::unlink((dir + "/state.lock").c_str());
    ::rmdir(dir.c_str());
}

void with_state_locked(const std::function<void()>& fn)
{
    // When the lock cannot be had in time, fn is not run.
    attachment().state.locked([&](SharedState&) { fn(); });
}

} // namespace dll
