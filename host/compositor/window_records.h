// The windows and outputs as the compositor's window services write them, in JSON: one window
// is [id, title, class, pid, frame x, y, width, height, client x, y, width, height, states,
// owner id, order], one output [x, y, width, height, work area x, y, width, height].
#pragma once
#include "host/json_value.h"
#include "host/compositor/window_service.h"

#include <vector>

namespace host::compositor {

using host::JsonValue;

// False when the record is not one window (the window is left out then).
bool window_from_json(const JsonValue& record, ServiceWindow& out);
// Every window record of the array that is one.
std::vector<ServiceWindow> windows_from_json(const JsonValue& array);
std::vector<ServiceOutput> outputs_from_json(const JsonValue& array);
// A number as an int, rounded and kept in range; 0 for what is not a number.
int integer_of(const JsonValue& value);

} // namespace host::compositor
