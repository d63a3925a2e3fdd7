// The tree window as a model: the drive list and its "&Disks" menu, scrolling, drawing with
// connecting lines in units of the window font, the highlight moved by keys and the mouse,
// and handing the highlighted directory to NewLark. The window on the desktop only draws it
// and forwards input.
#pragma once
#include "platform/bl_dll.h"
#include "platform/file_system.h"
#include "tree/directory_tree.h"
#include "tree/tree_canvas.h"

#include <string>
#include <vector>

namespace tree {

// Commands of the menus.
namespace command {
constexpr int FirstDrive = 101; // 100 + drive number, A = 101 ... Z = 126
constexpr int LastDrive = 126;
constexpr int About = 500; // the system menu's "&About Tree..."
} // namespace command

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, Top, Bottom };
enum class Key { Enter, PageUp, PageDown, End, Home, Up, Down, Other };
enum class Shift { Released, Held };
enum class Button { Left, Right };
// What happens after the next paint.
enum class Action { None = 0, SendToFirst = 1, SendToOther = 2 };

struct DiskMenuEntry {
    bool separator = false;
    int command = 0;
    std::string text; // "Drive &C"
};

// A rectangle of the client area: left and top inside, right and bottom just outside.
struct ClientRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What the model asks of the window it drives.
class TreeWindowHost {
public:
    virtual ~TreeWindowHost() = default;
    virtual void set_title(const std::string& title) = 0;
    // The vertical scroll bar's range 0 ... maximum, and its thumb.
    virtual void set_scroll_range(int maximum) = 0;
    virtual void set_scroll_position(int position) = 0;
    // Moves the client area's picture by dy pixels; the uncovered strip is repainted.
    virtual void scroll_client(int dy) = 0;
    // Marks a part of the client area (or all of it) for repainting.
    virtual void invalidate(const ClientRect& rect) = 0;
    virtual void invalidate_all() = 0;
    // Paints what is marked at once.
    virtual void update_now() = 0;
    virtual void busy(bool on) = 0;
    virtual void warning(std::string_view text) = 0;
    virtual void show_about() = 0;
    // A directory could not be entered or handed over.
    virtual void beep() = 0;
};

class TreeWindow {
public:
    TreeWindow(platform::FileSystem& fs, platform::BlDll& dll, TreeWindowHost& host);

    // Window creation: the drive list, the font units, the first load of the current drive
    // and its root made the current directory. The load's warnings wait for show_warnings().
    void create(int char_width, int line_height);
    // Shows the warnings of the last load not shown yet (the window is on the screen now).
    void show_warnings();
    void size(int width, int height);
    void vscroll(ScrollCode code, int thumb = 0);
    // Draws the lines that meet the update rectangle.
    void paint(TreeCanvas& canvas, const ClientRect& update) const;
    // After a paint: carries out the pending action, if any.
    void after_paint();
    void key_down(Key key, Shift shift);
    void button_down(int x, int y, Button button);
    // The "&Disks" menu and the system menu's About item.
    void menu_command(int id);
    void system_command(int id);

    std::vector<DiskMenuEntry> disk_menu() const;
    const std::vector<int>& drive_list() const { return m_drives; }
    const DirectoryTree& tree() const { return m_tree; }

    int top_line() const { return m_top; }
    int visible_lines() const { return m_visible; }
    int scroll_maximum() const { return m_scroll_max; }
    int cursor_line() const { return m_cursor; }
    int selected_line() const { return m_selected; }
    Action pending_action() const { return m_pending; }
    int char_width() const { return m_cw; }
    int line_height() const { return m_lh; }

private:
    // What selecting a line found: the directory entered, gone from the disk (it left the
    // tree), or there but not to be entered (no search permission).
    enum class Selected { Entered, Vanished, Refused };

    void load(int drive_number);
    void update_scroll_range();
    Selected select_line(int line);
    void carry_out(Action action);
    LoadHooks hooks();

    platform::FileSystem& m_fs;
    platform::BlDll& m_dll;
    TreeWindowHost& m_host;
    DirectoryTree m_tree;
    std::vector<int> m_drives;
    int m_cw = 8;
    int m_lh = 16;
    int m_top = 0;
    int m_visible = 0;
    int m_scroll_max = 0;
    int m_cursor = 0;
    int m_selected = 0;
    int m_previous_selected = 0;
    Action m_pending = Action::None;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::string> m_warnings; // of the last load, until shown
};

// The window title after a load: "Tree - C:".
std::string title_for(char drive);

} // namespace tree
