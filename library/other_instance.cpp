#include "library/other_instance.h"

#include "platform/dos_names.h"
#include "script/bounded_text.h"
#include "script/interpreter.h"

namespace library {

void fn_otherdir(script::Interpreter& in, script::Call& c)
{
    platform::BlDll& dll = in.svc.dll;
    std::string dir;
    bool answered = false;
    if (const platform::WindowId other = dll.find_baylark_window(dll.main_window())) {
        // Only an answer means the buffer holds the other instance's directory; a program
        // that ended or hangs leaves whatever was there before.
        if (dll.send_message(other, {platform::wm::Syscommand, platform::sc::DirectoryExchange, 0})) {
            // One character more than a script string holds tells a directory that does not fit.
            dir = dll.dirdllcopy_read(script::LineCapacity + 1);
            if (dir.size() >= script::LineCapacity) {
                // Cut, it would name another directory: the call fails instead.
                in.last_error = err::SubstLineTooLong;
                c.result.set_string(std::string());
                return;
            }
            answered = true;
        }
    }
    if (!answered) dir.assign(script::bounded(in.svc.workdir.current(), script::LineCapacity));
    c.result.set_string(platform::with_final_backslash(std::move(dir)));
}

void fn_otherupd(script::Interpreter& in, script::Call& c)
{
    platform::BlDll& dll = in.svc.dll;
    if (const platform::WindowId other = dll.find_baylark_window(dll.main_window()))
        dll.post_message(other, {platform::wm::Refresh, 0, 0});
    c.result.set_integer(0);
}

bool answer_directory_exchange(platform::Services& svc, std::int32_t lparam)
{
    if (lparam == 0) {
        // Stored whole: the exchange carries it to the asker, who tells whether it fits.
        svc.dll.dirdllcopy_write(svc.workdir.current());
        return false;
    }
    // The whole directory is taken: a cut one would name another directory, so one that
    // does not fit a script string is not entered at all.
    const std::string dir = svc.dll.dirdllcopy_read(script::LineCapacity + 1);
    if (dir.empty() || dir.size() >= script::LineCapacity) return false;
    svc.workdir.enter(dir);
    return true;
}

} // namespace library
