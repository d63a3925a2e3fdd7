#include "shell/starter_menu.h"

#include "platform/ascii_case.h"
#include "platform/utf8_text.h"
#include "shell/menu_file.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

constexpr std::string_view Eol = "\r\n";
constexpr std::string_view CommandIndent = "  ";
constexpr std::string_view DriveLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// What "run" takes of its first argument, and of the parameter text it hands on.
constexpr std::size_t RunProgramLimit = 247;
constexpr std::size_t ParameterLimit = 255;
// Item identifiers count up from 5000 and stay within a signed 16-bit number.
constexpr std::size_t MaxItems = 0x7FFF - FirstItemId;

// The main categories of the desktop's menus, in the bar's order, with their titles.
struct Category {
    std::string_view key;
    std::string_view title;
};
constexpr std::array<Category, 11> Categories{{
    {"AudioVideo", "Multimedia"},
    {"Development", "Development"},
    {"Education", "Education"},
    {"Game", "Games"},
    {"Graphics", "Graphics"},
    {"Network", "Internet"},
    {"Office", "Office"},
    {"Science", "Science"},
    {"Settings", "Settings"},
    {"System", "System"},
    {"Utility", "Utilities"},
}};
constexpr std::string_view OtherTitle = "Other";
constexpr std::size_t OtherCategory = Categories.size();

constexpr std::string_view Header[] = {
    "; Baylark's starter menu, made from the applications installed here.",
    "; A title starts in column 1, an item is indented by one blank and the lines it runs by two.",
    "; After an edit, choosing any item reloads the menu. \"bl-run --print-starter-menu\" prints a new one.",
};

// The start-up block marks the view and the sort the browser starts with as checked.
constexpr std::string_view StartupLines[] = {"BaylarkShortview = 1", "BaylarkSortbyname = 1"};

constexpr std::string_view BaylarkTitle = "Baylark";

bool ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool control(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// An application's name as an item shows it: control characters as blanks, no blanks at its
// ends, at most StarterNameLength characters. Nothing for a name that is not UTF-8.
std::optional<std::string> shown_name(std::string_view name)
{
    if (!platform::is_utf8(name)) return std::nullopt;
    std::string out(name);
    std::replace_if(out.begin(), out.end(), control, ' ');
    out.erase(0, out.find_first_not_of(' '));
    out.erase(out.find_last_not_of(' ') + 1);
    std::size_t characters = 0, cut = 0;
    for (std::size_t i = 0; i < out.size(); i += platform::char_at(out, i).length) {
        if (characters == StarterNameLength - 3) cut = i;
        if (++characters > StarterNameLength) {
            out.resize(cut);
            out.erase(out.find_last_not_of(' ') + 1);
            out += "...";
            break;
        }
    }
    return out;
}

// A text as an ordinary character sequence of the menu file: "&" doubled.
std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

struct Item {
    std::string name;                  // as shown, before its mnemonic is chosen
    std::vector<std::string> lines;    // its command lines, indented
};

// The Baylark drop-down: the browser's views, the companions, the menu file itself. Its texts
// carry their own mnemonics.
struct FixedItem {
    std::string text;
    std::vector<std::string> lines;
};

std::vector<std::string> view_lines(std::string_view call, std::string_view on,
                                    std::initializer_list<std::string_view> states)
{
    std::vector<std::string> lines{std::string(CommandIndent) + std::string(call)};
    for (std::string_view state : states)
        lines.push_back(std::string(CommandIndent) + std::string(state) + (state == on ? " = 1" : " = 0"));
    return lines;
}

std::vector<FixedItem> baylark_items(const platform::StarterTools& tools)
{
    const std::initializer_list<std::string_view> views = {"BaylarkShortview", "BaylarkLongview"};
    const std::initializer_list<std::string_view> sorts = {"BaylarkSortbyname", "BaylarkSortbydate",
                                                           "BaylarkSortbysize", "BaylarkSortbykind"};
    std::vector<FixedItem> items = {
        {"&Short view", view_lines("setdisplay('short', '', '')", "BaylarkShortview", views)},
        {"&Long view", view_lines("setdisplay('long', '', '')", "BaylarkLongview", views)},
        {"_Sort by &name", view_lines("setdisplay('', 'name', '')", "BaylarkSortbyname", sorts)},
        {"Sort by &date", view_lines("setdisplay('', 'date', '')", "BaylarkSortbydate", sorts)},
        {"Sort by si&ze", view_lines("setdisplay('', 'size', '')", "BaylarkSortbysize", sorts)},
        {"Sort by &kind", view_lines("setdisplay('', 'kind', '')", "BaylarkSortbykind", sorts)},
    };
    auto program = [&items](std::string text, std::vector<std::string> command) {
        if (std::optional<std::string> line = run_line(command)) items.push_back({std::move(text), {std::move(*line)}});
    };
    program("_Directory &tree (BL-TREE)", {"bl-tree"});
    program("Screen &blanker (BL-BLNK)", {"bl-blnk", "10"});
    program("System &information (BL-INFO)", {"bl-info"});
    // The menu file in the user's editor, in a terminal: a terminal editor needs one, and a
    // menu file opened by its type would start NewLark, whose type it is.
    if (!tools.terminal.empty() && !tools.editor.empty() && !tools.menu_path.empty()) {
        std::vector<std::string> edit = tools.terminal;
        edit.insert(edit.end(), tools.editor.begin(), tools.editor.end());
        edit.push_back(tools.menu_path);
        program("_&Edit this menu", edit);
    }
    // Choosing any item after the file changed reloads the menu; this one says so when it had not.
    items.push_back({"&Reload this menu",
                     {std::string(CommandIndent) +
                      "message('Baylark', 'The menu file is unchanged since it was loaded. After an edit, "
                      "choosing any item reloads it.')"}});
    return items;
}

std::size_t category_of(const std::vector<std::string>& categories)
{
    // An application in several main categories goes under the first it names.
    for (const std::string& c : categories) {
        if (c == "Audio" || c == "Video") return 0;
        for (std::size_t i = 0; i < Categories.size(); ++i)
            if (Categories[i].key == c) return i;
    }
    return OtherCategory;
}

std::string title_of(std::size_t category)
{
    return std::string(category == OtherCategory ? OtherTitle : Categories[category].title);
}

// The items of each category, sorted by name; programs that cannot be written are left out.
std::vector<std::vector<Item>> items_by_category(const std::vector<platform::InstalledProgram>& programs,
                                                 const platform::StarterTools& tools)
{
    std::vector<std::vector<Item>> by_category(OtherCategory + 1);
    for (const platform::InstalledProgram& p : programs) {
        std::vector<std::string> command = p.command;
        if (p.terminal) {
            if (tools.terminal.empty()) continue;
            command.insert(command.begin(), tools.terminal.begin(), tools.terminal.end());
        }
        const std::optional<std::string> name = shown_name(p.name);
        const std::optional<std::string> line = run_line(command);
        if (!name || name->empty() || !line) continue;
        by_category[category_of(p.categories)].push_back({*name, {*line}});
    }
    for (std::vector<Item>& items : by_category)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return platform::upper_text(a.name) < platform::upper_text(b.name); });
    return by_category;
}

