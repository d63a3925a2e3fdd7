/*
 * Runs the shell's main window, which holds the menu bar and the three browser views and turns
 * menu choices, keys and messages from other programs into calls on the runner and the browser in
 * the shared state. Menu commands and refreshes go through post() and come back in event(), so
 * they run after the handler that asked for them has returned. When models change,
 * take_invalidations() hands their repaint requests to the views. A close during a run or menu
 * load is remembered in m_close_after_run and carried out by close_if_asked(). register_window()
 * has to follow construction before other programs' messages arrive.
 */
#include "apps/newlark/main_window.h"

#include "apps/newlark/about_box.h"
#include "apps/newlark/typed_character.h"
#include "dll/bl_dll.h"
#include "host/host_locale.h"
#include "host/qt/profile_watch.h"
#include "host/qt/screen_place.h"
#include "library/other_instance.h"
#include "shell/item_states.h"
#include "script/messages.h"
#include "shell/system_commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QSocketNotifier>

namespace newlark {

namespace {
constexpr std::uint32_t ScClose = platform::sc::Close;
// The window class by which destroyed_last() finds the blanker.
constexpr const char* BlankerClass = "BaylarkIsGreat";
// The ampersand marks the minus as the title's mnemonic, matching Alt+minus in keyPressEvent().
constexpr const char* SystemMenuTitle = "&-";
} // namespace

// Qt hands out the number at the first call and the static keeps it, so post() and event() agree
// on one type that no other registered event shares.
QEvent::Type PostedMessage::type()
{
    static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

MainWindow::MainWindow(NewLarkState& state) : QWidget(nullptr), m_s(state)
{
    setObjectName("Peanuts24");
    setWindowTitle("NewLark");
    setWindowIcon(baylark_icon());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The views keep a reference to m_context, not a copy, so it is a member and later changes to
    // it reach them too.
    m_context.font = m_s.font;
    m_context.cell_width = m_s.metrics.char_width;
    m_context.after_input = [this] { after_input(); };

    m_bar = new MenuBarWidget(this);
    m_bar->dropdown_at = [this](int index) { return dropdown_at(index); };
    // The first drop-down holds the system commands (WM_SYSCOMMAND); the others the menu
    // file's items (WM_COMMAND).
    m_bar->on_choose = [this](int index, int id) {
        post(index == 0 ? platform::wm::Syscommand : WmCommand, static_cast<std::uint32_t>(id), 0);
    };
    m_client = new QWidget(this);
    m_client->setObjectName("Client");
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    // Space the children leave uncovered gets the same colour as their own background.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    m_client->setPalette(pal);

    browser::Browser& b = *m_s.browser;
    // Provisional places until the child layout runs.
    m_drive_view = new DriveBarView(b.drive_bar, m_context, "BL-DISK", m_client);
    m_drive_view->setGeometry(0, 0, 10, 10);
    m_path_view = new PathLineView(b.path_line, m_context, "BL-PATH", m_client);
    m_path_view->setGeometry(0, 10, 10, 10);
    m_list_view = new FileListView(b.file_list, m_context, m_client);
    m_list_view->setGeometry(0, 20, 10, 10);

    // The drive bar and path line follow at once, while the refresh of the browser is posted and
    // dropped if one is already waiting.
    m_s.refresh_after_run = [this] {
        m_s.browser->drive_bar.follow_path();
        m_s.browser->path_line.repaint();
        take_invalidations();
        post(platform::wm::Refresh, 0, 0);
    };

    // WM_CREATE: the menu load is posted first; children, layout and international settings
    // follow.
    post(platform::wm::Syscommand, shell::syscmd::ReloadMenu, 0);
    // The posted load has not run yet, so this shows the system title in the meantime. It ends in
    // lay_out(), which uses all three views, so it must come after they are made.
    rebuild_menu_bar();
    m_watch = std::make_unique<host::qt::ProfileWatch>(QString::fromStdString(m_s.profile.path()),
                                                     [this] { intl_changed(); });
    // The first size, kept inside the screen's free area with the frame around it.
    resize(host::qt::first_size(QSize(720, 480), nullptr));
}

MainWindow::~MainWindow() = default;

bool MainWindow::register_window()
{
    if (!m_s.dll.register_main_window("Peanuts24", [this](const platform::ProgramMessage& m) { return receive(m); }))
        return false;
    // A negative descriptor means there is nothing to watch. Otherwise the notifier wakes the Qt
    // loop when messages come in, and dispatching them leads to receive().
    const int fd = m_s.dll.event_descriptor();
    if (fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { m_s.dll.dispatch_incoming(0); });
    }
    return true;
}

void MainWindow::post(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    if (message == platform::wm::Refresh) {
        // One refresh waiting is enough.
        if (m_refresh_posted) return;
        m_refresh_posted = true;
    }
    // Qt takes ownership of a posted event and deletes it after delivery, so it has to be
    // allocated with new.
    QCoreApplication::postEvent(this, new PostedMessage(message, wparam, lparam));
}

// ---- messages ----------------------------------------------------------------------------

bool MainWindow::event(QEvent* e)
{
    if (e->type() != PostedMessage::type()) return QWidget::event(e);
    // The cast is sound because only a PostedMessage carries this registered type.
    const auto* m = static_cast<PostedMessage*>(e);
    switch (m->message) {
    case platform::wm::Syscommand: system_command(m->wparam, m->lparam); break;
    case WmCommand: menu_command(static_cast<int>(m->wparam), m->lparam); break;
    case platform::wm::Refresh:
        // Cleared before the refresh runs, so that a refresh asked for during it is queued again
        // and not lost.
        m_refresh_posted = false;
        refresh();
        break;
    default: break;
    }
    return true;
}

// Handles messages from other programs. What must take effect during the call is done here, the
// rest is posted to the window itself, and the sender gets 0 in each case.
std::int32_t MainWindow::receive(const platform::ProgramMessage& m)
{
    if (m.message == platform::wm::Refresh) {
        post(platform::wm::Refresh, 0, 0);
        return 0;
    }
    if (m.message != platform::wm::Syscommand) return 0;
    switch (m.wparam) {
    // Set directly, because a posted cancel would have to wait in the queue while the run it
    // should stop goes on.
    case platform::sc::CancelRun: m_s.in.flags.cancel_request = true; break;
    // Answered during the call: the sender reads the shared buffer once it returns.
    case platform::sc::DirectoryExchange: directory_exchange(m.lparam); break;
    // Queued so that the sender's call is answered before the window closes and the program quits.
    case platform::sc::Close: QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection); break;
    case platform::sc::Restore:
        // A minimized window must be restored first; raising it alone would leave it an icon.
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        break;
    default: post(platform::wm::Syscommand, m.wparam, m.lparam); break;
    }
    return 0;
}

