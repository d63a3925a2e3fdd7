// The in-memory clipboard: a text, other data, or nothing; another program may hold it open.
#pragma once
#include "platform/clipboard.h"

namespace platform {

class MemoryClipboard : public Clipboard {
public:
    bool open() override;
    void close() override { m_open = false; }
    bool has_text() override { return m_has_text; }
    bool has_other_data() override { return m_other; }
    std::string text() override { return m_text; }
    void empty() override;
    void set_text(std::string text) override;

    // Test set-up: data that is not text (a picture), or a clipboard held by another program.
    void put_other_data();
    void set_held_elsewhere(bool held) { m_held_elsewhere = held; }
    bool is_open() const { return m_open; }

private:
    bool m_open = false;
    bool m_held_elsewhere = false;
    bool m_has_text = false;
    bool m_other = false;
    std::string m_text;
};

} // namespace platform
