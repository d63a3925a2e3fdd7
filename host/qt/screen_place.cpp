#include "host/qt/screen_place.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace host {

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

void centre_when_shown(QWidget& window, const QWidget* main_window)
{
    const QRect screen = screen_rect(main_window);
    centre_on_screen(window, screen, main_window);
    // The window manager frames the window after it is mapped; centre the real frame then.
    QPointer<QWidget> w(&window);
    QPointer<const QWidget> main(main_window);
    for (int delay : {0, 60}) {
        QTimer::singleShot(delay, &window, [w, main, screen] {
            if (w && w->isVisible()) centre_on_screen(*w, screen, main);
        });
    }
}

} // namespace host
