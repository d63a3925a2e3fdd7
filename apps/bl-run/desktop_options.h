// bl-run's desktop: the simulated desktop of a desktop file (--desktop), else the session's
// (the X display, or the Wayland compositor's windows: host/desktop_choice.h), opened at its
// first use, else a desktop with no windows; every posted system command printed as a POST
// line, and the desktop printed at the end (--print-desktop), after a line naming it.
#pragma once
#include "platform/desktop.h"
#include "platform/input.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace host { class HostBlDll; }

namespace bl_run {

struct DesktopOptions {
    std::string file;
    bool print_desktop = false;
};

// Takes arg when it is a desktop option (value() gives its value); false when it is not one.
bool parse_desktop_option(const std::string& arg, const std::function<std::string()>& value, DesktopOptions& options);

class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    // Opens the run's desktop; false with the problem (a desktop file's bad line) in error.
    bool open(const DesktopOptions& options, std::string& error);
    platform::Desktop& desktop();
    platform::Input& input();
    // The show command of every program the run starts goes to its first window.
    void attach(host::HostBlDll& dll);
    // After everything else: lets show commands still waiting for their windows take effect,
    // then prints the desktop when asked, topmost window first.
    void finish(std::ostream& out);

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace bl_run
