// Shows one of the Qt dialogs with sample texts and prints how it was answered, so the
// dialogs can be looked at (screenshots under Xvfb) and driven from outside in tests.
//
//   dialog_gallery message|pause|askyesno|error|askline|textbox|itemselect|display|delay|debug [SECONDS]
//   dialog_gallery debug-twice       the DEBUG dialog, Next, and again: prints where each was
//   dialog_gallery clip-put SECONDS  puts a UTF-8 text on the desktop clipboard and serves it
//   dialog_gallery clip-get          prints the clipboard's text as the script gets it, in hex
//
// Prints one line "ANSWER <kind> <answer>" when the dialog has closed.
// The core headers come before Qt's, which defines "slots" as a keyword.
#include "library/user_dialogs.h"
#include "platform/memory_services.h"

#include "host/qt/qt_dialogs.h"

#include "host/qt/qt_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A code without a name here is printed as its number, so an unexpected answer still shows in the
// output.
std::string answer_name(int code)
{
    switch (code) {
    case platform::button::Ok: return "OK";
    case platform::button::Cancel: return "CANCEL";
    case platform::button::Yes: return "YES";
    case platform::button::No: return "NO";
    default: return std::to_string(code);
    }
}

// Writes two digits for each byte, the high half first: C3 becomes "c3". Line ends and bytes
// outside ASCII thus stay on the one answer line. The loop variable is unsigned because a negative
// char would index before the start of digits.
std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : bytes) {
        out.push_back(digits[ch >> 4]);
        out.push_back(digits[ch & 15]);
    }
    return out;
}

platform::DebugView sample_debug_view()
{
    platform::DebugView view;
    view.last_statement = "count = count + 1";
    view.value_line = "VALUE=> 3";
    view.error_line = "ERROR SUPRESSED =>1039";
    view.next_statement = "winclose('Untitled - Notepad')";
    // Only the text before the first "=" or space is taken as the name: "count = 5" asks for count
    // and gives count = "3". With neither in it, the whole text is the name.
    view.show_var = [](std::string_view typed) {
        const std::string name(typed.substr(0, typed.find_first_of("= ")));
        return name == "count" ? name + " = \"3\"" : name + " = ??? Unknown Variable";
    };
    return view;
}

// Whatever is neither Next nor Run counts as CANCEL.
std::string debug_answer(platform::DebugAnswer a)
{
    return a == platform::DebugAnswer::Next ? "NEXT" : a == platform::DebugAnswer::Run ? "RUN" : "CANCEL";
}

} // namespace

