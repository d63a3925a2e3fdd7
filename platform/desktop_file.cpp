// The desktop file of the simulated desktop (see load_desktop_file).
#include "platform/memory_desktop.h"

#include <charconv>

namespace platform {
namespace {

// Turns a text description of a screen and its windows, one item per line, into calls on a
// MemoryDesktop. The loader cuts the text into lines, a Reader walks along each, and parse_screen
// or parse_window fills local values from it. Nothing reaches the desktop until every line has
// parsed and the checks across lines have passed, so a rejected text leaves it unchanged and only
// sets the error. Then the metrics go in, the windows follow in file order, and owners are linked
// in a second pass.
constexpr std::string_view MainTitle = "Baylark Ver 6.8M";
constexpr std::string_view MainClass = "Peanuts24";

// A cursor over one line. It holds a view, and word() returns views into the same text, so the
// caller's buffer must outlive both.
struct Reader {
    std::string_view line;
    std::size_t pos = 0;

    void skip_blanks()
    {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    }
    bool at_end()
    {
        skip_blanks();
        return pos >= line.size();
    }
    // Returns an empty view at the end of the line, which number() then rejects; that is how a
    // missing screen size is noticed.
    std::string_view word()
    {
        skip_blanks();
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        return line.substr(start, pos - start);
    }
    // "TITLE" with \" and \\; false when unterminated or not quoted.
    bool quoted(std::string& out)
    {
        skip_blanks();
        if (pos >= line.size() || line[pos] != '"') return false;
        for (++pos; pos < line.size(); ++pos) {
            const char c = line[pos];
            if (c == '"') {
                ++pos;
                // The closing quote must end the word: "A"visible is refused, while "A" visible is
                // accepted.
                return pos >= line.size() || line[pos] == ' ' || line[pos] == '\t';
            }
            // A backslash before any other character stays in the title, so "C:\dir" reads as
            // written, but a title ending in a backslash needs it doubled.
            if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '"' || line[pos + 1] == '\\')) ++pos;
            out += line[pos];
        }
        return false;
    }
};

