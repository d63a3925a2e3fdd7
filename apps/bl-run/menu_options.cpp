/*
 * Reads the menu options into MenuOptions, checks that they fit together, and plays the chosen
 * menu against an interpreter. Parsing touches no file; a MenuSession made afterwards loads the
 * menu in run() and hands command identifiers to its runner. Hooks, runner and print_menu work on
 * the same interpreter, and the bar filled by a run is the one printed later.
 */
#include "apps/bl-run/menu_options.h"

#include "apps/bl-run/transcript.h"
#include "browser/listing.h"
#include "script/interpreter.h"
#include "shell/item_states.h"

#include <charconv>
#include <filesystem>
#include <ostream>

namespace bl_run {

bool parse_menu_option(const std::string& arg, const std::function<std::string()>& value, MenuOptions& options,
                       std::string& error)
{
    if (arg == "--menu") {
        options.has_menu = true;
        options.file = value();
        if (options.file.empty()) error = "--menu needs a file name";
    } else if (arg == "--startup") {
        options.startup = true;
    } else if (arg == "--item") {
        const std::string text = value();
        int id = -1;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text must be a number: "12x" stops before its end, an empty text gives an
        // error code, and "65536" parses but is out of range.
        if (ec != std::errc() || end != text.data() + text.size() || id < 0 || id > 65535)
            error = "unusable item identifier: " + text;
        else
            options.items.push_back(id);
    } else if (arg == "--print-menu") {
        options.print_menu = true;
    } else {
        return false;
    }
    // True even when error was set: the option was recognised, so the caller has to look at error
    // itself.
    return true;
}

std::string check_menu_options(const MenuOptions& options)
{
    // With a menu every combination fits. Without one, the first misplaced option found is the one
    // named.
    if (options.has_menu) return {};
    if (options.startup) return "--startup needs --menu";
    if (!options.items.empty()) return "--item needs --menu";
    if (options.print_menu) return "--print-menu needs --menu";
    return {};
}

// The session keeps references to all three arguments, so they must outlive it. The bar and the
// hooks are declared before the runner, which is given both.
MenuSession::MenuSession(script::Interpreter& in, const MenuOptions& options, browser::Listing& listing)
    : m_in(in), m_options(options),
      // The refresh the runner asks for after each menu command re-reads the listing, as the
      // main window does for the refresh message, so the next command sees the directory as it is.
      m_hooks(listing, in.svc.file_system,
              [&in, &listing] {
                  browser::refresh_listing(listing, in.svc.file_system, in.svc.dialogs, platform::Owner::MainWindow);
              }),
      m_runner(in, m_bar, m_hooks)
{
    m_runner.menu_file().file_name = options.file;
}

void MenuSession::run()
{
    m_runner.load_menu();
    if (m_options.startup)
        m_runner.run_menu_command(shell::StartupCommand, shell::StartupParameter);
    else
        m_runner.clear_first_start();
    for (int id : m_options.items) m_runner.run_menu_command(id, 0);
}

void MenuSession::print_menu(std::ostream& out)
{
    shell::refresh_all_item_states(m_in, m_bar);
    // Titles and texts are the only fields that may hold control characters.
    for (const std::string& line : shell::menu_bar_lines(m_bar.bar())) out << escape(line) << "\n";
}

} // namespace bl_run
