/*
 * Hands waiting events to the handler in order; without a handler they are dropped but still
 * counted.
 */
#include "platform/memory_input_activity.h"

namespace platform {

int MemoryInputActivity::handle_pending()
{
    std::vector<InputEvent> events;
    // Events added by a handler wait for the next call.
    events.swap(m_waiting);
    if (m_handler)
        for (const InputEvent& e : events) m_handler(e);
    return static_cast<int>(events.size());
}

} // namespace platform