// Exits with 0 once an answer is printed, even if that is CANCEL, with 1 if the clipboard can't be
// opened and with 2 for a missing or unknown kind. No ANSWER line is printed when the result is 1
// or 2.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_gallery KIND [SECONDS]\n");
        return 2;
    }
    const std::string kind = argv[1];
    // Only display, delay and clip-put use this. Text that is no number gives 0.
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    // Declared before the dialogs that are given it, so that it is destroyed after them.
    platform::MemoryInput input;
    host::qt::QtDialogs dialogs(input);
    namespace mb = platform::mb;
    std::string answer;
    const std::vector<std::string> lines{"[boot loader]", "timeout=30", "", "[programs]", "xterm -geometry 80x25",
                                         "gedit C:\\DOCS\\README.TXT", "\tindented\tby tabs", "last line"};
    if (kind == "message") {
        answer = answer_name(dialogs.message_box(platform::Owner::None, "The files are copied.", "Baylark message", mb::Ok));
    } else if (kind == "pause") {
        answer = answer_name(dialogs.message_box(platform::Owner::MainWindow, "Insert the backup disk and press OK.",
                                                 "Pause", mb::OkCancel | mb::IconExclamation));
    } else if (kind == "askyesno") {
        answer = answer_name(dialogs.message_box(platform::Owner::MainWindow, "Start the editor now?", "Question",
                                                 mb::YesNoCancel | mb::IconQuestion));
    } else if (kind == "error") {
        answer = answer_name(dialogs.message_box(platform::Owner::MainWindow, "x = 10 / 0", "Attempt to divide by zero",
                                                 mb::IconHand));
    } else if (kind == "askline") {
        platform::LineAnswer a = dialogs.ask_line("Baylark: Information Request",
                                                  "Type the name of the directory to make on drive C:", "C:\\WORK");
        // The text goes out in hex, so an empty one leaves nothing after "OK ".
        answer = a.ok ? "OK " + hex(a.text) : "CANCEL";
    } else if (kind == "textbox" || kind == "itemselect") {
        // Both kinds answer with a ListAnswer and share the printing below. The two bars in a row
        // before "top" try an empty item.
        platform::ListAnswer a = kind == "textbox"
                                     ? dialogs.text_box("C:\\BAYLARK\\SAMPLE.INI", lines)
                                     : dialogs.item_select("Choose a program",
                                                           library::split_items("xterm|xclock|gedit||top", "|"));
        answer = a.ok ? "OK " + std::to_string(a.selected) : "CANCEL";
    } else if (kind == "display" || kind == "delay") {
        const bool visible = kind == "display";
        platform::DisplayBox box = visible ? library::make_display_box(seconds, "Baylark",
                                                                       "Copying files...\r\nPlease wait", true)
                                           : library::make_display_box(seconds, "Delay Error", "Press key to continue", false);
        answer = dialogs.display_box(box, [] { return false; }) ? "CLOSED" : "FAILED";
    } else if (kind == "debug") {
        platform::DialogRect rect;
        answer = debug_answer(dialogs.debug_step(sample_debug_view(), rect));
    } else if (kind == "debug-twice") {
        // Stands outside the loop so that the second dialog is given whatever the first left in
        // it. A dialog at 40,30 both times, answered with Next, prints "NEXT 40,30 NEXT 40,30".
        platform::DialogRect rect;
        for (int i = 0; i < 2; ++i) {
            answer += debug_answer(dialogs.debug_step(sample_debug_view(), rect));
            answer += " " + std::to_string(rect.x) + "," + std::to_string(rect.y) + (i ? "" : " ");
        }
    } else if (kind == "clip-put") {
        // This object stays alive until the end of the branch, so it is still there while the
        // event loop below runs.
        host::qt::QtClipboard clip;
        if (!clip.open()) return 1;
        clip.empty();
        // Holds characters of two, three and four bytes and a CR LF, so a loss in any of these
        // shows at the receiver.
        clip.set_text("Gr\xC3\xBC\xC3\x9F Gott \xC2\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 1\r\n2");
        clip.close();
        std::printf("READY\n");
        // Standard output to a pipe is buffered in full; without the flush, a program waiting for
        // READY would see it only at exit.
        std::fflush(stdout);
        // Serve the text until the time is up or another program takes the clipboard.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &app, [&app](QClipboard::Mode m) {
            // The signal also comes for this program's own changes and for the mouse selection,
            // hence both conditions.
            if (m == QClipboard::Clipboard && !QGuiApplication::clipboard()->ownsClipboard()) app.quit();
        });
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        // Under X11 the owner of the clipboard hands over its text on request, which works only
        // while its events are processed.
        app.exec();
        answer = "PUT";
    } else if (kind == "clip-get") {
        host::qt::QtClipboard clip;
        if (!clip.open()) return 1;
        // Text is asked for first, so a clipboard that holds text along with other formats prints
        // TEXT.
        answer = clip.has_text() ? "TEXT " + hex(clip.text()) : clip.has_other_data() ? "OTHER" : "EMPTY";
        clip.close();
    } else {
        std::fprintf(stderr, "dialog_gallery: unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::printf("ANSWER %s %s\n", kind.c_str(), answer.c_str());
    return 0;
}
