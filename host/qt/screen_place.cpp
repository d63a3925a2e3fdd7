#include "host/qt/screen_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace hostqt {

QRect screen_rect(const QWidget* main_window)
{
    QScreen* screen = main_window && main_window->isVisible() ? main_window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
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

void centre_on_screen(QWidget& window, const QRect& screen, const QWidget* main_window)
{
    const QSize frame = frame_size(window, main_window);
    const platform::ScreenRect at = platform::centred(frame.width(), frame.height(), screen.width(), screen.height());
    window.move(screen.x() + at.x, screen.y() + at.y);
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
    QPointer<const QWidget> main(main_window);
    QWidget* w = &window;
    place_when_framed(window, [w, main, screen] { centre_on_screen(*w, screen, main); });
}

} // namespace hostqt