void MainWindow::system_command(std::uint32_t command, std::int32_t lparam)
{
    switch (command) {
    case shell::syscmd::About:
        // A start beside another instance skips the box once. The flag is then cleared, so
        // choosing About later shows it.
        if (!m_s.already_running) about();
        m_s.already_running = false;
        // Last link of the first start: ReloadMenu loads the menu and posts About, and About posts
        // the start-up command once the box has ended.
        if (m_s.runner.first_start())
            post(WmCommand, shell::StartupCommand, shell::StartupParameter);
        return;
    case shell::syscmd::ReloadMenu:
        m_s.runner.load_menu();
        rebuild_menu_bar();
        update();
        // A close asked for while the menu was loading comes before the About box and ends the
        // chain of the first start.
        if (close_if_asked()) return;
        if (m_s.runner.first_start()) post(platform::wm::Syscommand, shell::syscmd::About, 0);
        return;
    case shell::syscmd::CancelRun: m_s.in.flags.cancel_request = true; return;
    case shell::syscmd::DirectoryExchange: directory_exchange(lparam); return;
    case ScClose: close(); return;
    default: break;
    }
    // Commands from FirstWindow upwards belong to the entries that system_menu() put into
    // m_window_list when the drop-down was last built.
    if (command >= static_cast<std::uint32_t>(shell::syscmd::FirstWindow)) {
        // The item's text names the window; the first window with that title wins.
        for (const shell::WindowListItem& item : m_window_list)
            if (static_cast<std::uint32_t>(item.command) == command) {
                // The windows are listed afresh, since the chosen one may have gone while the menu
                // was open; then no id is found and nothing happens.
                const auto windows = list_windows ? list_windows() : std::vector<shell::ListedWindow>{};
                if (auto id = shell::window_titled(windows, item.title); id && bring_forth) bring_forth(*id);
            }
    }
}

