/*
 * Turns the command line into an Options value for main. host::read_command_line works from Table
 * and calls take with an identifier and a value; take stores the value, hands it to the parser of
 * the menu, desktop or drive options, or ends the program through usage_error. What depends on
 * several options together is checked once the whole line has been read.
 */
#include "apps/bl-run/run_options.h"

#include "host/installed_programs.h"
#include "host/menu_file_source.h"
#include "host/program_options.h"
#include "shell/menu_file.h"
#include "shell/starter_menu.h"

#include <cstdlib>
#include <iostream>

namespace bl_run {

namespace {

// A raw literal: line breaks and blanks count as text, and a \r written in it stays two
// characters. Nothing ties it to Table, so a new option has to be added in both. --help and
// --version are described here but have no row in Table and no case in take.
constexpr const char* Usage = R"(Usage: bl-run [OPTIONS] [SCRIPT]
Runs Baylark command lines without a display. Every box or dialog prints one line and is
answered from --answer.

  SCRIPT             file of command lines, run as one menu command run (run flags reset and
                     LastError set to 0 first); the file's bytes are the command block exactly,
                     so jump offsets count from its first byte (a file without any CR reads
                     as CR LF lines); "-" reads standard input; at most 16 MiB
  --answer A[,A...]  answers for boxes and dialogs in the order they appear:
                     ok, cancel, yes, no, next, run, text=VALUE (typed text, then OK),
                     pick=N (select line N counting from 1, then OK), none (OK, nothing
                     selected). When the answers are used up, every box gets its default button
                     (OK, Yes, Next) and every dialog OK with what it shows (askline's default
                     text, no list selection). May be given more than once.
  --menu FILE        use FILE as the menu file and load it as NewLark does at start-up (a
                     name without "/" is searched in the current directory, the profile
                     file's directory and bl-run's directory); its messages print as BOX lines
  --startup          then run the start-up command 1234/4321, as at start-up; without it the
                     first-start flag is clear from the beginning and the start-up block
                     does not run
  --item ID          then choose the item with that identifier, as the main window hands a
                     menu command to the runner (an identifier the menu does not hold is
                     ignored; an invalid menu gives 529). May be given more than once: the
                     items run in order
  --print-menu       last of all, refresh every drop-down's item states and print the bar:
                       TITLE <title text>[ BREAK]       BREAK: the title starts a new bar row
                       ITEM <id> <item text>[ COLUMN][ GRAYED][ CHECKED]
                       SEPARATOR                        COLUMN: the item starts a new column
  --dump N[,N...]    after the runs print one line NAME=TEXT per variable (the text of
                     the variable as %NAME% would give it), or NAME=<undefined>
  --dump-all         the same for every variable, in store order
  --win-ini FILE     the profile file to use (default: $BAYLARK_WININI, else
                     $XDG_CONFIG_HOME/baylark/win.ini); its [intl] settings are read at start
  --timeout SECONDS  set the cancel request after SECONDS (a script may loop through jump lines)
  --wait             let "display" and "delay" really wait (default: they return at once)
  --drive L=DIR      drive L is the host directory DIR; repeatable. The drive table of the run
                     is exactly the drives given (default: the profile's section [Drives], else
                     C = home and Z = /). The first drive is current, each at its root.
  --print-listing    after everything else, refresh the directory listing of the current drive
                     and directory with the display settings the run left and print one line
                     per entry in display order: ENTRY <entry text> (SHORT or LONG text as the
                     file list draws it, trailing blanks kept; empty for PCX)
  --window CLASS     register the runner as a top-level window of CLASS (for example Peanuts24)
                     while it runs, print "WINDOW <class> <id>", answer the messages other
                     Baylark programs send it and print "MESSAGE <message> <wParam> <lParam>"
                     for each
  --serve SECONDS    with --window: after the script keep answering messages for SECONDS, or
                     until a close command (WM_SYSCOMMAND SC_CLOSE) arrives
  --desktop FILE     the run's desktop is the simulated desktop in FILE instead of the
                     session's (without it: the Wayland compositor's windows or the X display,
                     as BAYLARK_DESKTOP=x11|wlroots|kde|gnome forces or the session says, else
                     no windows)
  --print-desktop    after everything else print the desktop, topmost window first, after a
                     line naming it (simulated, none, x11, wlroots, kde, gnome):
                       DESKTOP <name>
                       WINDOW <title> | <class> | <l>,<t>,<r>,<b> | <flags>
                     flags: visible or hidden, then any of minimized maximized active main
  --print-starter-menu
                     print the starter menu NewLark writes for a user without a menu file
                     (made from the installed applications, for $XDG_CONFIG_HOME/baylark/
                     BAYLARK.BLM) and exit
  --strict           exit with status 1 when a run was stopped by an error
  --help             show this text
  --version          show the version

Lines printed, fields separated by " | ", the answer after " -> ":
  BOX <caption> | <text> | <buttons> -> <answer>      buttons: OK, OKCANCEL, YESNOCANCEL
  ASKLINE <title> | <prompt> | <default> -> <answer>
  ITEMSELECT <title> | <item 1> | <item 2> ... -> <answer>
  TEXTBOX <title> | <line 1> | <line 2> ... -> <answer>
  DISPLAY <seconds> | <title> | <text>
  DEBUG <last statement> | <value line> | <error line> | <next statement> -> <answer>
  POST <title> | CLOSE|MINIMIZE|MAXIMIZE|RESTORE     each posted system command, when posted
  INPUT <problem>                                    input could not be switched off
The answer is one of OK, CANCEL, YES, NO, NEXT, RUN. Control characters are printed as \r, \n,
\t or \xNN. Every error box also goes to standard error as one line saying where it happened:
  FILE:LINE: <code> <text>     FILE the script ("-" for standard input) or the menu file, LINE
                               its line (the menu file's line for a menu item); "FILE: ..."
                               when the error belongs to no line
<code> is the error code or message number, <text> its message.

SCRIPT runs first, then the --menu steps (load, --startup, each --item); --startup, --item and
--print-menu need --menu.

Options may be written --name=VALUE; "--" ends them (a script named "-x.bl" follows it).
Exit status: 0 when the run took place, whatever the script did (with --strict: 1 when an
error stopped a run, the menu or an item); 2 for unusable options, an
unusable BAYLARK_SESSION, or a script that cannot be read, is not a regular file or is larger
than 16 MiB. A malformed desktop file is reported with its line number on standard error and
exits with 2 too.
)";

constexpr host::ProgramText Program{"bl-run", Usage};

// A new identifier needs a row in Table and a case in take. Without the case it would fall to the
// default there, and its value would be taken for the script's name.
enum OptionId {
    Answer = 1, Dump, DumpAll, WinIni, Timeout, Wait, Menu, Startup, Item, PrintMenu, Drive, Desktop, PrintDesktop,
    PrintListing, Window, Serve, PrintStarterMenu, Strict
};

// The menu and desktop options are read by their own parts, under the names written here.
constexpr host::ProgramOption Table[] = {
    {"answer", host::Takes::Value, Answer},
    {"dump", host::Takes::Value, Dump},
    {"dump-all", host::Takes::Nothing, DumpAll},
    {"win-ini", host::Takes::Value, WinIni},
    {"timeout", host::Takes::Value, Timeout},
    {"wait", host::Takes::Nothing, Wait},
    {"menu", host::Takes::Value, Menu},
    {"startup", host::Takes::Nothing, Startup},
    {"item", host::Takes::Value, Item},
    {"print-menu", host::Takes::Nothing, PrintMenu},
    {"drive", host::Takes::Value, Drive},
    {"desktop", host::Takes::Value, Desktop},
    {"print-desktop", host::Takes::Nothing, PrintDesktop},
    {"print-listing", host::Takes::Nothing, PrintListing},
    {"window", host::Takes::Value, Window},
    {"serve", host::Takes::Value, Serve},
    {"print-starter-menu", host::Takes::Nothing, PrintStarterMenu},
    {"strict", host::Takes::Nothing, Strict},
};

// Goes back from an identifier to the written name, so Menu gives "--menu", the form
// parse_menu_option compares with. An identifier without a row gives an empty string.
std::string option_name(int id)
{
    for (const host::ProgramOption& o : Table)
        if (o.id == id) return std::string("--") + o.name;
    return {};
}

// Empty parts are kept, so "a,,b" gives "a", "" and "b", and an empty list gives one empty part.
// Callers that want no empty names have to drop them.
std::vector<std::string> split_commas(std::string_view list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // For the last part comma is npos; the count is then far too large and substr cuts it at
        // the end of the list.
        parts.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        // After a trailing comma start equals the size: for "a," it is 2. That is still a valid
        // position for substr, which gives one last empty part before the loop ends.
        start = comma + 1;
    }
    return parts;
}

