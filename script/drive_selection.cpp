/*
 * Checks a letter against the drive table before asking the file system to switch; the interpreter
 * overload passes a failure on as the last error.
 */
#include "script/drive_selection.h"

#include "platform/dos_names.h"
#include "script/interpreter.h"

namespace script {

err::Code select_drive(platform::FileSystem& fs, char letter)
{
    // Upper case comes first, so 'c' passes the range test and indexes entry 2.
    letter = platform::upper_case(letter);
    if (letter < 'A' || letter > 'Z') return err::LogDiskIllegal;
    const platform::DriveTable table = fs.drive_table();
    bool any = false;
    for (std::uint8_t flags : table) any = any || (flags & platform::drive_flag::Present);
    if (!any) return err::LogDiskNoDisks;
    if (!(table[static_cast<std::size_t>(letter - 'A')] & platform::drive_flag::Present)) return err::LogDiskNotOnline;
    // A drive in the table can still refuse selection, which gives the same code.
    if (!fs.select_drive(letter)) return err::LogDiskNotOnline;
    return err::None;
}

bool select_drive(Interpreter& in, char letter)
{
    const err::Code code = select_drive(in.svc.file_system, letter);
    // Success leaves an earlier error code untouched.
    if (code != err::None) in.last_error = code;
    return code == err::None;
}

char current_drive_letter(Interpreter& in) { return in.svc.file_system.current_drive(); }

} // namespace script
