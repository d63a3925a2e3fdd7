// BL-DLL as the core sees it: the shared directory buffer, finding the other NewLark,
// starting programs, and messages to the windows of other Baylark programs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using WindowId = std::uint32_t;

// Window messages between the programs, with the platform's numbers.
namespace wm {
constexpr std::uint32_t Syscommand = 0x0112;
constexpr std::uint32_t User = 0x0400;
constexpr std::uint32_t Refresh = 0x0400 + 10; // 1034: re-read and repaint the listing
} // namespace wm

// System commands (wParam of wm::Syscommand).
namespace sc {
constexpr std::uint32_t CancelRun = 902;
constexpr std::uint32_t DirectoryExchange = 905;
constexpr std::uint32_t Close = 0xF060;
constexpr std::uint32_t Restore = 0xF120;
} // namespace sc

// Show commands handed to a started program.
namespace show {
constexpr int Hide = 0;
constexpr int Normal = 1;
constexpr int Maximized = 3;
constexpr int MinNoActive = 7;
} // namespace show

struct ProgramMessage {
    std::uint32_t message = 0;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
};

class BlDll {
public:
    virtual ~BlDll() = default;
    // FINDBAYLARKWINDOW: the first NewLark main window other than skip, or 0.
    virtual WindowId find_baylark_window(WindowId skip) = 0;
    // This program's own main window, 0 while it has none.
    virtual WindowId main_window() const = 0;
    // DODARUNRUN: shows its own message when the program cannot be found; true when the
    // program was found and its start attempted.
    virtual bool dodarunrun(int show, std::string_view program, std::string_view parameters) = 0;
    // BRINGWINFORTH
    virtual void bring_win_forth(WindowId window) = 0;
    // IGNITEBAYLARK: DODARUNRUN of NewLark's program file, shown normally.
    virtual bool ignite_baylark(std::string_view parameters) { return dodarunrun(show::Normal, "NEWLARK.EXE", parameters); }
    // DIRDLLCOPY: read at most size - 1 characters, or store at most 255.
    virtual std::string dirdllcopy_read(std::size_t size) = 0;
    virtual void dirdllcopy_write(std::string_view text) = 0;
    // WIN3MODE
    virtual int win3mode(bool set, int value) = 0;
    // Waits for the window's answer, at most the time limit; nothing when the window is
    // gone, refused the message or did not answer in time.
    virtual std::optional<std::int32_t> send_message(WindowId window, const ProgramMessage& m) = 0;
    // False when the message could not be handed over.
    virtual bool post_message(WindowId window, const ProgramMessage& m) = 0;
};

} // namespace platform
