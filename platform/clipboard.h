// The desktop clipboard: its text, or other data that is not text.
#pragma once
#include <string>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when another program holds it open.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool has_text() = 0;
    // True when it holds anything besides text (a picture, say).
    virtual bool has_other_data() = 0;
    virtual std::string text() = 0;
    // Empties it; this program becomes its owner.
    virtual void empty() = 0;
    virtual void set_text(std::string text) = 0;
};

} // namespace platform
