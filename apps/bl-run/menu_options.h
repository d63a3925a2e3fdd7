// bl-run's menu options: load a menu file as NewLark does, run the start-up block and chosen
// items through the menu command runner, print the menu bar.
#pragma once
#include "browser/browser_run_hooks.h"
#include "shell/menu_bar.h"
#include "shell/menu_runner.h"
#include "shell/run_hooks.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace script { struct Interpreter; }

namespace bl_run {

struct MenuOptions {
    bool has_menu = false;
    std::string file;
    bool startup = false;
    std::vector<int> items;
    bool print_menu = false;
};

// Takes arg when it is a menu option (value() gives its value); false when it is not one.
// error is set for an unusable value.
bool parse_menu_option(const std::string& arg, const std::function<std::string()>& value, MenuOptions& options,
                       std::string& error);

// Empty when the options fit together, else the problem.
std::string check_menu_options(const MenuOptions& options);

// Around a run the current directory returns to the return directory, and the listing is
// refreshed after it, as the main window does.

class MenuSession {
public:
    MenuSession(script::Interpreter& in, const MenuOptions& options, browser::Listing& listing);
    // Loads the menu, runs the start-up command when asked, then each chosen item.
    void run();
    // Refreshes every drop-down's item states and prints the bar, one line per title and entry.
    void print_menu(std::ostream& out);
    // The menu file's text the running item's lines lie in; empty between runs.
    std::string_view running_text() const { return m_runner.running_text(); }

private:
    script::Interpreter& m_in;
    const MenuOptions& m_options;
    shell::MenuModel m_bar;
    browser::BrowserRunHooks m_hooks;
    shell::MenuRunner m_runner;
};

} // namespace bl_run
