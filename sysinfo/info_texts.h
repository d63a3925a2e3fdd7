// The texts of BL-INFO's dialog "BLINFO", computed from the measured figures.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sysinfo {

// The dialog's caption, set when it opens: NewLark's window title (message 89).
std::string dialog_caption();
constexpr std::string_view TemplateCaption = "Baylark System Info";

// Control ids of the dialog template; labels without an id have -1.
namespace id {
constexpr int Ok = 1;
constexpr int WindowsVersion = 200;
constexpr int DosVersion = 201;
constexpr int Conventional = 202;
constexpr int LimVersion = 203;
constexpr int EmsAvailable = 204;
constexpr int NonEmsPortion = 205;
constexpr int EmsPortion = 206;
constexpr int LargestBlock = 207;
constexpr int ScreenWidth = 208;
constexpr int ScreenHeight = 209;
constexpr int Colors = 210;
constexpr int ConventionalLabel = 302;
constexpr int EmsAvailableLabel = 304;
constexpr int NonEmsLabel = 305;
constexpr int EmsPortionLabel = 306;
constexpr int LargestLabel = 307;
constexpr int Static = -1;
} // namespace id

// What BL-INFO measures before the dialog opens.
struct Measurements {
    int windows_major = 3;
    std::uint8_t windows_minor = 0x10; // shown as its two nibbles: 3.10
    int memory_mode = 0;               // WIN3MODE(0, 0)
    bool ems_present = false;
    int dos_major = 0, dos_minor = 0;
    std::uint64_t largest_kb = 0;
    std::uint64_t conventional_kb = 0;
    std::uint64_t ems_portion_kb = 0, non_ems_portion_kb = 0;
    std::uint32_t ems_free_pages = 0;  // MYINT86X(67h, 4200h)
    std::uint16_t ems_version_ax = 0;  // MYINT86X(67h, 4600h)
    std::uint32_t screen_width = 0, screen_height = 0;
    std::uint64_t colors = 0;          // NUMCOLORS
};

enum class Align { Left, Right, Center };

// One control of the template: id, kind, text and place in dialog units.
struct Control {
    int id;
    enum Kind { Text, Button } kind;
    std::string text;
    int x, y, width, height;
    Align align;
};

// The processor text of the Windows version line, four characters, by the memory mode.
std::string processor_text(int memory_mode, int windows_major);
// " 386 3.10": processor text, a blank, the major digit, ".", the minor byte's two nibbles.
std::string windows_version_text(int memory_mode, int windows_major, std::uint8_t minor);
// "3.30", "5.00"; a major of 10 or more (the DOS box of OS/2) gives "OS2/0.10".
std::string dos_version_text(int major, int minor);
// AL of function 46h: "3.2", "4.0".
std::string ems_version_text(std::uint16_t ax);

// Every control of the dialog in template order, with the texts the dialog shows.
std::vector<Control> dialog_controls(const Measurements& m);

} // namespace sysinfo
