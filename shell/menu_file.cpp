#include "shell/menu_file.h"

#include "platform/host_text.h"

#include "script/interpreter.h"
#include "script/error_report.h"
#include "script/messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace shell {
namespace {

constexpr char CR = '\r', CtrlZ = 26;

bool printable(char c) { return static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 126; }

void show_parse_end(platform::Dialogs& dialogs, const ParseResult& result)
{
    if (result.message) script::error_box(dialogs, platform::Owner::MainWindow, result.message);
    if (result.error)
        dialogs.message_box(platform::Owner::MainWindow, result.line, msg::load(msg::UnexpectedMenuLine), platform::mb::Ok);
}

// Builds the bar while the parse runs: the pending drop-down and its title.
class BarBuild {
public:
    BarBuild(MenuBuilder& builder, MenuBuilder::Handle bar) : m_builder(builder), m_bar(bar) {}
    ~BarBuild() { drop_pending(); }
    BarBuild(const BarBuild&) = delete;
    BarBuild& operator=(const BarBuild&) = delete;

    bool start_drop_down(std::string_view title)
    {
        m_title.assign(title);
        m_pending = m_builder.create_menu();
        return m_pending != 0;
    }
    bool append_pending()
    {
        if (!m_pending) return true;
        const TitleText title = title_text(m_title);
        const unsigned flags = mf::Append | mf::ByPosition | mf::Popup | (title.row_break ? mf::MenuBreak : 0u);
        if (!m_builder.append_menu(m_bar, title.text, m_pending, flags)) return false;
        m_pending = 0;
        return true;
    }
    bool has_pending() const { return m_pending != 0; }
    bool add_separator() { return m_builder.append_menu(m_pending, {}, 0, mf::Append | mf::Separator); }
    bool add_item(const ItemText& item, int id)
    {
        const unsigned flags = mf::Append | mf::ByPosition | (item.column_break ? mf::MenuBarBreak : 0u);
        return m_builder.append_menu(m_pending, item.text, id, flags);
    }
    // A drop-down that never reached the bar is not kept.
    void drop_pending()
    {
        if (m_pending) m_builder.destroy_menu(m_pending);
        m_pending = 0;
    }

private:
    MenuBuilder& m_builder;
    MenuBuilder::Handle m_bar;
    MenuBuilder::Handle m_pending = 0;
    std::string m_title;
};

ParseResult failed(int message, std::string_view line) { return ParseResult{true, message, std::string(line)}; }

} // namespace

bool MenuLineReader::next(MenuLine& line)
{
    if (m_pos >= m_text.size()) return false;
    const std::size_t start = m_pos;
    // The first CR or Ctrl-Z within the longest line, found with two byte searches.
    const std::size_t limit = std::min(m_text.size(), start + MaxMenuLine);
    const char* const from = m_text.data() + start;
    std::size_t length = limit - start;
    if (const void* cr = std::memchr(from, CR, length)) length = static_cast<std::size_t>(static_cast<const char*>(cr) - from);
    // A Ctrl-Z is rare (at most the end-of-file mark): the next one is looked up once, not per line.
    if (m_next_ctrl_z == std::string_view::npos || m_next_ctrl_z < start) {
        const void* z = std::memchr(from, CtrlZ, m_text.size() - start);
        m_next_ctrl_z = z ? static_cast<std::size_t>(static_cast<const char*>(z) - m_text.data()) : m_text.size();
    }
    length = std::min(length, m_next_ctrl_z - start);
    const std::size_t end = start + length;
    line.offset = start;
    line.text = m_text.substr(start, end - start);
    // The terminator (or, after 257 characters, the next character) and one more are skipped.
    m_pos = std::min(end + 2, m_text.size());
    return true;
}

LineClass classify(std::string_view line)
{
    if (std::none_of(line.begin(), line.end(), printable)) return LineClass::Skipped;
    if (line[0] == '\'' || line[0] == ';') return LineClass::Skipped;
    if (line.size() > MaxClassifiedLine) return LineClass::None;
    const char c0 = line[0];
    if (printable(c0)) return LineClass::Title;
    if (c0 == '\t') return LineClass::Command;
    if (c0 != ' ') return LineClass::None;
    // One blank then a printable (the line holds one, so a two-character line qualifies).
    if (line.size() == 2) return LineClass::Item;
    if (printable(line[1])) return LineClass::Item;
    if (line[1] == ' ') return LineClass::Command;
    return LineClass::None;
}

TitleText title_text(std::string_view line)
{
    if (!line.empty() && line[0] == '|') return TitleText{line.substr(1), true};
    return TitleText{line, false};
}

ItemText item_text(std::string_view line)
{
    std::string_view text = line.substr(std::min<std::size_t>(1, line.size()));
    if (!text.empty() && text[0] == '_') return ItemText{text.substr(1), true, false};
    if (!text.empty() && text[0] == '|') return ItemText{text.substr(1), false, true};
    return ItemText{text, false, false};
}