void MainWindow::menu_command(int id, std::int32_t param)
{
    m_s.runner.run_menu_command(id, param);
    // The command may have changed the menu or the browser, so both are brought up to date before
    // a close that was put off is looked at.
    rebuild_menu_bar();
    take_invalidations();
    close_if_asked();
}

bool MainWindow::close_if_asked()
{
    // A close asked for during a run or a menu load is carried out once neither is under way.
    if (!m_close_after_run || m_s.in.running() || m_s.runner.menu_file().busy) return false;
    // Cleared first, because close() leads to closeEvent(), which may set it again.
    m_close_after_run = false;
    close();
    return true;
}

void MainWindow::about()
{
    AboutBox box(this);
    // Blocks in the dialog's own event loop until the box ends, so the caller's next step waits
    // for it.
    box.run();
}

void MainWindow::directory_exchange(std::int32_t lparam)
{
    // If the request was not answered, the browser stays as it is.
    if (!library::answer_directory_exchange(m_s.in.svc, lparam)) return;
    browser::Browser& b = *m_s.browser;
    // The path is taken over even in the Pcx display, which then skips the update of the views.
    m_s.listing.current_path = browser::current_drive_and_directory(*m_s.fs);
    if (m_s.listing.display_type == browser::DisplayType::Pcx) return;
    b.drive_bar.follow_path();
    b.path_line.repaint();
    take_invalidations();
    post(platform::wm::Refresh, 0, 0);
}

void MainWindow::refresh()
{
    // Qt keeps override cursors on a stack, so each set needs its restore or the wait cursor
    // stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_s.browser->refresh();
    QApplication::restoreOverrideCursor();
    take_invalidations();
}

void MainWindow::intl_changed()
{
    // WM_WININICHANGE: the settings again, the file list repainted.
    m_s.in.intl = script::read_intl(m_s.profile, host::locale_intl_defaults());
    browser::FileList& list = m_s.browser->file_list;
    // Marking the whole client area makes the next take_invalidations() repaint all of the list.
    list.invalidations().add(list.client_rect());
    take_invalidations();
}

// ---- menu bar ----------------------------------------------------------------------------

shell::DropDown MainWindow::system_menu()
{
    shell::DropDown d;
    d.title = SystemMenuTitle;
    d.entries.push_back({shell::EntryKind::Item, "&Close", static_cast<int>(ScClose)});
    d.entries.push_back({shell::EntryKind::Separator, "", 0});
    d.entries.push_back({shell::EntryKind::Item, msg::load(msg::ReloadMenuItem), shell::syscmd::ReloadMenu});
    d.entries.push_back({shell::EntryKind::Item, msg::load(msg::AboutItem), shell::syscmd::About});
    // The window list, rebuilt at every opening, in a column of its own.
    const auto windows = list_windows ? list_windows() : std::vector<shell::ListedWindow>{};
    // Kept as a member because system_command() later looks up the chosen command in it; the
    // numbers hold until the next opening.
    m_window_list = shell::window_list(windows, main_window_id ? main_window_id() : 0, true);
    for (const shell::WindowListItem& item : m_window_list) {
        shell::MenuEntry e{shell::EntryKind::Item, item.title, item.command};
        e.column_break = item.column_break;
        // A title's own "&" is shown, not taken as a mnemonic.
        std::string escaped;
        // Only the entry's text is escaped: "R&D" is shown from "R&&D", while m_window_list keeps
        // "R&D" for the search by title.
        for (char c : item.title) escaped += c == '&' ? std::string("&&") : std::string(1, c);
        e.text = escaped;
        d.entries.push_back(e);
    }
    return d;
}

