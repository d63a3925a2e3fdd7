#include "dll/shared_state.h"

#include "dll/endpoint.h"
#include "dll/registry.h"
#include "dll/shared_buffer.h"
#include "dll/state_object.h"
#include "dll/state_record.h"

#include <cerrno>
#include <csignal>
#include <sys/mman.h>

namespace bldll {

bool process_alive(int pid)
{
    if (pid <= 0) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

void repair(SharedState& s)
{
    repair_buffer(s);
    repair_registry(s);
}

StateMap::StateMap() { attach(); }

void StateMap::attach()
{
    SharedState* state = nullptr;
    std::string name;
    const std::string dir = runtime_directory();
    if (prepare_runtime_directory(dir)) {
        const std::string record = dir + "/state";
        for (int attempt = 0; attempt < 3 && !state; ++attempt) {
            if (auto recorded = read_record(record); recorded && open_object(*recorded, state) == Open::Sound) {
                name = *recorded;
                break;
            }
            const SetUpLock guard(dir + "/state.lock");
            if (!guard.held()) break;
            // Another process may have made it meanwhile.
            if (auto recorded = read_record(record)) {
                const Open o = open_object(*recorded, state);
                if (o == Open::Sound) {
                    name = *recorded;
                    break;
                }
                if (o == Open::Damaged) ::shm_unlink(recorded->c_str()); // replaced, never trusted
            }
            // A fresh object: the usual name first; a random one when someone else holds it.
            std::string fresh = state_name();
            for (int k = 0; k < 8 && !state; ++k) {
                const Make m = make_object(fresh, state);
                if (m == Make::Failed) break;
                if (m == Make::Exists) {
                    const Open o = open_object(fresh, state);
                    if (o == Open::Damaged) {
                        ::shm_unlink(fresh.c_str());
                        continue;
                    }
                    if (o != Open::Sound) {
                        fresh = random_state_name();
                        continue;
                    }
                }
            }
            if (state && !write_record(record, fresh)) {
                ::munmap(state, sizeof(SharedState));
                state = nullptr;
                break;
            }
            if (state) name = fresh;
        }
    }
    m_shared = state != nullptr;
    if (!state) {
        // Nothing shared can be had: this process keeps its items to itself.
        state = new SharedState{};
        init_state(*state);
    }
    m_name = m_shared ? name : std::string();
    // A replaced mapping is kept: another thread may still be reading from it.
    m_state.store(state, std::memory_order_release);
}

SharedState& StateMap::items()
{
    SharedState* s = m_state.load(std::memory_order_acquire);
    if (header_sound(*s)) return *s;
    std::function<void(SharedState&)> replaced;
    {
        std::lock_guard g(m_attach);
        s = m_state.load(std::memory_order_acquire);
        if (header_sound(*s)) return *s;
        attach();
        s = m_state.load(std::memory_order_acquire);
        replaced = m_replaced;
    }
    if (replaced) replaced(*s);
    return *s;
}

std::string StateMap::object_name()
{
    items();
    return object_name_now();
}

std::string StateMap::object_name_now()
{
    std::lock_guard g(m_attach);
    return m_name;
}

void StateMap::on_replaced(std::function<void(SharedState&)> fn)
{
    std::lock_guard g(m_attach);
    m_replaced = std::move(fn);
}

} // namespace bldll
