#include "host/x11/record_hook.h"

#include "dll/bl_dll.h"

namespace host::x11 {
namespace {

constexpr std::uint32_t WmKeyDown = 0x0100;
constexpr std::int16_t HcAction = 0;

} // namespace

void feed_record_hook(platform::InputActivity& activity)
{
    activity.set_handler([](const platform::InputEvent& e) {
        const BLEVENTMSG message{e.mouse_move ? dll::WmMouseMove : WmKeyDown, 0, 0, 0};
        DARECORDHOOK(HcAction, 0, &message);
    });
}

} // namespace host::x11