shell::DropDown MainWindow::dropdown_at(int index)
{
    if (index == 0) return system_menu();
    // WM_INITMENUPOPUP: the item states from the script variables, as the drop-down opens.
    const int position = index - 1;
    const shell::MenuBuilder::Handle bar = m_s.bar.window_menu();
    // The states are refreshed before the bar is copied below, so the copy already carries them.
    shell::refresh_item_states(m_s.in, m_s.bar, position, m_s.bar.sub_menu(bar, position));
    const shell::MenuBar model = m_s.bar.bar();
    // An index with no drop-down behind it gives an empty one.
    if (position < 0 || position >= static_cast<int>(model.dropdowns.size())) return {};
    return model.dropdowns[static_cast<std::size_t>(position)];
}

void MainWindow::rebuild_menu_bar()
{
    std::vector<shell::DropDown> titles;
    // The system title takes index 0, so the menu file's first drop-down has index 1, as
    // dropdown_at() expects. The entries stay empty here because that method supplies them at each
    // opening.
    titles.push_back(shell::DropDown{SystemMenuTitle, false, {}});
    for (const shell::DropDown& d : m_s.bar.bar().dropdowns) titles.push_back(shell::DropDown{d.title, d.row_break, {}});
    m_bar->set_titles(titles);
    // New titles can change the bar's height, which moves everything below it.
    lay_out();
}

// ---- layout, keys, input -----------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent*) { lay_out(); }

void MainWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Layout is skipped while the window is minimized, so it is made up for when the window comes
    // back.
    if (e->type() == QEvent::WindowStateChange && !isMinimized()) lay_out();
}

void MainWindow::lay_out()
{
    // Skipped while iconic, and never inside itself.
    if (m_in_layout || isMinimized()) return;
    m_in_layout = true;
    // The bar's height depends on the width, so it is settled first and the client area gets what
    // is left, never less than 0.
    const int bar_height = m_bar->height_for(width());
    m_bar->setGeometry(0, 0, width(), bar_height);
    m_client->setGeometry(0, bar_height, width(), std::max(0, height() - bar_height));
    const browser::ChildLayout& l =
        m_s.browser->lay_out(m_client->width(), m_client->height(), m_list_view->scroll_bar_height());
    auto place = [](QWidget* w, const browser::Rect& r) { w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top); };
    place(m_drive_view, l.drive_bar);
    place(m_path_view, l.path_line);
    place(m_list_view, l.file_list);
    // Taken after the children have their places, since a new size changes the file list's model
    // and can mark more of it for repainting.
    take_invalidations();
    m_in_layout = false;
}

void MainWindow::take_invalidations()
{
    m_drive_view->take_invalidations();
    m_path_view->take_invalidations();
    m_list_view->take_invalidations();
}

