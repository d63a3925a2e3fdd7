// A desktop program started without a display says so in one line on standard error and ends
// with status 2, instead of the toolkit's abort with its advice to reinstall.
#pragma once

namespace host::qt {

class DisplayGuard {
public:
    // Before the application object: ends the program at once when no display is named, and
    // otherwise holds back the toolkit's messages about its display until opened().
    explicit DisplayGuard(const char* program);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // The application object is made: what was held back is passed on as usual.
    void opened();
};

} // namespace host::qt
