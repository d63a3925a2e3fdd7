#include "platform/memory_bl_dll.h"

#include "platform/bl_dll_strings.h"

namespace platform {

// Ids are handed out in rising order, so walking the map backwards meets the newest window first.
WindowId MemoryBlDll::find_baylark_window(WindowId skip)
{
    // Topmost first: the window added last.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        if (it->first != skip && it->second.class_name == "Peanuts24") return it->first;
    return 0;
}

bool MemoryBlDll::dodarunrun(int show, std::string_view program, std::string_view parameters)
{
    if (m_missing.contains(fold_text(program))) {
        m_dialogs.message_box(Owner::None, dll::msg::ExecutableNotFound, program, mb::SystemModal);
        return false;
    }
    if (parameters.size() > 255) return false;
    m_runs.push_back({show, std::string(program), std::string(parameters)});
    return true;
}

void MemoryBlDll::bring_win_forth(WindowId window) { post_message(window, {wm::Syscommand, sc::Restore, 0}); }

std::string MemoryBlDll::dirdllcopy_read(std::size_t size)
{
    if (size == 0) return {};
    // Right after an answered exchange: the whole directory its answer brought.
    std::string text = m_answered ? *m_answered : m_buffer;
    // An answer serves one read; the next one falls back to m_buffer.
    m_answered.reset();
    // One place is left for a terminating null: size 5 gives at most 4 characters.
    return text.substr(0, size - 1);
}

void MemoryBlDll::dirdllcopy_write(std::string_view text)
{
    const std::string whole(text.substr(0, text.find('\0')));
    m_answered.reset();
    if (m_exchanges > 0) m_reply = whole; // travels back whole with the exchange being answered
    m_buffer = whole.substr(0, 255);
}

int MemoryBlDll::win3mode(bool set, int value)
{
    if (set) m_memory_mode = value;
    return m_memory_mode;
}

std::optional<std::int32_t> MemoryBlDll::send_message(WindowId window, const ProgramMessage& m)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return std::nullopt;
    m_sent.push_back({window, m});
    m_answered.reset();
    // A handler may itself send messages, so the reply of the surrounding exchange is set aside
    // here and put back afterwards.
    std::optional<std::string> outer = std::move(m_reply);
    // Moving from an optional leaves it engaged, so without the reset an old reply would count as
    // this handler's.
    m_reply.reset();
    ++m_exchanges;
    const std::optional<std::int32_t> result = it->second.handler ? it->second.handler(m) : std::optional<std::int32_t>(0);
    --m_exchanges;
    if (result && m_reply) m_answered = m_reply;
    m_reply = std::move(outer);
    return result;
}

bool MemoryBlDll::post_message(WindowId window, const ProgramMessage& m)
{
    if (!m_windows.contains(window)) return false;
    m_posted.push_back({window, m});
    m_waiting.push_back({window, m});
    return true;
}

void MemoryBlDll::deliver_posted()
{
    while (!m_waiting.empty()) {
        // Copied out before the call because the handler may post more; those messages join this
        // same loop.
        const Delivered d = m_waiting.front();
        m_waiting.pop_front();
        auto it = m_windows.find(d.window);
        if (it != m_windows.end() && it->second.handler) it->second.handler(d.message);
    }
}

WindowId MemoryBlDll::add_window(std::string class_name, Handler handler)
{
    const WindowId id = m_next++;
    m_windows[id] = Window{std::move(class_name), std::move(handler)};
    return id;
}

void MemoryBlDll::remove_window(WindowId window)
{
    m_windows.erase(window);
    if (m_main == window) m_main = 0;
}

} // namespace platform
