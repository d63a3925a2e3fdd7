// The input activity of the whole desktop: every keyboard or mouse event any program
// receives, reported as it happens, with whether it was a mouse movement. It drives
// BL-DLL's idle counter and input notifications (the journal-record hook).
#pragma once
#include <functional>

namespace platform {

struct InputEvent {
    bool mouse_move = false; // a pointer movement; false for a key or a button
};

class InputActivity {
public:
    using Handler = std::function<void(const InputEvent&)>;
    virtual ~InputActivity() = default;

    // False when the desktop offers no activity source (no X server, no XInput2): then no
    // event is ever reported.
    virtual bool available() const = 0;
    // Called once for every input event, from handle_pending.
    virtual void set_handler(Handler handler) = 0;
    // For the program's event loop: a descriptor that becomes readable when events wait
    // (-1 when there is none to watch), and the call that reports what is waiting; returns
    // how many input events it reported.
    virtual int descriptor() const = 0;
    virtual int handle_pending() = 0;
};

} // namespace platform
