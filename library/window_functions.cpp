#include "library/window_functions.h"

#include "script/interpreter.h"

#include <algorithm>
#include <optional>

namespace library {
namespace {

constexpr std::string_view WinOldAp = "WinOldAp";
constexpr int WaitSliceMs = 50; // how long a wait for a window's end leaves messages waiting

bool warn(script::Interpreter& in, err::Code code)
{
    in.last_error = code;
    return false;
}

// The window a single-window function acts on, or 0 with its warning set.
platform::DesktopWindow target(script::Interpreter& in, std::string_view key, err::Code not_found)
{
    const platform::DesktopWindow w = find_window(in.svc.desktop, key);
    // An empty key asks for the main window, so a 0 for it is not a title that was not found and
    // sets no warning.
    if (w == 0 && !key.empty()) warn(in, not_found);
    return w;
}

} // namespace

// Returns a view into title, so the text must outlive the result. title[n] is the first byte left
// out, which exists because title is longer than limit. With limit 2, "aé" followed by "b" has its
// cut inside the two bytes of "é", so n goes back to 1 and the result is "a".
std::string_view read_title(std::string_view title, std::size_t limit)
{
    if (title.size() <= limit) return title;
    std::size_t n = limit;
    // Back off over continuation bytes so the cut never leaves half a character.
    while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
    return title.substr(0, n);
}

// Only the exact text WinOldAp is excluded; a title that merely begins with it still counts.
bool is_titled(std::string_view title) { return !title.empty() && title != WinOldAp; }

// The key must be the beginning of the title, with the same letter case. An empty key matches
// every titled window, so a caller that gives it another meaning must test for it first, as
// find_window does.
bool title_matches(std::string_view title, std::string_view key)
{
    return is_titled(title) && title.size() >= key.size() && title.compare(0, key.size(), key) == 0;
}

platform::DesktopWindow find_window(platform::Desktop& desktop, std::string_view key)
{
    if (key.empty()) return desktop.main_window();
    return desktop.find(platform::field::Title, [&](const platform::WindowInfo& w) { return title_matches(w.title, key); });
}

void fn_winclose(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    const std::string_view key = c.str(1);
    if (key.empty()) return; // NewLark's main window is never closed this way
    const platform::DesktopWindow w = target(in, key, err::WinCloseNotFound);
    // A key can also find the main window by its title, so the handle is compared as well; that
    // case does nothing and sets no warning.
    if (w != 0 && w != in.svc.desktop.main_window()) in.svc.desktop.post_syscommand(w, platform::SysCommand::Close);
}

void fn_winhide(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    if (const platform::DesktopWindow w = target(in, c.str(1), err::WinHideNotFound))
        in.svc.desktop.show(w, platform::ShowCommand::Hide);
}

void fn_winiconize(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    platform::Desktop& d = in.svc.desktop;
    if (const platform::DesktopWindow w = target(in, c.str(1), err::WinIconizeNotFound)) {
        const auto info = d.window(w, platform::field::Style);
        // Nothing is posted when the style cannot be read or the window is already minimized.
        if (info && !(info->style & platform::ws::Minimize)) d.post_syscommand(w, platform::SysCommand::Minimize);
    }
}

void fn_winzoom(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    platform::Desktop& d = in.svc.desktop;
    if (const platform::DesktopWindow w = target(in, c.str(1), err::WinZoomNotFound)) {
        const auto info = d.window(w, platform::field::Style);
        if (info && !(info->style & platform::ws::Maximize)) d.post_syscommand(w, platform::SysCommand::Maximize);
    }
}

void fn_winshow(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    // Restore is posted without looking at the window's present state.
    if (const platform::DesktopWindow w = target(in, c.str(1), err::WinShowNotFound))
        in.svc.desktop.post_syscommand(w, platform::SysCommand::Restore);
}

// Turns edges given in thousandths of the screen into pixels, keeping the size between the minimum
// and the screen and a minimum-sized part in view. On a 640-pixel screen with minimum width 100,
// left 900 and right 950 scale to 576 and 608; left is pulled back to 540, the width of 68 grows
// to 100, and the window ends at 640. A right edge before the left one simply gives the minimum
// width.
platform::Rect place_rect(int left, int top, int right, int bottom, const platform::ScreenMetrics& m)
{
    auto scale = [](int v, int size) {
        // Limits an edge to one screen before the origin and two after it, which also keeps the
        // product below small enough for an int on real screens.
        v = std::clamp(v, -1000, 2000);
        return static_cast<int>(static_cast<std::int32_t>(v * size) / 1000);
    };
    const int W = m.width, H = m.height, MW = m.min_width, MH = m.min_height;
    left = scale(left, W);
    right = scale(right, W);
    top = scale(top, H);
    bottom = scale(bottom, H);
    top = std::min(top, H - MH);
    left = std::min(left, W - MW);
    bottom = std::max(bottom, MH);
    right = std::max(right, MW);
    int width = right - left;
    width = std::max(std::min(width, W), MW);
    int height = bottom - top;
    height = std::max(std::min(height, H), MH);
    // This has to follow the size limits, since it needs the final height and width. Left -1000
    // and right -900 on that 640-pixel screen give a width of 640, and left moves from -640 to
    // -540, so 100 pixels remain visible.
    top = std::max(top, MH - height);
    left = std::max(left, MW - width);
    return platform::Rect{left, top, left + width, top + height};
}

void fn_winplace(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    platform::Desktop& d = in.svc.desktop;
    const platform::Rect r = place_rect(c.num(1), c.num(2), c.num(3), c.num(4), d.metrics());
    if (const platform::DesktopWindow w = target(in, c.str(5), err::WinPlaceNotFound)) {
        if (!d.can(platform::Ability::Place)) warn(in, err::WinPlaceCannotPlace);
        else d.set_position(w, r);
    }
}

void fn_winactivate(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    if (const platform::DesktopWindow w = target(in, c.str(1), err::WinActivateNotFound))
        platform::bring_win_forth(in.svc.desktop, w);
}

void fn_wintitle(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    platform::Desktop& d = in.svc.desktop;
    if (const platform::DesktopWindow w = target(in, c.str(1), err::WinTitleNotFound)) {
        if (!d.can(platform::Ability::Retitle)) warn(in, err::WinTitleCannotRetitle);
        else d.set_title(w, read_title(c.str(2), TitleLimit));
    }
}

void fn_winwaitcls(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    const std::string key(c.str(1));
    platform::Desktop& d = in.svc.desktop;
    auto any_matches = [&] {
        return d.find(platform::field::Title, [&](const platform::WindowInfo& w) { return title_matches(w.title, key); }) != 0;
    };
    // The windows are searched again only when the desktop reports a change, so the wait
    // costs nothing while nothing happens; messages are dispatched between waits. A desktop
    // that went away would never report one: the wait ends with an error instead.
    bool changed = true;
    for (;;) {
        script::pump_messages(in);
        if (in.flags.cancel_request) return;
        if (changed && !any_matches() && !d.lost()) return;
        if (d.lost()) {
            in.last_error = err::DesktopLost;
            return;
        }
        changed = d.wait_change(WaitSliceMs);
    }
}

// Gives "" when no window is active or its title cannot be read. The title is not passed through
// is_titled, so WinOldAp is returned as it is.
void fn_wingetact(script::Interpreter& in, script::Call& c)
{
    platform::Desktop& d = in.svc.desktop;
    std::string title;
    if (const platform::DesktopWindow w = d.active_window())
        if (const auto info = d.window(w, platform::field::Title)) title = read_title(info->title, TitleLimit);
    c.result.set_string(std::move(title));
}

// WINENUMCLOSE, once per titled window: reads the keys from the command line until one
// matches; when none does, the window is closed (never NewLark's main window).
void fn_wincloseall(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    platform::Desktop& d = in.svc.desktop;
    const platform::DesktopWindow main = d.main_window();
    auto read_keys = [&](std::string_view title) {
        bool matched = false;
        c.arguments->rewind();
        const bool whole = script::for_each_argument(in, c, err::WinCloseAllSyntax, [&](script::Value& arg) {
            if (!script::to_string(arg)) {
                in.last_error = err::NotString;
                return false;
            }
            if (title_matches(title, arg.text)) {
                matched = true;
                return false; // the window stays open; the other keys are not read
            }
            return true;
        });
        if (!whole && !matched) return std::optional<bool>(); // an error stops the enumeration
        return std::optional<bool>(matched);
    };
    for (const platform::WindowInfo& w : d.windows(platform::field::Title)) {
        const std::string_view title = w.title;
        if (!is_titled(title)) continue;
        const std::optional<bool> matched = read_keys(title);
        if (!matched) return;
        if (!*matched && w.id != main) d.post_syscommand(w.id, platform::SysCommand::Close);
    }
    // Once more to the closing parenthesis, so the line goes on after it.
    c.arguments->rewind();
    script::for_each_argument(in, c, err::WinCloseAllSyntax, [&](script::Value& arg) {
        if (script::to_string(arg)) return true;
        in.last_error = err::NotString;
        return false;
    });
}

// WINENUMITEM: the first pass (lParam 1) counts, the second (lParam 2) collects, never beyond
// what the first counted.
void fn_itemizewin(script::Interpreter& in, script::Call& c)
{
    platform::Desktop& d = in.svc.desktop;
    std::size_t total = 0;
    for (const platform::WindowInfo& w : d.windows(platform::field::Title)) {
        const std::string_view title = read_title(w.title, TitleLimit);
        // The extra character is the tab after each title. "Ab" and "Cde" count 3 + 4 = 7 and give
        // "Ab", tab, "Cde", tab; split_items drops the empty item after the last tab.
        if (is_titled(title)) total += title.size() + 1;
    }
    std::string list;
    list.reserve(total + 2);
    for (const platform::WindowInfo& w : d.windows(platform::field::Title)) {
        const std::string_view title = read_title(w.title, TitleLimit);
        if (!is_titled(title)) continue;
        // The list never grows beyond total, so the subtraction cannot go below zero. If titles
        // grew or windows were added between the passes, the text is cut at total; if some went
        // away, the list is just shorter.
        list.append(title.substr(0, total - list.size()));
        if (list.size() < total) list += '\t';
        if (list.size() >= total) break;
    }
    c.result.set_string(std::move(list));
}

} // namespace library
