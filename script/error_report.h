// The two boxes through which errors reach the user: the shell's error box and the script
// error report that a failing command line gets.
#pragma once
#include "platform/dialogs.h"
#include "script/error_codes.h"

namespace script {

struct Interpreter;

// Message n in a box captioned "NewLark" with OK; returns the button chosen. line: the menu
// file's line the message is about, when there is one.
int error_box(platform::Dialogs& dialogs, platform::Owner owner, int message_number, int line = 0);

// Text number 1 takes the text already in the report buffer (normally the failing line);
// a number of 100 or more takes that message. Returns true to go on with the next line.
constexpr int ReportBufferText = 1;
bool script_error_report(Interpreter& in, int text_number, int code, err::Class cls);

} // namespace script
