// Selecting a drive with the system's error codes, for the file functions and the directory
// browser alike.
#pragma once
#include "platform/file_system.h"
#include "script/error_codes.h"

namespace script {

struct Interpreter;

// Selects a drive: 3026 for a letter outside A-Z, 3027 when there are no drives at all, 1028
// for a drive that is not in the table. The drive's own current directory becomes current.
err::Code select_drive(platform::FileSystem& fs, char letter);
// The same, setting the last error code; true on success.
bool select_drive(Interpreter& in, char letter);
char current_drive_letter(Interpreter& in);

// Selects the remembered drive again when it goes out of scope, whatever way a call ends.
class DriveGuard {
public:
    explicit DriveGuard(platform::FileSystem& fs) : m_fs(fs), m_drive(fs.current_drive()) {}
    ~DriveGuard() { m_fs.select_drive(m_drive); }
    DriveGuard(const DriveGuard&) = delete;
    DriveGuard& operator=(const DriveGuard&) = delete;

private:
    platform::FileSystem& m_fs;
    char m_drive;
};

} // namespace script