ParseStep parse_step(ParseState state, LineClass cls)
{
    if (cls == LineClass::Skipped) return {ParseAction::Ignore, state, 0};
    if (cls == LineClass::None) return {ParseAction::Fail, state, 0};
    const bool title = cls == LineClass::Title, item = cls == LineClass::Item;
    switch (state) {
    case ParseState::Start:
        if (title) return {ParseAction::FirstDropDown, ParseState::Title, 0};
        return {ParseAction::Ignore, ParseState::Start, 0};
    case ParseState::Title:
        if (item) return {ParseAction::AddItem, ParseState::Item, 0};
        return {ParseAction::Fail, state, msg::DropDownNeeded};
    case ParseState::Item:
        if (title || item) return {ParseAction::Fail, state, msg::CommandLinesNeeded};
        return {ParseAction::Ignore, ParseState::Body, 0};
    case ParseState::Body:
        if (title) return {ParseAction::NextDropDown, ParseState::Title, 0};
        if (item) return {ParseAction::AddItem, ParseState::Item, 0};
        return {ParseAction::Ignore, ParseState::Body, 0};
    }
    return {ParseAction::Fail, state, msg::InternalError121};
}

ParseResult parse_menu(std::string_view text, MenuBuilder& builder, MenuBuilder::Handle bar, int& next_id)
{
    BarBuild build(builder, bar);
    ParseState state = ParseState::Start;
    MenuLineReader reader(text);
    MenuLine line;
    while (reader.next(line)) {
        const ParseStep step = parse_step(state, classify(line.text));
        switch (step.action) {
        case ParseAction::Ignore: break;
        case ParseAction::Fail: return failed(step.message, line.text);
        case ParseAction::NextDropDown:
            if (!build.append_pending()) return failed(0, line.text);
            if (!build.start_drop_down(line.text)) return failed(msg::SubmenuA, line.text);
            break;
        case ParseAction::FirstDropDown:
            if (!build.start_drop_down(line.text)) return failed(msg::SubmenuB, line.text);
            break;
        case ParseAction::AddItem: {
            const ItemText item = item_text(line.text);
            if (item.separator_before && !build.add_separator()) return failed(msg::ChangeMenuA, line.text);
            if (!build.add_item(item, next_id++)) return failed(msg::ChangeMenuB, line.text);
            break;
        }
        }
        state = step.next;
    }
    if (build.has_pending() && !build.append_pending()) return ParseResult{false, msg::ChangeMenuC, {}};
    return {};
}

ReadFault read_whole(platform::MenuSource& source, platform::MenuFile& file, std::string& text)
{
    // Never more than the limit and one byte: a file that is larger, or grows while it is
    // read, costs no more memory than a file at the limit.
    constexpr std::uint64_t Cap = MaxMenuFileLength + 1;
    const std::uint64_t length = std::min(file.length(), Cap);
    switch (source.get_block(text, static_cast<std::size_t>(length) + 1)) {
    case platform::BlockFault::Allocate: return ReadFault::Allocate;
    case platform::BlockFault::Lock: text.clear(); return ReadFault::Lock;
    case platform::BlockFault::None: break;
    }
    if (text.size() < Cap) text.resize(static_cast<std::size_t>(Cap));
    std::size_t total = 0;
    while (total < Cap) {
        const auto n = file.read(text.data() + total, std::min<std::uint64_t>(MaxMenuRead, Cap - total));
        if (!n) {
            text.clear();
            return ReadFault::Read;
        }
        if (*n == 0) break;
        total += *n;
    }
    text.resize(total);
    if (total > MaxMenuFileLength) {
        text.clear();
        return ReadFault::TooBig;
    }
    // A menu file written with line feeds only reads as CR LF lines; load and scan both read
    // through here, so their offsets agree.
    platform::read_as_system_lines(text);
    return ReadFault::None;
}

bool load_menu(script::Interpreter& in, MenuFileState& menu, MenuBuilder& builder)
{
    BusyGuard busy(menu.busy);
    platform::Dialogs& dialogs = in.svc.dialogs;
    platform::MenuSource& source = in.svc.menu_source;
    auto fail = [&](int message) {
        script::error_box(dialogs, platform::Owner::MainWindow, message);
        return false;
    };

    menu.invalid = true;
    std::unique_ptr<platform::MenuFile> file;
    if (menu.path_valid) {
        file = source.reopen(menu.remembered_path);
    } else {
        std::string path;
        file = source.open(menu.file_name, path);
        if (file) menu.remembered_path = std::move(path);
    }
    if (!file) {
        menu.path_valid = false;
        return fail(msg::MenuFileOpenError);
    }
    menu.path_valid = true;
    menu.stamp = file->stamp();
    if (file->length() > MaxMenuFileLength) {
        file.reset();
        return fail(msg::MenuFileTooBig);
    }
    std::string text;
    const ReadFault fault = read_whole(source, *file, text);
    file.reset();
    switch (fault) {
    case ReadFault::Allocate: return fail(msg::MenuWorkareaAlloc);
    case ReadFault::Lock: return fail(msg::MenuWorkareaLock);
    case ReadFault::Read: return fail(msg::MenuFileReadError);
    case ReadFault::TooBig: return fail(msg::MenuFileTooBig);
    case ReadFault::None: break;
    }

    menu.next_id = FirstItemId;
    // The new bar is made before the old one goes, so that a failure leaves the old bar usable
    // after a later successful reload.
    const MenuBuilder::Handle bar = builder.create_menu();
    if (!bar) return fail(msg::MenuBarCreate);
    if (const MenuBuilder::Handle old = builder.window_menu()) builder.destroy_menu(old);
    builder.set_window_menu(bar);

    show_parse_end(dialogs, parse_menu(text, builder, bar, menu.next_id));
    builder.draw_menu_bar();
    menu.invalid = false;
    return true;
}

} // namespace shell
