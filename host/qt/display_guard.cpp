#include "host/qt/display_guard.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace host::qt {

namespace {

// The toolkit reports through a plain function, so what the guard holds back lives here,
// for the one guard a program makes before its application object.
struct Held {
    const char* program = "";
    QtMessageHandler previous = nullptr;
    QStringList messages;
    bool holding = false;
};
Held held;

std::string variable(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

[[noreturn]] void no_display(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", held.program, why.c_str());
    std::fflush(stderr);
    ::_exit(2);
}

// The toolkit could not open its display: one line of ours instead of its abort.
[[noreturn]] void platform_failed()
{
    const std::string display = variable("DISPLAY");
    for (const QString& m : held.messages)
        if (m.contains("could not connect to display")) no_display("cannot open display " + display);
    const QString last = held.messages.isEmpty() ? QString() : held.messages.last().trimmed();
    no_display("cannot open the display" + (last.isEmpty() ? std::string() : " (" + last.toStdString() + ")"));
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) platform_failed();
    held.messages.push_back(qFormatLogMessage(type, context, text));
}

bool starts_with(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

} // namespace

DisplayGuard::DisplayGuard(const char* program)
{
    held.program = program;
    const std::string platform = variable("QT_QPA_PLATFORM");
    const bool x11 = starts_with(platform, "xcb") || (platform.empty() && variable("WAYLAND_DISPLAY").empty());
    if (x11 && variable("DISPLAY").empty()) no_display("no display (DISPLAY is not set)");
    held.holding = true;
    held.previous = qInstallMessageHandler(hold);
}

void DisplayGuard::opened()
{
    if (!held.holding) return;
    held.holding = false;
    qInstallMessageHandler(held.previous);
    for (const QString& m : held.messages) std::fprintf(stderr, "%s\n", qPrintable(m));
    held.messages.clear();
}

DisplayGuard::~DisplayGuard() { opened(); }

} // namespace host::qt
