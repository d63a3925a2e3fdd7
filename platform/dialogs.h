// The user's side of the platform: message boxes, the script dialogs, the display box,
// the debug dialog and the beep. Every call that waits for the user returns the answer.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Owner { None, MainWindow };

// Message box styles, with the platform's values.
namespace mb {
constexpr unsigned Ok = 0x0000;
constexpr unsigned OkCancel = 0x0001;
constexpr unsigned YesNoCancel = 0x0003;
constexpr unsigned ButtonMask = 0x000F;
constexpr unsigned IconHand = 0x0010;
constexpr unsigned IconQuestion = 0x0020;
constexpr unsigned IconExclamation = 0x0030;
constexpr unsigned IconAsterisk = 0x0040;
constexpr unsigned IconMask = 0x00F0;
constexpr unsigned SystemModal = 0x1000;
} // namespace mb

// Button codes a message box returns.
namespace button {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace button

struct LineAnswer {
    bool ok = false;
    std::string text;
};

struct ListAnswer {
    bool ok = false;
    int selected = -1; // index into the list, -1 when nothing is selected
};

// A request for the display box ("display", and the hidden box of "delay").
struct DisplayBox {
    int seconds = 2;
    bool visible = true;
    std::string title;
    std::string text;
    int width_chars = 0; // client width in average character widths
    int lines = 0;       // client height in character heights
};

// What the DEBUG dialog shows, computed by the interpreter.
struct DebugView {
    std::string last_statement; // control 10
    std::string value_line;     // control 11
    std::string error_line;     // control 12
    std::string next_statement; // control 13
    // Show Var: the text control 14 gets for what the user typed into it.
    std::function<std::string(std::string_view typed)> show_var;
};

enum class DebugAnswer { Next, Run, Cancel };

// Where the DEBUG dialog was last shown; kept by the interpreter for the whole run of NewLark.
struct DialogRect {
    bool set = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// What an error box reports, told to the dialogs just before the box is shown, so that a
// runner without a display can say where the error happened: the error code (the message
// number of the shell's own boxes), its message, the line of the menu file it belongs to (0
// when it belongs to none, or to the line being run), and what the box does to the run.
enum class ErrorEffect { Stops, StopsOnCancel, GoesOn };
struct ErrorNotice {
    int code = 0;
    std::string_view text;
    int line = 0;
    ErrorEffect effect = ErrorEffect::Stops;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The next message box reports this error. A box on the desktop has nothing to add.
    virtual void note_error(const ErrorNotice& notice) { (void)notice; }

    // Returns the button code chosen.
    virtual int message_box(Owner owner, std::string_view text, std::string_view caption,
                            unsigned style) = 0;
    virtual LineAnswer ask_line(std::string_view title, std::string_view prompt,
                                std::string_view initial) = 0;
    virtual ListAnswer item_select(std::string_view title, const std::vector<std::string>& items) = 0;
    virtual ListAnswer text_box(std::string_view title, const std::vector<std::string>& lines) = 0;
    // Shows the box and returns when it closes (time, key or click) or as soon as
    // cancel_requested() answers true. False when the box could not be made.
    virtual bool display_box(const DisplayBox& box, const std::function<bool()>& cancel_requested) = 0;
    virtual DebugAnswer debug_step(const DebugView& view, DialogRect& rect) = 0;
    virtual void beep() = 0;
};

} // namespace platform
