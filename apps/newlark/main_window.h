// The main window "Peanuts24": the menu bar built from the menu file, the browser's three
// children, the keyboard applied to the file list, the system commands (reload, about, cancel,
// directory exchange, the window list) and the start-up chain 901 -> 900 -> 1234/4321, all
// through messages it posts to itself.
#pragma once
#include "apps/newlark/browser_views.h"
#include "apps/newlark/menu_bar_widget.h"
#include "apps/newlark/newlark_state.h"
#include "platform/bl_dll.h"
#include "shell/system_commands.h"

#include <functional>
#include <vector>

#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace host::qt { class ProfileWatch; }

namespace newlark {

// A message the main window posts to itself (PostMessage).
class PostedMessage : public QEvent {
public:
    static QEvent::Type type();
    PostedMessage(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
        : QEvent(type()), message(message), wparam(wparam), lparam(lparam)
    {
    }
    std::uint32_t message;
    std::uint32_t wparam;
    std::int32_t lparam;
};

// WM_COMMAND, for the messages the main window posts to itself.
constexpr std::uint32_t WmCommand = 0x0111;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(NewLarkState& state);
    ~MainWindow() override;

    // Registers the window with BL-DLL and listens for other programs' messages.
    bool register_window();
    void post(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);

    MenuBarWidget* menu_bar() const { return m_bar; }
    DriveBarView* drive_bar_view() const { return m_drive_view; }
    PathLineView* path_line_view() const { return m_path_view; }
    FileListView* file_list_view() const { return m_list_view; }
    // The drop-downs as the bar shows them: the system menu first.
    void rebuild_menu_bar();

    // The desktop's top-level windows, topmost first, and this window's id among them, for
    // the window list; none without a desktop service.
    std::function<std::vector<shell::ListedWindow>()> list_windows;
    std::function<std::uint32_t()> main_window_id;
    // BRINGWINFORTH for a window of the list.
    std::function<void(std::uint32_t)> bring_forth;

protected:
    bool event(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void system_command(std::uint32_t command, std::int32_t lparam);
    void menu_command(int id, std::int32_t param);
    void about();
    // Closes the window when a close was deferred and nothing holds it open any more.
    bool close_if_asked();
    void directory_exchange(std::int32_t lparam);
    void refresh();
    void lay_out();
    void after_input();
    void take_invalidations();
    void intl_changed();
    shell::DropDown system_menu();
    shell::DropDown dropdown_at(int index);
    std::int32_t receive(const platform::ProgramMessage& m);
    void destroyed_last();

    NewLarkState& m_s;
    ViewContext m_context;
    MenuBarWidget* m_bar = nullptr;
    QWidget* m_client = nullptr;
    DriveBarView* m_drive_view = nullptr;
    PathLineView* m_path_view = nullptr;
    FileListView* m_list_view = nullptr;
    std::unique_ptr<host::qt::ProfileWatch> m_watch;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<shell::WindowListItem> m_window_list;
    bool m_refresh_posted = false;
    bool m_close_after_run = false;
    bool m_closing = false;
    bool m_in_layout = false;
};

} // namespace newlark