void add_line(std::string& text, std::string_view line)
{
    text += line;
    text += Eol;
}

// One title and its items, in columns of about equal height.
void add_drop_down(std::string& text, Mnemonics& titles, std::string_view title, const Item* items, std::size_t count)
{
    add_line(text, titles.marked(title));
    const std::size_t columns = (count + StarterRowsPerColumn - 1) / StarterRowsPerColumn;
    const std::size_t rows = (count + columns - 1) / columns;
    Mnemonics letters;
    for (std::size_t i = 0; i < count; ++i) {
        add_line(text, std::string(" ") + (i > 0 && i % rows == 0 ? "|" : "") + letters.marked(items[i].name));
        for (const std::string& line : items[i].lines) add_line(text, line);
    }
}

std::string compose(const std::vector<std::vector<Item>>& by_category, const std::vector<FixedItem>& baylark)
{
    std::string text;
    for (std::string_view line : Header) add_line(text, line);
    for (std::string_view line : StartupLines) add_line(text, std::string(CommandIndent) + std::string(line));
    Mnemonics titles;
    const std::size_t per_drop_down = StarterRowsPerColumn * StarterColumnsPerDropDown;
    for (std::size_t c = 0; c < by_category.size(); ++c) {
        const std::vector<Item>& items = by_category[c];
        for (std::size_t first = 0, part = 1; first < items.size(); first += per_drop_down, ++part) {
            const std::string title = title_of(c) + (part > 1 ? " " + std::to_string(part) : std::string());
            add_drop_down(text, titles, title, items.data() + first, std::min(per_drop_down, items.size() - first));
        }
    }
    add_line(text, titles.marked(BaylarkTitle));
    for (const FixedItem& item : baylark) {
        add_line(text, " " + item.text);
        for (const std::string& line : item.lines) add_line(text, line);
    }
    return text;
}

std::size_t item_count(const std::vector<std::vector<Item>>& by_category)
{
    std::size_t n = 0;
    for (const auto& items : by_category) n += items.size();
    return n;
}

