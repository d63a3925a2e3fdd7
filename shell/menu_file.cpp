#include "shell/menu_file.h"

#include "platform/host_text.h"
#include "platform/utf8_text.h"

#include "script/interpreter.h"
#include "script/error_report.h"
#include "script/messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace shell {
namespace {

constexpr char CR = '\r', CtrlZ = 26;

void show_parse_end(platform::Dialogs& dialogs, const ParseResult& result, std::string_view text)
{
    const int line = result.error ? line_number_at(text, result.offset) : 0;
    if (result.message) script::error_box(dialogs, platform::Owner::MainWindow, result.message, line);
    if (result.error) {
        const std::string caption = msg::load(msg::UnexpectedMenuLine);
        dialogs.note_error({msg::UnexpectedMenuLine, caption, line, platform::ErrorEffect::Stops});
        dialogs.message_box(platform::Owner::MainWindow, result.line, caption, platform::mb::Ok);
    }
}

// Builds the bar while the parse runs: the pending drop-down and its title.
class BarBuild {
public:
    BarBuild(MenuBuilder& builder, MenuBuilder::Handle bar) : m_builder(builder), m_bar(bar) {}
    ~BarBuild() { drop_pending(); }
    BarBuild(const BarBuild&) = delete;
    BarBuild& operator=(const BarBuild&) = delete;

    // Overwrites the pending handle without destroying it, so an earlier drop-down must have gone
    // through append_pending first. The parse does so at NextDropDown; at FirstDropDown nothing is
    // pending yet.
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
        // The drop-down now belongs to the bar; clearing the handle keeps the destructor from
        // destroying a menu the bar still shows.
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

ParseResult failed(int message, const MenuLine& line)
{
    return ParseResult{true, message, std::string(line.text), line.offset};
}

} // namespace

MenuLineReader::MenuLineReader(std::string_view text)
{
    // The text is cut at its first NUL, so line offsets and size() refer to the shortened text. An
    // empty view skips memchr because its data pointer may be null.
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    m_text = nul ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())) : text;
}

std::size_t line_rules::find_line_end_bytewise(const char* text, std::size_t from, std::size_t limit)
{
    for (std::size_t pos = from; pos < limit; ++pos)
        if (text[pos] == CR || text[pos] == CtrlZ) return pos;
    return limit;
}

LineClass classify(std::string_view line) { return line_rules::classify_line(line.data(), line.size()); }

int line_number_at(std::string_view text, std::size_t offset)
{
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), CR));
}

TitleText title_text(std::string_view line)
{
    if (!line.empty() && line[0] == '|') return TitleText{line.substr(1), true};
    return TitleText{line, false};
}

ItemText item_text(std::string_view line)
{
    // Drops the blank that made the line an item; min keeps substr from throwing on an empty line.
    // " _Exit" gives "Exit" after a separator, " |Tools" gives "Tools" in a new column, and " _|X"
    // keeps "|X", since one mark is taken.
    std::string_view text = line.substr(std::min<std::size_t>(1, line.size()));
    if (!text.empty() && text[0] == '_') return ItemText{text.substr(1), true, false};
    if (!text.empty() && text[0] == '|') return ItemText{text.substr(1), false, true};
    return ItemText{text, false, false};
}

ParseResult parse_menu(std::string_view text, MenuBuilder& builder, MenuBuilder::Handle bar, int& next_id)
{
    BarBuild build(builder, bar);
    ParseState state = ParseState::Start;
    MenuLineReader reader(text);
    MenuLine line;
    LineClass cls;
    while (reader.next(line, cls)) {
        const ParseStep step = parse_step(state, cls);
        switch (step.action) {
        case ParseAction::Ignore: break;
        case ParseAction::Fail: return failed(step.message, line);
        case ParseAction::NextDropDown:
            if (!build.append_pending()) return failed(0, line);
            if (!build.start_drop_down(line.text)) return failed(msg::SubmenuA, line);
            break;
        case ParseAction::FirstDropDown:
            if (!build.start_drop_down(line.text)) return failed(msg::SubmenuB, line);
            break;
        case ParseAction::AddItem: {
            const ItemText item = item_text(line.text);
            if (item.separator_before && !build.add_separator()) return failed(msg::ChangeMenuA, line);
            if (!build.add_item(item, next_id++)) return failed(msg::ChangeMenuB, line);
            break;
        }
        }
        state = step.next;
    }
    if (build.has_pending() && !build.append_pending()) return ParseResult{false, msg::ChangeMenuC, {}};
    return {};
}

void MenuText::clear()
{
    m_block.release();
    m_length = 0;
    m_lines.clear();
    m_converted = false;
}

ReadFault read_whole(platform::MenuSource& source, platform::MenuFile& file, MenuText& text)
{
    // Never more than the limit and one byte: a file that is larger, or grows while it is
    // read, costs no more memory than a file at the limit.
    constexpr std::uint64_t Cap = MaxMenuFileLength + 1;
    const std::uint64_t length = std::min(file.length(), Cap);
    text.clear();
    platform::MenuBlock& block = text.m_block;
    switch (source.get_block(block, static_cast<std::size_t>(length) + 1)) {
    case platform::BlockFault::Allocate: return ReadFault::Allocate;
    case platform::BlockFault::Lock: block.release(); return ReadFault::Lock;
    case platform::BlockFault::None: break;
    }
    // Room to see a file that grew since its length was taken.
    if (block.size() < Cap && !block.allocate(static_cast<std::size_t>(Cap))) return ReadFault::Allocate;
    std::size_t total = 0;
    while (total < Cap) {
        const auto n = file.read(block.data() + total, std::min<std::uint64_t>(MaxMenuRead, Cap - total));
        if (!n) {
            text.clear();
            return ReadFault::Read;
        }
        if (*n == 0) break;
        total += *n;
    }
    if (total > MaxMenuFileLength) {
        text.clear();
        return ReadFault::TooBig;
    }
    text.m_length = total;
    // A menu file written with line feeds only reads as CR LF lines, and one written on the
    // original platform (not UTF-8) as UTF-8; load and scan both read through here, so their
    // offsets agree. Only a text without CR can need the first.
    const std::string_view bytes(block.data(), total);
    const bool unix_lines = !std::memchr(block.data(), CR, total);
    const bool windows_1252 = platform::read_as_windows_1252(bytes);
    if (unix_lines || windows_1252) {
        text.m_lines = windows_1252 ? platform::utf8_from_windows_1252(bytes) : std::string(bytes);
        if (unix_lines) platform::read_as_system_lines(text.m_lines);
        text.m_converted = true;
        block.release();
    }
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
    MenuText text;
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

    show_parse_end(dialogs, parse_menu(text.text(), builder, bar, menu.next_id), text.text());
    builder.draw_menu_bar();
    menu.invalid = false;
    return true;
}

} // namespace shell
