// Placing the program's own boxes on "the screen": the monitor that holds the main window,
// else the primary one.
#pragma once
#include "platform/dialog_geometry.h"

#include <QRect>

#include <functional>

class QWidget;

namespace host::qt {

// The screen's rectangle on the desktop, for a main window (may be null).
QRect screen_rect(const QWidget* main_window);
// The part of that screen that panels leave free: every box stays inside it.
QRect available_rect(const QWidget* main_window);

// Moves a top-level window so that its frame is centred on the screen, keeping its size, and
// then inside the available area.
void centre_on_screen(QWidget& window, const QRect& screen, const QRect& area, const QWidget* main_window);
// Moves a top-level window so that its frame lies inside the area.
void keep_inside(QWidget& window, const QRect& area, const QWidget* main_window);
// The first size of a window that would like the given one: what the available area holds
// with the window's frame around it.
QSize first_size(QSize wanted, const QWidget* main_window);
// The largest client size a box may have inside the available area, with its frame.
QSize largest_size(const QWidget& window, const QWidget* main_window);
// The height of the window manager's caption (the top of the frame), 20 until a framed window
// is seen.
int caption_height(const QWidget* main_window);

// The window's frame size; before the window manager has framed it, the frame the main
// window has (every frame of one window manager is alike), else none.
QSize frame_size(const QWidget& window, const QWidget* main_window);

// Runs place() now, when the window is shown, and a little later when the window manager
// has framed it, since the frame's size is only known then.
void place_when_framed(QWidget& window, std::function<void()> place);

// Centres the window on the screen, now and when framed.
void centre_when_shown(QWidget& window, const QWidget* main_window);

} // namespace host::qt
