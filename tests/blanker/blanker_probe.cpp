// A helper of the blanker's desktop tests:
//   blanker_probe close CLASS   posts WM_SYSCOMMAND SC_CLOSE to the Baylark window of CLASS
//   blanker_probe count CLASS   prints how many Baylark windows of CLASS are registered
//   blanker_probe idle SECONDS  adds SECONDS to BL-DLL's idle counter (QUERYACTIVITY)
//   blanker_probe inhibit       holds an inhibition of org.freedesktop.ScreenSaver on the
//                               session bus, printing "COOKIE n"; a line "release" on standard
//                               input ends it with UnInhibit, end of input ends the program
//   blanker_probe own           takes the bus name org.freedesktop.ScreenSaver (another
//                               screen saver), printing "OWNED"; end of input ends it
#include "dll/bl_dll.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int close_window(const char* class_name)
{
    for (const dll::WindowInfo& w : dll::windows())
        if (w.class_name == class_name)
            return dll::post_message(w.window, dll::WmSyscommand, dll::ScClose, 0) ? 0 : 1;
    std::fprintf(stderr, "no window of class %s\n", class_name);
    return 1;
}

int count_windows(const char* class_name)
{
    int n = 0;
    for (const dll::WindowInfo& w : dll::windows()) n += w.class_name == class_name;
    std::printf("%d\n", n);
    return 0;
}

int inhibit(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                         QDBusConnection::sessionBus());
    QDBusReply<uint> cookie = saver.call("Inhibit", "blanker_probe", "a test holds the screen");
    if (!cookie.isValid()) {
        std::fprintf(stderr, "Inhibit failed: %s\n", qPrintable(cookie.error().message()));
        return 1;
    }
    std::printf("COOKIE %u\n", cookie.value());
    std::fflush(stdout);
    QSocketNotifier in(0, QSocketNotifier::Read);
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (line == "release") {
            saver.call("UnInhibit", cookie.value());
            std::printf("RELEASED\n");
            std::fflush(stdout);
        }
    });
    return app.exec();
}

int own_name(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!QDBusConnection::sessionBus().registerService("org.freedesktop.ScreenSaver")) {
        std::fprintf(stderr, "the name is taken\n");
        return 1;
    }
    std::printf("OWNED\n");
    std::fflush(stdout);
    QSocketNotifier in(0, QSocketNotifier::Read);
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) return close_window(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "count") == 0) return count_windows(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "idle") == 0) {
        QUERYACTIVITY(1, static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "inhibit") == 0) return inhibit(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "own") == 0) return own_name(argc, argv);
    std::fprintf(stderr, "usage: blanker_probe close CLASS | count CLASS | idle SECONDS | inhibit | own\n");
    return 2;
}
