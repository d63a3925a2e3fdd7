// What the menu command runner asks of the directory browser around a run: keep the return
// directory, go back to it afterwards, refresh the listing.
#pragma once

namespace shell {

class RunHooks {
public:
    virtual ~RunHooks() = default;
    // Before the run: the current drive and directory (at most 128 characters) become the
    // return directory. The browser keeps it; "setdisplay" overwrites it during the run.
    virtual void save_return_directory() = 0;
    // After the run: select the return directory's drive, change to its directory, and make
    // it the browser's current path and selected drive. False when the directory could not be
    // changed (the runner then sets 1031, and shows nothing).
    virtual bool change_to_return_directory() = 0;
    // After the run, when the display type is SHORT or LONG: repaint the drive bar and the path
    // line and post the refresh message (1034) to the main window.
    virtual void refresh_browser() = 0;
};

} // namespace shell
