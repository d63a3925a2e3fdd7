// BL-DLL: the library every Baylark program links. Its ten exports keep their names and
// meanings; the C++ part below them lets a program register its windows, receive the
// messages other Baylark programs send it, and send and post messages itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#define BLDLL_API __attribute__((visibility("default")))

// The recorded input event DARECORDHOOK receives, as the journal hook reports it.
struct BLEVENTMSG {
    std::uint32_t message; // WM_MOUSEMOVE (0x0200) for a mouse movement
    std::uint32_t paramL;
    std::uint32_t paramH;
    std::uint32_t time;
};

extern "C" {
// 1: the first registered top-level window of class "Peanuts24" other than skip, or 0.
BLDLL_API std::uint32_t FINDBAYLARKWINDOW(std::uint32_t skip);
// 2: starts a program; 1 when it was found and the start attempted, else 0.
BLDLL_API std::int16_t DODARUNRUN(std::uint16_t show, const char* program, const char* parameters,
                                  std::uint16_t reserved);
// 3: brings one of the Baylark windows forth (restores and raises it).
BLDLL_API void BRINGWINFORTH(std::uint32_t window);
// 4: starts NewLark with the parameters, shown normally.
BLDLL_API std::int16_t IGNITEBAYLARK(const char* parameters);
// 5: direction nonzero reads the shared buffer into buffer (size bytes with the NUL);
// direction 0 stores buffer in it (at most 255 characters).
BLDLL_API void DIRDLLCOPY(char* buffer, std::uint16_t direction, std::uint16_t size);
// 6: installs (nonzero) or removes the input hook; window is notified of input. Returns 1.
BLDLL_API std::int16_t INSTALLRECORD(std::uint16_t install, std::uint32_t window);
// 7: the hook: every recorded event (code 0) zeroes the idle counter and, with the notify
// flag set, posts WM_USER to the notify window (wParam 1 for a mouse movement).
BLDLL_API std::int32_t DARECORDHOOK(std::int16_t code, std::uint16_t wparam, const BLEVENTMSG* lparam);
// 8: operation nonzero: the idle counter as it was, then value added to it; operation 0:
// the notify flag becomes the low word of value, result 0.
BLDLL_API std::uint32_t QUERYACTIVITY(std::uint16_t operation, std::uint32_t value);
// 9: software interrupts; none exist on this host, so each answers as if its service is absent.
BLDLL_API std::uint16_t MYINT86X(std::uint16_t interrupt, std::uint16_t ax);
// 10: set nonzero stores the memory mode; returns the memory mode.
BLDLL_API std::uint16_t WIN3MODE(std::uint16_t set, std::uint16_t value);
}

namespace dll {

// Window messages the Baylark programs exchange.
constexpr std::uint32_t WmSyscommand = 0x0112;
constexpr std::uint32_t WmUser = 0x0400;
constexpr std::uint32_t WmMouseMove = 0x0200;
constexpr std::uint32_t ScClose = 0xF060;
constexpr std::uint32_t ScRestore = 0xF120;

struct Message {
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
    // The directory the message hands over (the directory exchange 905 with lParam not 0:
    // the one the sender stored with DIRDLLCOPY); DIRDLLCOPY read in the handler gives it.
    std::string text;
};

// Runs on the receiving program's own thread, inside dispatch_incoming.
using Handler = std::function<std::int32_t(const Message&)>;

// Registers a top-level window of this process under a class name; 0 when the registry is
// full or the endpoint cannot be opened.
BLDLL_API std::uint32_t register_window(std::string_view class_name, Handler handler);
BLDLL_API void unregister_window(std::uint32_t window);

// Receives what other programs sent or posted to this process's windows, waiting up to
// timeout_ms for the first one; returns how many were handled.
BLDLL_API int dispatch_incoming(int timeout_ms);
// For a program's own event loop: a descriptor that becomes readable whenever
// dispatch_incoming has something to handle (-1 without a registered window).
BLDLL_API int event_descriptor();

enum class SendStatus { Answered, NoWindow, Refused, TimedOut };
struct SendResult {
    SendStatus status = SendStatus::NoWindow;
    std::int32_t result = 0;
    // The directory the receiver stored with DIRDLLCOPY while it handled the message, whole;
    // the sender's next DIRDLLCOPY read gives it too, whatever other exchanges stored in the
    // shared buffer meanwhile.
    std::string text;
    bool has_text = false;
};
// Sends and waits for the answer, at most the send time limit; messages sent to this
// process meanwhile are handled, so two programs sending to each other never block.
BLDLL_API SendResult send_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam,
                                  std::int32_t lparam);
// Hands the message over and returns at once; false when it could not be delivered.
BLDLL_API bool post_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam,
                            std::int32_t lparam);
BLDLL_API void set_send_timeout(int milliseconds);

// Registered windows, topmost (most recently registered) first.
struct WindowInfo {
    std::uint32_t window = 0;
    int pid = 0;
    std::string class_name;
};
BLDLL_API std::vector<WindowInfo> windows();

// How the library shows its own message (a program not found): text and caption.
using Notice = std::function<void(std::string_view text, std::string_view caption)>;
BLDLL_API void set_notice(Notice notice);

// Programs this process started, with the show command they are to get.
struct Launch {
    int pid = 0;
    int show = 0;
    std::string program;
    std::vector<std::string> arguments;
};
BLDLL_API std::vector<Launch> launches();

// Where and how a program starts: its working directory ("" for this process's own; also the
// last place a bare name is searched) and what each parameter word becomes (unchanged when
// empty).
struct StartPlace {
    std::string working_directory;
    std::function<std::string(std::string_view word)> argument;
};

// DODARUNRUN for a program whose host name differs from the name the user gave: the
// library's message names the program as the user gave it.
BLDLL_API int run_program(std::uint16_t show, std::string_view program, std::string_view parameters,
                          std::string_view given_name, const StartPlace& place = {});

// A variable this process set for itself alone (the unreachable session bus address that keeps the
// toolkit from starting a bus of its own): the programs it starts do not inherit it.
BLDLL_API void keep_from_started_programs(std::string_view variable);
// The host path DODARUNRUN would start for a program name; "" when there is none.
BLDLL_API std::string find_program(std::string_view name);
// The arguments a parameter text becomes: split at blanks, double quotes grouping.
BLDLL_API std::vector<std::string> split_parameters(std::string_view parameters);

// Where the shared items live. $BAYLARK_SESSION (letters, digits, "-", "_") gives a
// separate set, so that tests never meet a user's running programs.
BLDLL_API std::string shared_memory_name();
// Why $BAYLARK_SESSION cannot be used, "" when it can (or is unset); programs refuse to start
// with an unusable one.
BLDLL_API std::string session_problem();
BLDLL_API std::string socket_directory();
// Removes this session's shared memory object and this process's socket (tests, session end).
BLDLL_API void remove_session();
// Runs fn while holding the lock of the shared items (tests of a holder that dies).
BLDLL_API void with_state_locked(const std::function<void()>& fn);

} // namespace dll
