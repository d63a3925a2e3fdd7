// The ten exports of BL-DLL, the C entry points, over this process's attachment to the
// shared items.
#include "dll/attachment.h"
#include "dll/directory_exchange.h"
#include "dll/message_protocol.h"
#include "dll/shared_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* MainWindowClass = "Peanuts24";
constexpr const char* MainProgramFile = "NEWLARK.EXE";

} // namespace

using namespace dll;

extern "C" {

std::uint32_t FINDBAYLARKWINDOW(std::uint32_t skip)
{
    // Read without the lock: a stopped writer delays no one's search. An entry that points
    // outside our own directory is not a window of ours.
    return registry_find(attachment().state.items(), MainWindowClass, skip,
                         [](const Peer& p) { return trusted_endpoint(p.endpoint); });
}

std::int16_t DODARUNRUN(std::uint16_t show, const char* program, const char* parameters, std::uint16_t)
{
    if (!program) program = "";
    if (!parameters) parameters = "";
    return static_cast<std::int16_t>(run_program(show, program, parameters, program));
}

void BRINGWINFORTH(std::uint32_t window)
{
    // Until the desktop is reachable, only Baylark's own windows: the program restores and
    // raises the window it is asked to.
    post_message(window, WmSyscommand, ScRestore, 0);
}

std::int16_t IGNITEBAYLARK(const char* parameters) { return DODARUNRUN(1, MainProgramFile, parameters, 0); }

void DIRDLLCOPY(char* buffer, std::uint16_t direction, std::uint16_t size)
{
    if (!buffer) return;
    if (direction != 0) {
        if (size == 0) return;
        // Inside the handling of an exchange: the directory it carries; right after an
        // answered exchange: the directory its answer brought; otherwise the shared buffer.
        std::optional<std::string> exchanged = take_exchanged_directory();
        const std::string text = exchanged ? std::move(*exchanged) : buffer_read(attachment().state.items());
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return;
    }
    // The whole text travels with the exchange being answered (or the next one this thread
    // starts); the shared buffer keeps its first 255 characters, as it always did.
    const std::string whole(buffer, ::strnlen(buffer, MaxText + 1));
    store_exchanged_directory(whole);
    attachment().state.locked([&](SharedState& s) { buffer_write(s, std::string_view(whole).substr(0, BufferSize - 1)); });
}

std::int16_t INSTALLRECORD(std::uint16_t, std::uint32_t window)
{
    attachment().state.items().notify_window.store(window);
    return 1;
}

std::int32_t DARECORDHOOK(std::int16_t code, std::uint16_t, const BLEVENTMSG* event)
{
    if (code != 0) return 0;
    SharedState& s = attachment().state.items();
    s.idle_counter.store(0);
    const std::uint32_t flag = s.notify_flag.load();
    const std::uint32_t window = s.notify_window.load();
    if ((flag & 0xFFFF) != 0 && window != 0)
        post_message(window, WmUser, event && event->message == WmMouseMove ? 1 : 0, 0);
    return 0; // no other hook in the chain
}

std::uint32_t QUERYACTIVITY(std::uint16_t operation, std::uint32_t value)
{
    SharedState& s = attachment().state.items();
    if (operation != 0) return s.idle_counter.fetch_add(value);
    s.notify_flag.store(value & 0xFFFF);
    return 0;
}

std::uint16_t MYINT86X(std::uint16_t interrupt, std::uint16_t ax)
{
    switch (interrupt) {
    case 0x2F: return static_cast<std::uint16_t>(ax & 0xFF00); // multiplex: no enhanced-mode service, AL 00h
    case 0x67: return 0;                                       // no expanded-memory manager
    default: return 0x1234;
    }
}

std::uint16_t WIN3MODE(std::uint16_t set, std::uint16_t value)
{
    SharedState& s = attachment().state.items();
    if (set != 0) s.memory_mode.store(value);
    return static_cast<std::uint16_t>(s.memory_mode.load());
}

} // extern "C"
