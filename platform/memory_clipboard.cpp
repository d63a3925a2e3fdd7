/*
 * Keeps one text and a flag for other data; open fails while the clipboard is already open or held
 * elsewhere.
 */
#include "platform/memory_clipboard.h"

namespace platform {

bool MemoryClipboard::open()
{
    if (m_held_elsewhere || m_open) return false;
    m_open = true;
    return true;
}

void MemoryClipboard::empty()
{
    m_has_text = false;
    m_other = false;
    m_text.clear();
}

void MemoryClipboard::set_text(std::string text)
{
    m_has_text = true;
    m_text = std::move(text);
}

void MemoryClipboard::put_other_data()
{
    empty();
    m_other = true;
}

} // namespace platform
