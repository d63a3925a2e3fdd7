// Everything NewLark keeps for its whole run, in one object: the platform services, the
// interpreter, the listing and browser, the menu bar and the menu command runner, and the
// start-up facts (AlreadyRunning, the command line, the display font's metrics).
#pragma once
#include "browser/browser.h"
#include "browser/browser_run_hooks.h"
#include "host/host_bl_dll.h"
#include "host/host_file_system.h"
#include "host/host_services.h"
#include "host/menu_file_source.h"
#include "host/profile_file.h"
#include "host/qt/qt_clipboard.h"
#include "host/qt/qt_dialogs.h"
#include "host/qt/qt_message_pump.h"
#include "host/session/session_desktop.h"
#include "library/entry_launcher.h"
#include "platform/file_system_directory.h"
#include "platform/file_system_reader.h"
#include "platform/memory_desktop.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "shell/menu_bar.h"
#include "shell/menu_runner.h"
#include "shell/start_command.h"

#include <QFont>

#include <functional>
#include <memory>

namespace newlark {

// The desktop service and input of the session NewLark runs in (X11, or the Wayland compositor's).
class DesktopLink {
public:
    DesktopLink();
    ~DesktopLink();
    DesktopLink(const DesktopLink&) = delete;
    DesktopLink& operator=(const DesktopLink&) = delete;
    platform::Desktop& desktop() { return *m_desktop; }
    platform::Input& input() { return *m_input; }

private:
    platform::MemoryDesktop m_memory;
    platform::MemoryInput m_memory_input;
    std::unique_ptr<host::session::SessionDesktop> m_session;
    platform::Desktop* m_desktop = &m_memory;
    platform::Input* m_input = &m_memory_input;
};

struct NewLarkState {
    NewLarkState(const std::string& profile_path, std::unique_ptr<host::HostFileSystem> file_system);
    NewLarkState(const NewLarkState&) = delete;
    NewLarkState& operator=(const NewLarkState&) = delete;

    // Creates the browser once the display font is measured.
    void create_browser(const QFont& font, const browser::TextMetrics& metrics);

    // The session's windows and input; without a display (offscreen) a desktop with no windows
    // and input kept in memory.
    DesktopLink link;
    platform::Input& input;
    platform::Desktop& desktop;
    host::qt::QtDialogs dialogs{input};
    host::qt::QtMessagePump pump;
    host::HostClock clock;
    host::HostEnvironment environment;
    host::ProfileFile profile;
    std::unique_ptr<host::HostFileSystem> fs;
    platform::FileSystemReader files;
    host::HostMenuSource menu_source;
    host::qt::QtClipboard clipboard;
    platform::FileSystemDirectory workdir;
    host::HostBlDll dll;
    script::Interpreter in;
    browser::Listing listing;
    library::EntryLauncher launcher;

    QFont font;
    browser::TextMetrics metrics;
    std::unique_ptr<browser::Browser> browser;

    shell::MenuModel bar;
    // Set by the main window: repaint the drive bar and path line and post the refresh.
    std::function<void()> refresh_after_run;
    browser::BrowserRunHooks hooks;
    shell::MenuRunner runner;

    bool already_running = false;
    shell::StartCommand start;
};

} // namespace newlark
