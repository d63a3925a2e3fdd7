// Dialogs answered from a list of scripted answers; every box shown is recorded.
// When the answers run out, boxes get their default button and dialogs OK with what they show.
#pragma once
#include "platform/dialogs.h"
#include "platform/scripted_answers.h"

#include <deque>
#include <functional>

namespace platform {

struct ShownDialog {
    enum class Kind { Box, AskLine, ItemSelect, TextBox, Display, Debug };
    Kind kind = Kind::Box;
    Owner owner = Owner::None;
    std::string caption; // box caption or dialog title
    std::string text;    // box text, askline prompt, display text
    std::string initial; // askline default text
    unsigned style = 0;  // box style
    std::vector<std::string> items; // list lines
    DisplayBox display;
    DebugView debug;     // texts only
    // The answer given: OK, CANCEL, YES, NO, NEXT or RUN (empty for the display box).
    std::string answer;
    std::string typed;   // askline: the text returned with OK
    int selected = -1;   // lists: the line selected with OK
    // A box that reports an error: what note_error told of it (code 0 for any other box).
    struct Error {
        int code = 0;
        std::string text;
        int line = 0;
        ErrorEffect effect = ErrorEffect::Stops;
    } error;
    // Whether the box stopped what was running, as its effect and the answer make it.
    bool stopped_run() const
    {
        return error.code != 0 &&
               (error.effect == ErrorEffect::Stops || (error.effect == ErrorEffect::StopsOnCancel && answer == "CANCEL"));
    }
};

class MemoryDialogs : public Dialogs {
public:
    MemoryDialogs() = default;
    explicit MemoryDialogs(std::vector<Answer> answers);

    void add_answer(Answer answer) { m_answers.push_back(std::move(answer)); }
    // Called for every box or dialog right after it was answered.
    void on_shown(std::function<void(const ShownDialog&)> callback) { m_on_shown = std::move(callback); }
    // Called while a display box is up, so a runner can really wait; the default returns at once.
    void on_display(std::function<void(const DisplayBox&, const std::function<bool()>&)> wait)
    {
        m_display_wait = std::move(wait);
    }
    void fail_display_box(bool fail) { m_display_fails = fail; }

    const std::vector<ShownDialog>& shown() const { return m_shown; }
    int beeps() const { return m_beeps; }
    void clear() { m_shown.clear(); m_beeps = 0; }

    void note_error(const ErrorNotice& notice) override;
    int message_box(Owner owner, std::string_view text, std::string_view caption, unsigned style) override;
    LineAnswer ask_line(std::string_view title, std::string_view prompt, std::string_view initial) override;
    ListAnswer item_select(std::string_view title, const std::vector<std::string>& items) override;
    ListAnswer text_box(std::string_view title, const std::vector<std::string>& lines) override;
    bool display_box(const DisplayBox& box, const std::function<bool()>& cancel_requested) override;
    DebugAnswer debug_step(const DebugView& view, DialogRect& rect) override;
    void beep() override { ++m_beeps; }

private:
    std::optional<Answer> next_answer();
    ListAnswer list_answer(ShownDialog& shown, std::size_t count);
    void record(ShownDialog shown);

    std::deque<Answer> m_answers;
    std::vector<ShownDialog> m_shown;
    std::function<void(const ShownDialog&)> m_on_shown;
    std::function<void(const DisplayBox&, const std::function<bool()>&)> m_display_wait;
    bool m_display_fails = false;
    int m_beeps = 0;
    ShownDialog::Error m_noted; // for the next message box
};

} // namespace platform