// The whole text must be one decimal int: "12x", "+5" and values out of range fail. After "12x"
// out already holds 12, so callers must go by the result.
bool number(std::string_view text, int& out)
{
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "A,B[,C,D]" with exactly count numbers.
bool numbers(std::string_view text, int* out, int count)
{
    for (int k = 0; k < count; ++k) {
        // The last number takes all the remaining text, so a surplus comma lands in it and fails:
        // "1,2,3" with count 2 tries "2,3" as a number.
        const std::size_t comma = k + 1 < count ? text.find(',') : std::string_view::npos;
        if (k + 1 < count && comma == std::string_view::npos) return false;
        if (!number(text.substr(0, comma), out[k])) return false;
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return true;
}

// One window line as parsed, kept back until the whole text has been checked.
struct Line {
    WindowInfo info;
    bool ignores_close = false;
    bool active = false;
    bool main = false;
    // Counts window lines from 1, not lines of the text; 0 means no owner.
    int owner_line = 0;
};

bool parse_screen(Reader& r, ScreenMetrics& m, std::string& problem)
{
    bool bottom_given = false;
    if (!number(r.word(), m.width) || !number(r.word(), m.height) || m.width <= 0 || m.height <= 0) {
        problem = "screen needs a width and a height";
        return false;
    }
    while (!r.at_end()) {
        const std::string_view w = r.word();
        const std::size_t eq = w.find('=');
        const std::string_view key = w.substr(0, eq), value = eq == std::string_view::npos ? "" : w.substr(eq + 1);
        int v[2];
        bool ok = eq != std::string_view::npos;
        // The assignment to ok inside the condition matters: when the numbers are malformed, ok
        // turns false, each later branch is skipped, and the word is reported as malformed.
        if (ok && key == "frame" && (ok = numbers(value, v, 2))) m.frame_x = v[0], m.frame_y = v[1];
        else if (ok && key == "caption") ok = number(value, m.caption);
        else if (ok && key == "min" && (ok = numbers(value, v, 2))) m.min_width = v[0], m.min_height = v[1];
        else if (ok && key == "bottom") ok = bottom_given = number(value, m.arrangement_bottom);
        else ok = false;
        if (!ok) {
            problem = "unknown or malformed screen setting " + std::string(w);
            return false;
        }
    }
    // Done after the loop because the default follows the height given on this line: "screen 800
    // 600" alone puts the bottom at 600, not at the 480 of ScreenMetrics.
    if (!bottom_given) m.arrangement_bottom = m.height;
    return true;
}

bool parse_window(Reader& r, Line& l, std::string& problem)
{
    if (!r.quoted(l.info.title)) {
        problem = "window needs a title in double quotes";
        return false;
    }
    // Stands when the line has no rect setting.
    l.info.rect = Rect{0, 0, 200, 100};
    while (!r.at_end()) {
        const std::string_view w = r.word();
        const std::size_t eq = w.find('=');
        const std::string_view key = w.substr(0, eq), value = eq == std::string_view::npos ? "" : w.substr(eq + 1);
        bool ok = true;
        // Words without "=" are flags that add up, so "visible sizable" sets both style bits; a
        // window without "visible" does not get that bit.
        if (eq == std::string_view::npos) {
            if (w == "visible") l.info.style |= ws::Visible;
            else if (w == "sizable") l.info.style |= ws::ThickFrame;
            else if (w == "popup") l.info.style |= ws::Popup;
            else if (w == "minimized") l.info.style |= ws::Minimize;
            else if (w == "maximized") l.info.style |= ws::Maximize;
            else if (w == "disabled") l.info.style |= ws::Disabled;
            else if (w == "active") l.active = true;
            else if (w == "main") l.main = true;
            else ok = false;
        } else if (key == "class") {
            l.info.class_name = std::string(value);
        } else if (key == "rect") {
            int v[4];
            if ((ok = numbers(value, v, 4))) l.info.rect = Rect{v[0], v[1], v[2], v[3]};
        } else if (key == "owner") {
            // Only the lower bound can be tested here, since the owner may be a window line still
            // to come.
            ok = number(value, l.owner_line) && l.owner_line > 0;
        } else if (key == "ignores") {
            ok = value == "close";
            l.ignores_close = ok;
        } else {
            ok = false;
        }
        if (!ok) {
            problem = "unknown or malformed window setting " + std::string(w);
            return false;
        }
    }
    return true;
}

} // namespace

bool load_desktop_file(std::string_view text, MemoryDesktop& desktop, std::string& error)
{
    ScreenMetrics metrics;
    std::vector<Line> lines;
    std::vector<int> line_numbers;
    bool screen_seen = false;
    int number_of_line = 0;
    auto fail = [&](int n, const std::string& problem) {
        error = "line " + std::to_string(n) + ": " + problem;
        return false;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number_of_line;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        Reader r{raw};
        // at_end() must run first: it moves r.pos to the first non-blank character, which makes
        // the index valid and lets an indented # start a comment. A # after an item is not a
        // comment but is parsed as a setting.
        if (r.at_end() || raw[r.pos] == '#') {
            if (end == text.size()) break;
            continue;
        }
        const std::string_view item = r.word();
        std::string problem;
        if (item == "screen") {
            if (screen_seen) return fail(number_of_line, "a second screen line");
            screen_seen = true;
            if (!parse_screen(r, metrics, problem)) return fail(number_of_line, problem);
        } else if (item == "window") {
            Line l;
            if (!parse_window(r, l, problem)) return fail(number_of_line, problem);
            lines.push_back(std::move(l));
            // Runs parallel to lines, so that a failure found after reading can still name the
            // right line of the text.
            line_numbers.push_back(number_of_line);
        } else {
            return fail(number_of_line, "unknown item " + std::string(item));
        }
        if (end == text.size()) break;
    }
    int mains = 0, actives = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line& l = lines[k];
        // With three window lines, owner=4 fails, and so does owner=2 on the second of them.
        if (l.owner_line > static_cast<int>(lines.size()) || l.owner_line == static_cast<int>(k) + 1)
            return fail(line_numbers[k], "owner names no other window line");
        if (l.main && ++mains > 1) return fail(line_numbers[k], "a second main window");
        if (l.active && ++actives > 1) return fail(line_numbers[k], "a second active window");
    }
    // Added after the owner check, so no owner number can refer to this window, and at the end, so
    // the numbers of the written windows do not shift.
    if (mains == 0) {
        Line l;
        l.info.title = std::string(MainTitle);
        l.info.class_name = std::string(MainClass);
        l.info.style = ws::Visible | ws::ThickFrame;
        l.info.rect = Rect{0, 0, 320, 240};
        l.main = true;
        lines.push_back(std::move(l));
    }
    desktop.set_metrics(metrics);
    std::vector<DesktopWindow> ids;
    for (const Line& l : lines) {
        // Each window goes in at the bottom, so the first window line ends up topmost.
        const DesktopWindow id = desktop.add_window(l.info, MemoryDesktop::Place::Bottom, l.ignores_close);
        ids.push_back(id);
        if (l.main) desktop.set_main_window(id);
        if (l.active) desktop.set_active(id);
    }
    // Owners are known once every window has its id.
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].owner_line > 0) desktop.set_owner(ids[k], ids[static_cast<std::size_t>(lines[k].owner_line - 1)]);
    // Has to stay behind the last set-up call, so that the clearing covers the whole loading.
    desktop.clear_records();
    return true;
}

} // namespace platform
