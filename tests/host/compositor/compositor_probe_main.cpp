// The tests' view of a compositor's windows from the shell, through the same probes as the
// C++ tests (a one-shot KWin script, GNOME's probe extension):
//
//   baylark-compositor-probe kwin|gnome state        one line per window, bottom first, fields
//                                                    separated by tabs:
//                                                    TITLE CLASS PID x,y,w,h FLAGS cx,cy,cw,ch
//                                                    (the frame, then the client within it);
//                                                    flags: any of minimized maximized active
//                                                    offtaskbar fullscreen, blank-separated
//   baylark-compositor-probe kwin|gnome wait TITLE   until a window of that title is there (10 s)
//
// Exit status 0, or 1 when the probe cannot look (or the wait ran out).
#include "tests/host/gnome/gnome_probe.h"
#include "tests/host/kwin/kwin_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: baylark-compositor-probe kwin|gnome state | wait TITLE\n");
        return 2;
    }
    const std::string which = argv[1], what = argv[2];
    std::unique_ptr<testing_support::CompositorProbe> probe;
    if (which == "kwin") probe = std::make_unique<testing_support::KWinProbe>();
    else if (which == "gnome") probe = std::make_unique<testing_support::GnomeProbe>();
    if (!probe || !probe->open()) return 1;
    if (what == "wait" && argc > 3) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto s = probe->state();
            if (s && s->by_title(argv[3])) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return 1;
    }
    if (what != "state") return 2;
    auto s = probe->state();
    if (!s) return 1;
    std::sort(s->windows.begin(), s->windows.end(), [](const auto& a, const auto& b) { return a.z < b.z; });
    for (const testing_support::ProbedWindow& w : s->windows) {
        std::string flags;
        auto flag = [&](bool on, const char* name) {
            if (!on) return;
            if (!flags.empty()) flags += ' ';
            flags += name;
        };
        flag(w.minimized, "minimized");
        flag(w.maximized, "maximized");
        flag(w.active, "active");
        flag(w.off_taskbar, "offtaskbar");
        flag(w.fullscreen, "fullscreen");
        std::printf("%s\t%s\t%d\t%d,%d,%d,%d\t%s\t%d,%d,%d,%d\n", w.title.c_str(), w.wm_class.c_str(), w.pid, w.frame.left,
                    w.frame.top, w.frame.width(), w.frame.height(), flags.c_str(), w.client.left, w.client.top,
                    w.client.width(), w.client.height());
    }
    return 0;
}
