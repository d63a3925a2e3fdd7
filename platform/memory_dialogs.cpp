#include "platform/memory_dialogs.h"

#include "platform/utf8_text.h"

#include <utility>

namespace platform {

MemoryDialogs::MemoryDialogs(std::vector<Answer> answers) : m_answers(answers.begin(), answers.end()) {}

// Nothing means that the script has run out, and each caller then keeps its default.
std::optional<Answer> MemoryDialogs::next_answer()
{
    if (m_answers.empty()) return std::nullopt;
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
}

void MemoryDialogs::record(ShownDialog shown)
{
    m_shown.push_back(std::move(shown));
    if (m_on_shown) m_on_shown(m_shown.back());
}

void MemoryDialogs::note_error(const ErrorNotice& notice)
{
    m_noted = ShownDialog::Error{notice.code, std::string(notice.text), notice.line, notice.effect};
}

int MemoryDialogs::message_box(Owner owner, std::string_view text, std::string_view caption, unsigned style)
{
    using K = Answer::Kind;
    const unsigned buttons = style & mb::ButtonMask;
    auto answer = next_answer();
    int code = buttons == mb::YesNoCancel ? button::Yes : button::Ok; // the default button
    if (answer) {
        if (buttons == mb::OkCancel && answer->kind == K::Cancel) code = button::Cancel;
        if (buttons == mb::YesNoCancel) {
            if (answer->kind == K::No) code = button::No;
            if (answer->kind == K::Cancel) code = button::Cancel;
        }
    }
    ShownDialog s;
    s.kind = ShownDialog::Kind::Box;
    s.owner = owner;
    s.text = text;
    s.caption = caption;
    s.style = style;
    s.answer = code == button::Ok ? "OK" : code == button::Cancel ? "CANCEL" : code == button::Yes ? "YES" : "NO";
    s.error = std::exchange(m_noted, {});
    record(std::move(s));
    return code;
}

LineAnswer MemoryDialogs::ask_line(std::string_view title, std::string_view prompt, std::string_view initial)
{
    using K = Answer::Kind;
    auto answer = next_answer();
    LineAnswer result{true, std::string(initial)};
    if (answer && answer->kind == K::Cancel) result = {false, {}};
    // Typed as into the desktop's field: at most 256 bytes, never ending inside a character.
    if (answer && answer->kind == K::Text) result.text = std::string(cut_at_char(answer->text, 256));
    ShownDialog s;
    s.kind = ShownDialog::Kind::AskLine;
    s.owner = Owner::MainWindow;
    s.caption = title;
    s.text = prompt;
    s.initial = initial;
    s.answer = result.ok ? "OK" : "CANCEL";
    s.typed = result.text;
    record(std::move(s));
    return result;
}

ListAnswer MemoryDialogs::list_answer(ShownDialog& s, std::size_t count)
{
    using K = Answer::Kind;
    auto answer = next_answer();
    ListAnswer result{true, -1};
    if (answer && answer->kind == K::Cancel) result.ok = false;
    // Picks count from 1 and results from 0: pick 3 of 5 lines gives 2. Pick 0 or 6 leaves -1, and
    // a negative pick turns into a huge unsigned number that fails the comparison.
    if (answer && answer->kind == K::Pick && static_cast<std::size_t>(answer->pick) <= count)
        result.selected = answer->pick - 1;
    s.owner = Owner::MainWindow;
    s.answer = result.ok ? "OK" : "CANCEL";
    s.selected = result.selected;
    return result;
}

ListAnswer MemoryDialogs::item_select(std::string_view title, const std::vector<std::string>& items)
{
    ShownDialog s;
    s.kind = ShownDialog::Kind::ItemSelect;
    s.caption = title;
    s.items = items;
    // Also fills in the owner, answer and selection of s, so it must run before s is moved into
    // record.
    ListAnswer result = list_answer(s, items.size());
    record(std::move(s));
    return result;
}

ListAnswer MemoryDialogs::text_box(std::string_view title, const std::vector<std::string>& lines)
{
    ShownDialog s;
    s.kind = ShownDialog::Kind::TextBox;
    s.caption = title;
    s.items = lines;
    ListAnswer result = list_answer(s, lines.size());
    record(std::move(s));
    return result;
}

bool MemoryDialogs::display_box(const DisplayBox& box, const std::function<bool()>& cancel_requested)
{
    // A failing box is neither recorded nor waited for.
    if (m_display_fails) return false;
    ShownDialog s;
    s.kind = ShownDialog::Kind::Display;
    s.owner = Owner::None;
    s.caption = box.title;
    s.text = box.text;
    s.display = box;
    // Recorded before the wait, so the hook runs before the waiting function does.
    record(std::move(s));
    if (m_display_wait) m_display_wait(box, cancel_requested);
    return true;
}

DebugAnswer MemoryDialogs::debug_step(const DebugView& view, DialogRect& rect)
{
    using K = Answer::Kind;
    auto answer = next_answer();
    DebugAnswer result = DebugAnswer::Next;
    if (answer && answer->kind == K::Run) result = DebugAnswer::Run;
    if (answer && answer->kind == K::Cancel) result = DebugAnswer::Cancel;
    // Only marks the rectangle as set; its coordinates are left as the caller had them.
    if (!rect.set) rect.set = true;
    ShownDialog s;
    s.kind = ShownDialog::Kind::Debug;
    s.owner = Owner::MainWindow;
    s.debug.last_statement = view.last_statement;
    s.debug.value_line = view.value_line;
    s.debug.error_line = view.error_line;
    s.debug.next_statement = view.next_statement;
    s.answer = result == DebugAnswer::Next ? "NEXT" : result == DebugAnswer::Run ? "RUN" : "CANCEL";
    record(std::move(s));
    return result;
}

} // namespace platform
