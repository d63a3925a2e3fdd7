/*
 * Serves messages, environment variables, profile values and file contents from memory; a missing
 * name yields nothing or the caller's fallback.
 */
#include "platform/memory_services.h"

#include "platform/dos_names.h"

#include <thread>

namespace platform {

bool MemoryMessagePump::dispatch_one()
{
    // A hook that runs every time keeps the pump raised: it may post at any moment.
    if (!m_on_peek || m_peek == Peek::WhenRaised) lower_waiting();
    // Runs after the lowering, so a post from the hook raises the pump again, and before the empty
    // check, so this call can dispatch it.
    if (m_on_peek) m_on_peek();
    if (m_queue.empty()) return false;
    raise_waiting(); // more may wait behind it
    // Taken off the queue before it runs, so a handler that posts or dispatches again does not
    // meet itself.
    auto message = std::move(m_queue.front());
    m_queue.pop_front();
    message();
    return true;
}

void MemoryMessagePump::wait_message(int timeout_ms)
{
    // Sleeps the full time once begun: no post cuts it short.
    if (m_queue.empty() && timeout_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
}

std::optional<std::string> MemoryEnvironment::get(std::string_view name) const
{
    auto it = m_vars.find(name);
    if (it == m_vars.end()) return std::nullopt;
    return it->second;
}

std::string MemoryProfile::get_string(std::string_view section, std::string_view key, std::string_view fallback)
{
    // Section "Fonts" with key "Size" is looked up as "FONTS\nSIZE", the form write_string stores.
    auto it = m_values.find(upper_text(section) + '\n' + upper_text(key));
    return it == m_values.end() ? std::string(fallback) : it->second;
}

bool MemoryProfile::write_string(std::string_view section, std::string_view key, std::string_view value)
{
    if (m_read_only) return false;
    m_values[upper_text(section) + '\n' + upper_text(key)] = std::string(value);
    return true;
}

std::optional<std::string> MemoryFileReader::read_file(std::string_view name)
{
    auto it = m_files.find(name);
    if (it == m_files.end()) return std::nullopt;
    return it->second;
}

} // namespace platform