// A number of seconds, at least 0.
bool seconds(const std::string& text, double& value)
{
    // strtod leaves end at the first character it did not use, so "10s" stops at the "s" and is
    // refused below.
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, because end then already stands on the terminator. The
    // comparison also refuses "nan". Refusing negative numbers keeps them free to mean "not
    // given": timeout and serve start at -1, and main acts on neither while it is below 0.
    return !text.empty() && *end == '\0' && value >= 0;
}

// The starter menu exactly as NewLark writes it for the user's own menu file.
[[noreturn]] void print_starter_menu()
{
    // This runs from inside parse_options, so the process ends before main reads a script or opens
    // a desktop.
    const host::ApplicationPlaces places = host::application_places();
    const std::string path = host::default_menu_path(shell::DefaultMenuFileName);
    const std::string text =
        shell::starter_menu_text(host::read_installed_programs(places), host::starter_tools(path, places.path));
    // Written by its length, with no line end added, so that the output is the menu text and
    // nothing more.
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    std::exit(0);
}

// Answers, dump names and menu items add up over repeated options, in the order given. Single
// values such as win_ini or timeout are overwritten, so the last one counts, while a second script
// is refused. Unusable values do not return from here.
void take(Options& o, int id, const std::string& value)
{
    switch (id) {
    case Answer: {
        auto answers = platform::parse_answers(value);
        if (!answers) usage_error("unusable answer list: " + value);
        // Appended, not assigned: "--answer yes --answer no,ok" answers the first three boxes with
        // yes, no and ok.
        o.answers.insert(o.answers.end(), answers->begin(), answers->end());
        break;
    }
    case Dump:
        // The parts live in a temporary that lasts for the whole loop, so each name can be moved
        // out of it. "a,,b" dumps a and b; a lone comma adds nothing.
        for (std::string& name : split_commas(value))
            if (!name.empty()) o.dump.push_back(std::move(name));
        break;
    case DumpAll: o.dump_all = true; break;
    case WinIni: o.win_ini = value; break;
    case Timeout:
        // seconds writes into o.timeout even when it refuses the text; that does not matter, as
        // usage_error ends the program.
        if (!seconds(value, o.timeout)) usage_error("unusable timeout: " + value);
        break;
    case Wait: o.wait = true; break;
    case Menu:
    case Startup:
    case Item:
    case PrintMenu: {
        std::string error;
        // The result can be ignored: these four identifiers map to exactly the names
        // parse_menu_option knows, so it returns true. A bad value shows only in error. For
        // --startup and --print-menu the value is never asked for.
        parse_menu_option(option_name(id), [&] { return value; }, o.menu, error);
        if (!error.empty()) usage_error(error);
        break;
    }
    case Drive: {
        std::string error;
        if (!add_drive_option(value, o.drives, error)) usage_error(error);
        break;
    }
    case Desktop:
    // No error is collected here, unlike for the menu options; main reports a desktop that cannot
    // be used when it opens the session.
    case PrintDesktop: parse_desktop_option(option_name(id), [&] { return value; }, o.desktop); break;
    case PrintListing: o.print_listing = true; break;
    case Window:
        o.window_class = value;
        // main takes an empty class to mean that no window is wanted, so "--window=" would
        // otherwise be ignored without a word.
        if (o.window_class.empty()) usage_error("--window needs a class name");
        break;
    case Serve:
        // 0 is accepted and still makes main call serve. Without --window the time has no effect.
        if (!seconds(value, o.serve)) usage_error("unusable serve time: " + value);
        break;
    // No break is needed: the function is marked noreturn, so control cannot run on into Strict.
    case PrintStarterMenu: print_starter_menu();
    case Strict: o.strict = true; break;
    default: // the script
        // The flag, not the name, tells whether a script was given, so even an empty name would
        // count as the first one.
        if (o.has_script) usage_error("more than one script: " + value);
        o.has_script = true;
        o.script = value;
    }
}

} // namespace

// Callers rely on this not returning: take, for one, dereferences the parsed answers right after
// the check that calls it.
void usage_error(const std::string& text) { host::usage_error(Program, text); }

Options parse_options(int argc, char** argv)
{
    Options o;
    // The value is copied into a string because the parsers take one, and strtod needs the
    // terminator that a string_view does not promise.
    host::read_command_line(argc, argv, Program, Table,
                            [&](int id, std::string_view value) { take(o, id, std::string(value)); });
    // Checked only now, so the order of options is free: "--item 5 --menu FILE" is accepted
    // although the item comes before its menu.
    if (const std::string problem = check_menu_options(o.menu); !problem.empty()) usage_error(problem);
    return o;
}

} // namespace bl_run
