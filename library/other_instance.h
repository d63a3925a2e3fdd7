// The other running NewLark: "otherdir" asks it for its directory, "otherupd" asks it to
// refresh its listing; and this instance's side of the directory exchange (system command
// 905) that other programs start.
#pragma once
#include "platform/services.h"
#include "script/dispatcher.h"

#include <cstdint>

namespace library {

void fn_otherdir(script::Interpreter& in, script::Call& c);
void fn_otherupd(script::Interpreter& in, script::Call& c);

// System command 905 received: lParam 0 stores this instance's directory in the shared
// buffer; any other lParam makes the directory in the buffer current and refreshes. True
// when a refresh of the listing is due.
bool answer_directory_exchange(platform::Services& svc, std::int32_t lparam);

} // namespace library
