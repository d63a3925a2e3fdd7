// Keyboard and mouse input of the whole desktop, switched on and off.
#pragma once

namespace platform {

class Input {
public:
    virtual ~Input() = default;
    // Switches input on or off; returns whether it was on before.
    virtual bool enable(bool on) = 0;
    virtual bool enabled() const = 0;
};

} // namespace platform
