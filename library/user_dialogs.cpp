#include "library/user_dialogs.h"

#include "platform/host_text.h"
#include "platform/text_columns.h"
#include "platform/utf8_text.h"

#include "script/bounded_text.h"
#include "script/interpreter.h"

namespace library {
namespace {

using platform::Owner;
namespace mb = platform::mb;
namespace button = platform::button;
using script::bounded;
using script::LineCapacity;

constexpr std::size_t DisplayTextLimit = 1280;
constexpr std::size_t ListLineLimit = 254;

// What a line collects before it is cut: room for the whole last character at the limit.
constexpr std::size_t ListLineCollect = ListLineLimit + 3;

// A list-box line keeps its first 254 bytes, never ending inside a character, and ends at a
// NUL, as the list box stores it.
std::string list_line(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    return std::string(platform::cut_at_char(text, ListLineLimit));
}

// A title, prompt or default text of a dialog: its first 256 bytes, never ending inside a
// character.
std::string_view dialog_text(std::string_view text) { return platform::cut_at_char(text, LineCapacity - 1); }

// Sets only the last error; the call's result stays as it was.
void cancelled(Interpreter& in) { in.last_error = err::UserCancel; }

// Closes a list dialog: the selected line, or "" with nothing selected; 9999 on Cancel.
void list_result(Interpreter& in, Call& c, const platform::ListAnswer& answer,
                 const std::vector<std::string>& lines, bool was_on)
{
    if (!answer.ok) {
        cancelled(in);
        return;
    }
    std::string chosen;
    // A negative index means nothing is selected. The upper bound keeps an index beyond the list
    // from reading past it; both cases give "".
    if (answer.selected >= 0 && static_cast<std::size_t>(answer.selected) < lines.size())
        chosen = lines[static_cast<std::size_t>(answer.selected)];
    c.result.set_string(chosen);
    in.svc.input.enable(was_on);
}

void show_display_box(Interpreter& in, int seconds, std::string_view title, std::string_view text, bool visible)
{
    const bool was_on = script::input_on_for_box(in);
    platform::DisplayBox box = make_display_box(seconds, title, text, visible);
    // The callback lets the box read the cancel flag while it is up. When the timed box cannot be
    // shown, the same title and cut text go into an ordinary message box, so the user still gets
    // them.
    const bool shown = in.svc.dialogs.display_box(box, [&in] { return in.flags.cancel_request.load(); });
    if (!shown) in.svc.dialogs.message_box(Owner::MainWindow, box.text, box.title, mb::Ok);
    in.svc.input.enable(was_on);
}

} // namespace

platform::DisplayBox make_display_box(int seconds, std::string_view title, std::string_view text, bool visible)
{
    platform::DisplayBox box;
    box.visible = visible;
    box.title = title;
    box.text = platform::cut_at_char(text, DisplayTextLimit);
    // Widths in display columns; a carriage return ends a line and is not counted, a line feed
    // counts as a character of its line and adds a line.
    std::size_t longest = platform::text_columns(box.title), start = 0;
    int lines = 1;
    const std::string_view all = box.text;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] == '\n') ++lines;
        if (i == all.size() || all[i] == '\r') {
            longest = std::max(longest, platform::text_columns(all.substr(start, i - start)));
            start = i + 1;
        }
    }
    box.width_chars = static_cast<int>(longest) + 6;
    box.lines = lines + 2;
    box.seconds = seconds <= 0 ? 2 : std::min(seconds, 15);
    return box;
}

// With the default metrics a box of 9 characters by 4 lines is 2 + 9 * 8 = 74 pixels wide and 2 +
// 4 * 16 + 18 = 84 high.
void display_box_pixels(const platform::DisplayBox& box, const BoxMetrics& m, int& width, int& height)
{
    width = 2 * m.border_width + box.width_chars * m.char_width;
    height = 2 * m.border_height + box.lines * m.char_height + m.caption_height;
}

std::vector<std::string> split_items(std::string_view list, std::string_view delimiter)
{
    const char delim = delimiter.empty() ? '\t' : delimiter[0];
    std::vector<std::string> items;
    std::string item;
    for (char ch : list) {
        if (ch == delim) {
            items.push_back(list_line(item));
            item.clear();
        } else if (item.size() < ListLineCollect) {
            item.push_back(ch);
        }
    }
    if (!item.empty()) items.push_back(list_line(item));
    return items;
}

std::vector<std::string> split_text_lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (char ch : bytes) {
        if (ch == '\n') continue;
        if (ch == '\r') {
            lines.push_back(list_line(line));
            line.clear();
        } else if (line.size() < ListLineCollect) {
            line.push_back(ch);
        }
    }
    if (!line.empty()) lines.push_back(list_line(line));
    return lines;
}

void fn_display(Interpreter& in, Call& c) { show_display_box(in, c.num(1), c.str(2), c.str(3), true); }

void fn_delay(Interpreter& in, Call& c)
{
    // The box is made invisible, so these words are meant for the message box that
    // show_display_box falls back to.
    show_display_box(in, c.num(1), "Delay Error", "Press key to continue", false);
}

void fn_message(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    // The script gives the title first and the text second, while message_box takes the text
    // first.
    const int code = in.svc.dialogs.message_box(Owner::None, c.str(2), c.str(1), mb::Ok);
    c.result.set_integer(code);
    in.svc.input.enable(was_on);
}

void fn_pause(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    const int code = in.svc.dialogs.message_box(Owner::MainWindow, c.str(2), c.str(1), mb::OkCancel | mb::IconExclamation);
    if (code == button::Cancel) cancelled(in);
    in.svc.input.enable(was_on);
}

void fn_askyesno(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    const int code = in.svc.dialogs.message_box(Owner::MainWindow, c.str(2), c.str(1), mb::YesNoCancel | mb::IconQuestion);
    if (code == button::Yes) {
        c.result.set_integer(1);
        in.svc.input.enable(was_on);
    } else if (code == button::Cancel) {
        cancelled(in);
    }
}

void fn_askline(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    platform::LineAnswer answer = in.svc.dialogs.ask_line(dialog_text(c.str(1)), dialog_text(c.str(2)),
                                                          dialog_text(c.str(3)));
    if (!answer.ok) {
        cancelled(in);
        return;
    }
    // Typed text ends before a character that would not fit whole.
    c.result.set_string(platform::cut_at_char(answer.text, LineCapacity - 1));
    in.svc.input.enable(was_on);
}

void fn_itemselect(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    const std::vector<std::string> items = split_items(c.str(2), c.str(3));
    platform::ListAnswer answer = in.svc.dialogs.item_select(dialog_text(c.str(1)), items);
    list_result(in, c, answer, items, was_on);
}

void fn_textbox(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    const std::string name(bounded(c.str(2), LineCapacity));
    std::vector<std::string> lines;
    if (auto bytes = in.svc.files.read_file(name)) {
        platform::read_as_system_lines(*bytes); // a Unix text file shows its lines too
        lines = split_text_lines(*bytes);
    }
    else
        lines = {"Error opening/finding file:", list_line(name)};
    platform::ListAnswer answer = in.svc.dialogs.text_box(dialog_text(c.str(1)), lines);
    list_result(in, c, answer, lines, was_on);
}

} // namespace library
