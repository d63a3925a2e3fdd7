/*
 * Turns a Measurements record into the finished control list of the dialog. dialog_controls lays
 * down a template with sample texts and then overwrites them by control id, taking the version
 * lines from the small formatting functions and the plain figures from std::to_string. Memory mode
 * 3 and the absence of EMS decide which rows are blanked and which keep the template's text.
 */
#include "sysinfo/info_texts.h"

#include "script/messages.h"

namespace sysinfo {

std::string processor_text(int memory_mode, int windows_major)
{
    // Only mode 0 looks at the Windows version. The leading blank pads the three-digit names to
    // the width of "8086".
    switch (memory_mode) {
    case 0: return windows_major == 2 ? " 286" : "8086";
    case 2: return " 286";
    default: return " 386"; // 1, 3 and any other value
    }
}

std::string windows_version_text(int memory_mode, int windows_major, std::uint8_t minor)
{
    std::string s = processor_text(memory_mode, windows_major);
    s += ' ';
    s += static_cast<char>('0' + windows_major % 10);
    s += '.';
    // The high nibble comes first: 0x10 gives '1' and '0', so Windows 3 shows as 3.10.
    s += static_cast<char>('0' + (minor >> 4));
    s += static_cast<char>('0' + (minor & 0x0F));
    return s;
}

namespace {
std::string two_digits(int v)
{
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}
} // namespace

std::string dos_version_text(int major, int minor)
{
    if (major >= 10) return "OS2/" + std::to_string((major - 10) % 10) + "." + two_digits(minor);
    return std::to_string(major) + "." + two_digits(minor);
}

std::string ems_version_text(std::uint16_t ax)
{
    // AH is dropped: with AL = 0x32 the nibbles 3 and 2 give "3.2".
    const int al = ax & 0xFF;
    return std::string{static_cast<char>('0' + (al >> 4)), '.', static_cast<char>('0' + (al & 0x0F))};
}

std::vector<Control> dialog_controls(const Measurements& m)
{
    using K = Control::Kind;
    // Texts that are not overwritten below are what the user sees: without EMS the LIM row keeps
    // "None" and the available row keeps "N/A".
    std::vector<Control> c = {
        {id::WindowsVersion, K::Text, "wver", 2, 9, 38, 8, Align::Right},
        {id::Static, K::Text, "Windows Version", 44, 9, 130, 8, Align::Left},
        {id::DosVersion, K::Text, "dosver", 2, 19, 38, 8, Align::Right},
        {id::Static, K::Text, "DOS Version", 44, 19, 130, 8, Align::Left},
        {id::LimVersion, K::Text, "None", 2, 29, 38, 7, Align::Right},
        {id::Static, K::Text, "LIM Driver Version", 44, 29, 130, 8, Align::Left},
        {id::ScreenWidth, K::Text, "1280", 0, 39, 17, 8, Align::Right},
        {id::Static, K::Text, "x", 17, 39, 7, 8, Align::Center},
        {id::ScreenHeight, K::Text, "1024", 24, 39, 16, 8, Align::Right},
        {id::Static, K::Text, "Horz x Vert Screen Resolution", 44, 39, 135, 8, Align::Left},
        {id::Colors, K::Text, "Text", 10, 49, 30, 8, Align::Right},
        {id::Static, K::Text, "Colors", 44, 49, 130, 8, Align::Left},
        {id::EmsAvailable, K::Text, "N/A", 2, 65, 38, 8, Align::Right},
        {id::EmsAvailableLabel, K::Text, "EMS Memory Available", 44, 65, 130, 8, Align::Left},
        {id::Conventional, K::Text, "conv", 2, 75, 38, 8, Align::Right},
        {id::ConventionalLabel, K::Text, "Conventional Memory Available", 44, 75, 135, 8, Align::Left},
        {id::EmsPortion, K::Text, "N/A", 2, 85, 70, 8, Align::Right},
        {id::EmsPortionLabel, K::Text, "EMS Memory Portion", 76, 85, 103, 8, Align::Left},
        {id::NonEmsPortion, K::Text, "N/A", 2, 95, 70, 8, Align::Right},
        {id::NonEmsLabel, K::Text, "Non-EMS Portion", 76, 95, 103, 8, Align::Left},
        {id::LargestBlock, K::Text, "big", 3, 105, 37, 8, Align::Right},
        {id::LargestLabel, K::Text, "Largest block of memory", 44, 105, 135, 8, Align::Left},
        {id::Ok, K::Button, "&OK", 73, 118, 36, 14, Align::Center},
    };
    // The text is moved into the match, so an id passed here must belong to one control only. The
    // labels that share id::Static cannot be set this way.
    auto set = [&](int control, std::string text) {
        for (Control& x : c)
            if (x.id == control) x.text = std::move(text);
    };

    set(id::WindowsVersion, windows_version_text(m.memory_mode, m.windows_major, m.windows_minor));
    set(id::DosVersion, dos_version_text(m.dos_major, m.dos_minor));
    // In mode 3 the figure and its label are emptied together, so no label is left without a
    // number.
    if (m.memory_mode == 3) {
        set(id::LargestBlock, "");
        set(id::LargestLabel, "");
    } else {
        set(id::LargestBlock, std::to_string(m.largest_kb));
    }
    set(id::Conventional, std::to_string(m.conventional_kb));
    // An EMS page is 16 kB, so 100 free pages show as 1600. The ull factor widens the product to
    // 64 bits before a large 32-bit count could overflow.
    if (m.ems_present) {
        set(id::EmsAvailable, std::to_string(16ull * m.ems_free_pages));
        set(id::LimVersion, ems_version_text(m.ems_version_ax));
        if (m.memory_mode != 3) {
            set(id::NonEmsPortion, std::to_string(m.non_ems_portion_kb));
            set(id::EmsPortion, std::to_string(m.ems_portion_kb));
        }
    }
    // Clears the "N/A" of the two portion rows along with their labels. In mode 3 with EMS
    // present, the version and the available memory still show.
    if (!m.ems_present || m.memory_mode == 3) {
        for (int control : {id::NonEmsPortion, id::EmsPortion, id::NonEmsLabel, id::EmsPortionLabel}) set(control, "");
    }
    set(id::ScreenWidth, std::to_string(m.screen_width));
    set(id::ScreenHeight, std::to_string(m.screen_height));
    set(id::Colors, std::to_string(m.colors));
    return c;
}

std::string dialog_caption() { return msg::load(msg::WindowTitle); }

} // namespace sysinfo
