// Keys, mouse events and scroll codes as the browser windows receive them from the view.
#pragma once

namespace browser {

enum class ShiftKey { Released, Held };
enum class CtrlKey { Released, Held };

// The keys the file list acts on (WM_KEYDOWN).
enum class Key { PageUp, PageDown, End, Home, Left, Right, Up, Down, Space, Enter, Backspace };

enum class MouseEvent { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp, RightDoubleClick };

// The horizontal scroll bar's requests (WM_HSCROLL codes).
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

} // namespace browser
