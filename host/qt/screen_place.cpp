#include "host/qt/screen_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace host::qt {

namespace {

QScreen* screen_of(const QWidget* main_window)
{
    QScreen* screen = main_window && main_window->isVisible() ? main_window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

platform::ScreenRect to_screen_rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Until a window is framed, the frame metrics of the platform: 4 pixels each side, a caption of 20.
constexpr int DefaultFrame = 4;
constexpr int DefaultCaption = 20;

// The frame's extra size around a client area: the main window's when it is framed.
QSize frame_extra(const QWidget* main_window)
{
    if (main_window && main_window->isVisible()) {
        const QSize extra = main_window->frameGeometry().size() - main_window->size();
        if (extra.width() > 0 || extra.height() > 0) return extra;
    }
    return {2 * DefaultFrame, DefaultCaption + 2 * DefaultFrame};
}

} // namespace

QRect screen_rect(const QWidget* main_window)
{
    QScreen* screen = screen_of(main_window);
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

QRect available_rect(const QWidget* main_window)
{
    QScreen* screen = screen_of(main_window);
    if (!screen) return QRect(0, 0, 640, 480);
    // Scaled, a frame edge of an odd number of device pixels is half a pixel here, and rounding
    // may put it one device pixel past the edge: a pixel of margin keeps it inside.
    const int margin = screen->devicePixelRatio() > 1 ? 1 : 0;
    return screen->availableGeometry().adjusted(margin, margin, -margin, -margin);
}

int caption_height(const QWidget* main_window)
{
    if (main_window && main_window->isVisible()) {
        const int top = main_window->geometry().top() - main_window->frameGeometry().top();
        if (top > 0) return top;
    }
    return DefaultCaption;
}

QSize first_size(QSize wanted, const QWidget* main_window)
{
    const QSize extra = frame_extra(main_window);
    const platform::ScreenRect fit = platform::fit_size(wanted.width(), wanted.height(), extra.width(), extra.height(),
                                                        to_screen_rect(available_rect(main_window)));
    return {fit.width, fit.height};
}

QSize largest_size(const QWidget& window, const QWidget* main_window)
{
    const QSize frame = frame_size(window, main_window) - window.size();
    const QSize extra = frame.width() > 0 || frame.height() > 0 ? frame : frame_extra(main_window);
    return available_rect(main_window).size() - extra;
}

void keep_inside(QWidget& window, const QRect& area, const QWidget* main_window)
{
    const QSize frame = frame_size(window, main_window);
    const QPoint at = window.frameGeometry().topLeft();
    const platform::ScreenRect r =
        platform::keep_inside({at.x(), at.y(), frame.width(), frame.height()}, to_screen_rect(area));
    if (r.x != at.x() || r.y != at.y()) window.move(r.x, r.y);
}

QSize frame_size(const QWidget& window, const QWidget* main_window)
{
    QSize frame = window.frameGeometry().size();
    if (frame == window.size() && main_window && main_window->isVisible()) {
        const QSize extra = main_window->frameGeometry().size() - main_window->size();
        frame += extra;
    }
    return frame;
}

void centre_on_screen(QWidget& window, const QRect& screen, const QRect& area, const QWidget* main_window)
{
    const QSize frame = frame_size(window, main_window);
    const platform::ScreenRect at = platform::centred(frame.width(), frame.height(), screen.width(), screen.height());
    const platform::ScreenRect inside = platform::keep_inside(
        {screen.x() + at.x, screen.y() + at.y, frame.width(), frame.height()}, to_screen_rect(area));
    window.move(inside.x, inside.y);
}

namespace {

// Runs a placement when its window is shown, and again while the window manager frames it.
// Once the window is framed and the placement leaves it where it is, it is placed: later runs
// are dropped, so that a move by the user right after the window opened is kept.
class PlaceOnShow : public QObject {
public:
    PlaceOnShow(QWidget& window, std::function<void()> place)
        : QObject(&window), m_window(&window), m_place(std::move(place))
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_placed = false;
            run();
            // The window manager frames the window after it is mapped.
            for (int delay : {0, 60, 200}) QTimer::singleShot(delay, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        if (m_placed) return;
        const QRect before = m_window->frameGeometry();
        m_place();
        const QRect after = m_window->frameGeometry();
        m_placed = after.size() != m_window->size() && after == before;
    }

    QWidget* m_window;
    std::function<void()> m_place;
    bool m_placed = false;
};

} // namespace

void place_when_framed(QWidget& window, std::function<void()> place)
{
    place();
    new PlaceOnShow(window, std::move(place));
}

void centre_when_shown(QWidget& window, const QWidget* main_window)
{
    const QRect screen = screen_rect(main_window);
    const QRect area = available_rect(main_window);
    QPointer<const QWidget> main(main_window);
    QWidget* w = &window;
    place_when_framed(window, [w, main, screen, area] { centre_on_screen(*w, screen, area, main); });
}

} // namespace host::qt