void MainWindow::after_input()
{
    take_invalidations();
    // Posted, so that the key or mouse handler returns before the browser is refreshed.
    if (m_s.browser->refresh_pending()) post(platform::wm::Refresh, 0, 0);
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const browser::ShiftKey shift = (mods & Qt::ShiftModifier) ? browser::ShiftKey::Held : browser::ShiftKey::Released;
    // The order decides who gets a key: Alt combinations, F10, the list's own keys, Ctrl with a
    // letter, then search characters. What none of them takes goes to QWidget.
    if (mods & Qt::AltModifier) {
        // Alt+minus opens the system commands; Alt with a title's letter its drop-down.
        if (e->key() == Qt::Key_Minus) {
            m_bar->open(0);
            return;
        }
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
            // The offset from Key_A picks the letter: for Alt+C it is 2, and 'A' + 2 is 'C'.
            m_bar->open_mnemonic(static_cast<char>('A' + (e->key() - Qt::Key_A)));
            return;
        }
        if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) {
            m_bar->open_mnemonic(static_cast<char>('0' + (e->key() - Qt::Key_0)));
            return;
        }
        // A letter beyond ASCII (Alt+ü) by the character it types.
        if (const char32_t typed = typed_character(*e); typed >= 0x80 && m_bar->open_mnemonic(typed)) return;
        QWidget::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_F10) {
        // Index 0 is the system title, so F10 opens the menu file's first drop-down and falls back
        // on the system commands if there is none.
        m_bar->open(m_bar->title_count() > 1 ? 1 : 0);
        return;
    }
    browser::FileList& list = m_s.browser->file_list;
    // WM_KEYDOWN: the keys the file list acts on.
    std::optional<browser::Key> key;
    switch (e->key()) {
    case Qt::Key_Backspace: key = browser::Key::Backspace; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = browser::Key::Enter; break;
    // Space is taken here, before the search below, so it never counts as a typed character.
    case Qt::Key_Space: key = browser::Key::Space; break;
    case Qt::Key_PageUp: key = browser::Key::PageUp; break;
    case Qt::Key_PageDown: key = browser::Key::PageDown; break;
    case Qt::Key_End: key = browser::Key::End; break;
    case Qt::Key_Home: key = browser::Key::Home; break;
    case Qt::Key_Left: key = browser::Key::Left; break;
    case Qt::Key_Right: key = browser::Key::Right; break;
    case Qt::Key_Up: key = browser::Key::Up; break;
    case Qt::Key_Down: key = browser::Key::Down; break;
    default: break;
    }
    if (key) {
        // Ctrl is not looked at for these keys, so Ctrl+Home acts like Home; only Shift is passed
        // on.
        list.key_down(*key, shift);
        after_input();
        return;
    }
    // WM_CHAR: Ctrl+A ... Ctrl+Z select a drive; "!" ... "Z" after upper-casing, or a character
    // beyond ASCII, search.
    if ((mods & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
        // Gives the control codes 1 to 26: Ctrl+A is 1, Ctrl+C is 3 and Ctrl+Z is 26.
        list.char_typed(static_cast<unsigned char>(1 + e->key() - Qt::Key_A), browser::CtrlKey::Held);
        after_input();
        return;
    }
    if (const char32_t typed = typed_character(*e); !(mods & Qt::ControlModifier) && browser::FileList::starts_search(typed)) {
        list.char_typed(typed, browser::CtrlKey::Released);
        after_input();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- closing -----------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* e)
{
    // While a script or a menu load is on the stack, closing would pull the window away beneath
    // it, so the event is refused and the wish kept for close_if_asked().
    if (m_s.in.running() || m_s.runner.menu_file().busy) {
        // The run ends first, at its next line; the window closes after it.
        m_s.in.flags.cancel_request = true;
        m_close_after_run = true;
        e->ignore();
        return;
    }
    // Set before the steps below, so that a second close event does not look for the blanker or
    // quit again.
    if (m_closing) return;
    m_closing = true;
    destroyed_last();
    e->accept();
    // Asks the application's event loop to end, which lets main return from exec().
    QCoreApplication::quit();
}

void MainWindow::destroyed_last()
{
    // WM_DESTROY: input on; the blanker goes with the last NewLark.
    m_s.input.enable(true);
    // The window's own id is passed to the search; a result other than 0 means another NewLark
    // remains, and the blanker is left to it.
    if (m_s.dll.find_baylark_window(m_s.dll.main_window()) != 0) return;
    for (const dll::WindowInfo& w : dll::windows())
        if (w.class_name == BlankerClass) {
            // Posted, not sent, so that closing does not wait for the blanker, and only the first
            // window of that class is asked.
            m_s.dll.post_message(w.window, {platform::wm::Syscommand, ScClose, 0});
            break;
        }
}

} // namespace newlark
