#include "host/qt/qt_dialogs.h"

#include "host/qt/debug_dialog.h"
#include "host/qt/display_box.h"
#include "host/qt/line_dialog.h"
#include "host/qt/list_dialog.h"
#include "host/qt/message_box.h"
#include "host/qt/screen_place.h"
#include "host/qt/sure_timer.h"
#include "host/qt/x11_class.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace host::qt {
namespace {

// Input is on while a box waits for the user, and as it was before once the box is gone.
class InputOnWhileWaiting {
public:
    explicit InputOnWhileWaiting(platform::Input& input) : m_input(input), m_was_on(input.enable(true)) {}
    ~InputOnWhileWaiting() { m_input.enable(m_was_on); }
    InputOnWhileWaiting(const InputOnWhileWaiting&) = delete;
    InputOnWhileWaiting& operator=(const InputOnWhileWaiting&) = delete;

private:
    platform::Input& m_input;
    bool m_was_on;
};

} // namespace

QtDialogs::QtDialogs(platform::Input& input, QWidget* main_window)
    : m_input(input), m_main(main_window), m_font(measure_display_font())
{
}

QtDialogs::~QtDialogs()
{
    // A display box left open after a cancelled wait goes with the dialogs (widgets can only
    // be deleted while the application exists).
    if (m_display && QCoreApplication::instance()) delete m_display.data();
}

DisplayBoxWindow* QtDialogs::display_window() const { return m_display.data(); }

// A box owned by a main window that is hidden or an icon would open hidden or iconified with
// it under some window managers and could not be answered: it then stands on its own.
QWidget* QtDialogs::owner_window() const
{
    QWidget* main = m_main.data();
    return main && main->isVisible() && !main->isMinimized() ? main : nullptr;
}

int QtDialogs::message_box(platform::Owner owner, std::string_view text, std::string_view caption, unsigned style)
{
    InputOnWhileWaiting input(m_input);
    MessageBox box(owner == platform::Owner::MainWindow ? owner_window() : nullptr, text, caption, style);
    box.exec();
    return box.answer();
}

platform::LineAnswer QtDialogs::ask_line(std::string_view title, std::string_view prompt, std::string_view initial)
{
    InputOnWhileWaiting input(m_input);
    LineDialog dialog(owner_window(), m_font, title, prompt, initial);
    centre_when_shown(dialog, m_main);
    if (dialog.exec() != QDialog::Accepted) return {false, {}};
    return {true, dialog.text()};
}

platform::ListAnswer QtDialogs::list_dialog(ListTemplate which, std::string_view title, const std::vector<std::string>& lines)
{
    InputOnWhileWaiting input(m_input);
    ListDialog dialog(owner_window(), m_font, which, title, lines);
    centre_when_shown(dialog, m_main);
    if (dialog.exec() != QDialog::Accepted) return {false, -1};
    return {true, dialog.selected()};
}

platform::ListAnswer QtDialogs::item_select(std::string_view title, const std::vector<std::string>& items)
{
    return list_dialog(ListTemplate::ItemSelect, title, items);
}

platform::ListAnswer QtDialogs::text_box(std::string_view title, const std::vector<std::string>& lines)
{
    return list_dialog(ListTemplate::TextBox, title, lines);
}

bool QtDialogs::display_box(const platform::DisplayBox& box, const std::function<bool()>& cancel_requested)
{
    InputOnWhileWaiting input(m_input);
    // One display box at a time: one left open after a cancelled wait goes now.
    if (m_display) delete m_display.data();
    bool done = false;
    QEventLoop loop;
    SureTimer hidden_timer; // the hidden box of "delay" needs no window, only its time
    if (box.visible) {
        auto* window = new DisplayBoxWindow(box, m_font);
        m_display = window;
        QObject::connect(window, &DisplayBoxWindow::closed, &loop, [&done, &loop] {
            done = true;
            loop.wakeUp();
        });
        set_x11_class(*window, DisplayBoxClass);
        // A box of long lines or many of them is cut to what the screen holds.
        const QSize most = largest_size(*window, m_main);
        if (window->width() > most.width() || window->height() > most.height())
            window->setFixedSize(window->size().boundedTo(most));
        // Centred whether or not its timer starts; without it the box still closes on a
        // key or a click.
        window->start();
        centre_when_shown(*window, m_main);
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        QObject::connect(&hidden_timer, &SureTimer::timeout, &loop, [&done] { done = true; });
        // A hidden box whose timer fails is gone at once.
        if (!hidden_timer.start(box.seconds * 1000)) return true;
    }
    // The box's own loop: handle what arrives, wait when nothing does, and stop as soon as
    // the box has closed or the run is to be cancelled.
    while (!done && !(cancel_requested && cancel_requested()))
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    // A box still open after a cancelled wait stays until its time, a key or a click; its
    // closing then reaches no one, since the connection ends with this loop.
    if (done) m_display = nullptr;
    return true;
}

platform::DebugAnswer QtDialogs::debug_step(const platform::DebugView& view, platform::DialogRect& rect)
{
    InputOnWhileWaiting input(m_input);
    DebugDialog dialog(owner_window(), m_font, view);
    const QRect screen = screen_rect(m_main);
    const QRect area = available_rect(m_main);
    const bool first = !rect.set;
    if (first) {
        const QSize frame = frame_size(dialog, m_main);
        rect = platform::first_debug_rect(frame.width(), frame.height(), screen.height());
        rect.x += screen.x();
        rect.y += screen.y();
    }
    dialog.move(rect.x, rect.y);
    keep_inside(dialog, area, m_main);
    if (first) {
        // Once framed, its frame stands at the left edge with its bottom on the bottom of the
        // screen (inside the area panels leave free): the frame is only known then, and it may
        // have shifted the window.
        QWidget* d = &dialog;
        const QWidget* main = m_main;
        place_when_framed(dialog, [d, screen, area, main] {
            if (!d->isVisible()) return;
            const int bottom = screen.y() + screen.height();
            const QRect f = d->frameGeometry();
            if (f.x() != screen.x() || f.bottom() + 1 != bottom) d->move(screen.x(), bottom - f.height());
            keep_inside(*d, area, main);
        });
    }
    dialog.exec();
    const QRect f = dialog.frameGeometry();
    rect = {true, f.x(), f.y(), f.width(), f.height()};
    return dialog.answer();
}

void QtDialogs::beep() { QApplication::beep(); }

} // namespace host::qt
