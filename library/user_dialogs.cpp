/*
 * Shows boxes to the user and turns their answers into script results. The functions turn input on
 * through input_on_for_box, keep its earlier state in was_on, run the dialog and then store the
 * answer. A cancel is reported through last_error rather than through the result. The two list
 * dialogs first build a vector of lines cut to list-box length, show it, and let list_result pick
 * the chosen line from that same vector. The timed boxes get their size and time from
 * make_display_box before they are shown.
 */
#include "library/user_dialogs.h"

#include "platform/host_text.h"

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

// A list-box line keeps its first 254 characters and ends at a NUL, as the list box stores it.
std::string list_line(std::string_view text)
{
    // Without a NUL, find gives npos and substr keeps the whole text. The NUL is looked for before
    // the length cut.
    text = text.substr(0, text.find('\0'));
    return std::string(text.substr(0, ListLineLimit));
}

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

// Measures the text as it will be shown, after the cut. A "\r" ends a line for the width and a
// "\n" adds a line, but the "\n" itself counts as one character of the line it begins: "ab\r\ncd"
// measures 3 wide on 2 lines, so with a short title the box gets 9 characters by 4 lines.
platform::DisplayBox make_display_box(int seconds, std::string_view title, std::string_view text, bool visible)
{
    platform::DisplayBox box;
    box.visible = visible;
    box.title = title;
    box.text = text.substr(0, DisplayTextLimit);
    // Starting from the title's length makes the box at least wide enough for its title.
    std::size_t longest = box.title.size(), current = 0;
    int lines = 1;
    for (char ch : box.text) {
        if (ch == '\r') {
            longest = std::max(longest, current);
            current = 0;
            continue;
        }
        ++current;
        if (ch == '\n') ++lines;
    }
    longest = std::max(longest, current);
    box.width_chars = static_cast<int>(longest) + 6;
    box.lines = lines + 2;
    // Zero or negative seconds give 2, and anything above 15 gives 15.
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

// Only the first character of the delimiter counts, and an empty delimiter means a tab. Empty
// items inside the list are kept, but one after the last delimiter is dropped: "a,,b," gives "a",
// "" and "b". Characters beyond the line limit are skipped up to the next delimiter, so the rest
// of a long item does not become an item of its own.
std::vector<std::string> split_items(std::string_view list, std::string_view delimiter)
{
    const char delim = delimiter.empty() ? '\t' : delimiter[0];
    std::vector<std::string> items;
    std::string item;
    for (char ch : list) {
        if (ch == delim) {
            items.push_back(list_line(item));
            item.clear();
        } else if (item.size() < ListLineLimit) {
            item.push_back(ch);
        }
    }
    if (!item.empty()) items.push_back(list_line(item));
    return items;
}

// "\r" ends a line and "\n" is dropped, so text with bare "\n" endings would run together into one
// line; fn_textbox converts the bytes first for that reason. An empty last line is not added.
std::vector<std::string> split_text_lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (char ch : bytes) {
        if (ch == '\n') continue;
        if (ch == '\r') {
            lines.push_back(list_line(line));
            line.clear();
        } else if (line.size() < ListLineLimit) {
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
    platform::LineAnswer answer = in.svc.dialogs.ask_line(bounded(c.str(1), LineCapacity), bounded(c.str(2), LineCapacity),
                                                          bounded(c.str(3), LineCapacity));
    if (!answer.ok) {
        cancelled(in);
        return;
    }
    // The answer is bounded like the three texts passed in, so the result keeps to the script's
    // line capacity.
    c.result.set_string(bounded(answer.text, LineCapacity));
    in.svc.input.enable(was_on);
}

void fn_itemselect(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    const std::vector<std::string> items = split_items(c.str(2), c.str(3));
    platform::ListAnswer answer = in.svc.dialogs.item_select(bounded(c.str(1), LineCapacity), items);
    list_result(in, c, answer, items, was_on);
}

void fn_textbox(Interpreter& in, Call& c)
{
    const bool was_on = script::input_on_for_box(in);
    const std::string name(bounded(c.str(2), LineCapacity));
    std::vector<std::string> lines;
    // A file that cannot be read still opens the box, with two lines of error text in place of its
    // contents. Choosing one of them returns it like any other line.
    if (auto bytes = in.svc.files.read_file(name)) {
        platform::read_as_system_lines(*bytes); // a Unix text file shows its lines too
        lines = split_text_lines(*bytes);
    }
    else
        lines = {"Error opening/finding file:", list_line(name)};
    platform::ListAnswer answer = in.svc.dialogs.text_box(bounded(c.str(1), LineCapacity), lines);
    list_result(in, c, answer, lines, was_on);
}

} // namespace library