// Leaves out the last item of the largest category until at least bytes are gone.
void leave_out(std::vector<std::vector<Item>>& by_category, std::size_t bytes)
{
    std::size_t gone = 0;
    while (gone < bytes) {
        auto largest = std::max_element(by_category.begin(), by_category.end(),
                                        [](const auto& a, const auto& b) { return a.size() < b.size(); });
        if (largest->empty()) return;
        gone += largest->back().name.size() + 4 + Eol.size();
        for (const std::string& line : largest->back().lines) gone += line.size() + Eol.size();
        largest->pop_back();
    }
}

} // namespace

std::string script_string(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '%') out += c;
        out += c;
    }
    out += '\'';
    return out;
}

std::optional<std::string> parameter_text(const std::vector<std::string>& arguments)
{
    std::string out;
    for (const std::string& a : arguments) {
        if (std::any_of(a.begin(), a.end(), [](char c) { return control(c) || c == '"'; })) return std::nullopt;
        if (a.size() >= 2 && a[1] == ':' && DriveLetters.find(a[0]) != std::string_view::npos) return std::nullopt;
        if (!out.empty()) out += ' ';
        if (a.empty() || a.find(' ') != std::string::npos) out += '"' + a + '"';
        else out += a;
    }
    if (out.size() > ParameterLimit || !platform::is_utf8(out)) return std::nullopt;
    return out;
}

std::optional<std::string> run_line(const std::vector<std::string>& command)
{
    if (command.empty()) return std::nullopt;
    std::string program = command.front();
    // The launcher takes a name with a directory as a host path only when it is absolute, and
    // reads a backslash or a colon as a drive path's; "run" ends the name at a blank.
    const bool absolute = !program.empty() && program[0] == '/';
    if (program.empty() || program.find_first_of(" \\") != std::string::npos || !platform::is_utf8(program) ||
        std::any_of(program.begin(), program.end(), control) ||
        (!absolute && program.find_first_of("/:") != std::string::npos))
        return std::nullopt;
    // "run" adds ".EXE" to a name without a dot and starts a name ending in a program type;
    // the launcher finds the program without that ".EXE". Any other name with a dot would be
    // opened as a document, and a ".BAT" name would be read by the shell.
    const std::string ending = platform::upper_text(program.substr(program.size() >= 4 ? program.size() - 4 : 0));
    if (ending == ".BAT") return std::nullopt;
    if (program.find('.') != std::string::npos && ending != ".EXE" && ending != ".COM") program += ".EXE";
    if (program.size() > RunProgramLimit) return std::nullopt;
    const std::optional<std::string> parameters =
        parameter_text(std::vector<std::string>(command.begin() + 1, command.end()));
    if (!parameters) return std::nullopt;
    std::string line =
        std::string(CommandIndent) + "run(" + script_string(program) + ", " + script_string(*parameters) + ")";
    if (line.size() > MaxClassifiedLine) return std::nullopt;
    return line;
}

std::string Mnemonics::marked(std::string_view text)
{
    const auto safe_first = [&] {
        const char c = text.empty() ? ' ' : text[0];
        return c > ' ' && c <= '~' && c != '_' && c != '|';
    };
    std::size_t chosen = std::string_view::npos;
    if (!safe_first()) {
        chosen = 0;
    } else {
        // The first letters of words first, then any letter or digit.
        for (int pass = 0; pass < 2 && chosen == std::string_view::npos; ++pass)
            for (std::size_t i = 0; i < text.size(); ++i) {
                const bool word_start = i == 0 || (!ascii_alnum(text[i - 1]) && static_cast<unsigned char>(text[i - 1]) < 0x80);
                if (!ascii_alnum(text[i]) || (pass == 0 && !word_start) || m_used.count(platform::upper_case(text[i]))) continue;
                chosen = i;
                break;
            }
    }
    if (chosen != std::string_view::npos && ascii_alnum(text[chosen])) m_used.insert(platform::upper_case(text[chosen]));
    if (chosen == std::string_view::npos) return escaped(text);
    return escaped(text.substr(0, chosen)) + "&" + escaped(text.substr(chosen));
}

std::string starter_menu_text(const std::vector<platform::InstalledProgram>& programs,
                              const platform::StarterTools& tools)
{
    std::vector<std::vector<Item>> by_category = items_by_category(programs, tools);
    const std::vector<FixedItem> baylark = baylark_items(tools);
    // Items are left out from the largest drop-downs first.
    while (item_count(by_category) + baylark.size() > MaxItems) leave_out(by_category, 1);
    std::string text = compose(by_category, baylark);
    while (text.size() > MaxMenuFileLength && item_count(by_category) > 0) {
        leave_out(by_category, text.size() - MaxMenuFileLength);
        text = compose(by_category, baylark);
    }
    return text;
}

} // namespace shell
