// The in-memory input activity: scripted events, reported by the next handle_pending.
#pragma once
#include "platform/input_activity.h"

#include <vector>

namespace platform {

class MemoryInputActivity : public InputActivity {
public:
    bool available() const override { return true; }
    void set_handler(Handler handler) override { m_handler = std::move(handler); }
    int descriptor() const override { return -1; }
    int handle_pending() override;

    // A test's input: reported at the next handle_pending.
    void add(InputEvent event) { m_waiting.push_back(event); }

private:
    Handler m_handler;
    std::vector<InputEvent> m_waiting;
};

// No activity source at all (a program without a desktop).
class NoInputActivity : public InputActivity {
public:
    bool available() const override { return false; }
    void set_handler(Handler) override {}
    int descriptor() const override { return -1; }
    int handle_pending() override { return 0; }
};

} // namespace platform
