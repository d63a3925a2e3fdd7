// The desktop of the session a program runs in, chosen as desktop_choice.h says and opened at
// its first use: other programs' windows, input on and off, and the input activity source.
// Each desktop has one opener in the table of session_desktop.cpp; a kind without one (or one
// whose server cannot be reached) is a desktop with no windows and input kept in memory.
#pragma once
#include "host/desktop_choice.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/input_activity.h"

#include <functional>
#include <memory>
#include <string>

namespace host::session {

class SessionDesktop {
public:
    SessionDesktop();
    ~SessionDesktop();
    SessionDesktop(const SessionDesktop&) = delete;
    SessionDesktop& operator=(const SessionDesktop&) = delete;

    // Both open the desktop at their first real use: switching input on when it was never off,
    // say, connects to nothing.
    platform::Desktop& desktop();
    platform::Input& input();
    // Opens the desktop now and names the one in use: None when its server cannot be reached.
    DesktopKind kind();
    // Told when input could not be switched off (another program holds it, no overlay).
    void on_input_failure(std::function<void(const std::string&)> report);
    // Told once, at the first search that finds the desktop's window service out of reach, why
    // no window is found and what to do (GNOME without Baylark's extension: how to enable it).
    void on_problem(std::function<void(const std::string&)> report);
    // Whether the compositor says the screen is in use without input: another window is
    // full-screen (a video, a presentation), or a window holds off idleness. False where the
    // desktop does not tell (on X11 the blanker asks the X server itself).
    bool screen_held();

    struct Opened; // what an opener gives, kept for the rest of the run

private:
    struct State;
    std::unique_ptr<State> m;
};

// The input activity source of the session's desktop (BL-BLNK's), opened now; one whose
// available() is false when the desktop offers none.
std::unique_ptr<platform::InputActivity> open_input_activity();

} // namespace host::session
