// BL-INFO's texts from given figures: processor table, versions, memory and screen lines.
#include "sysinfo/info_texts.h"
#include "sysinfo/meminfo.h"

#include <gtest/gtest.h>

#include <map>

using namespace sysinfo;

namespace {

// Checks the dialog's wording by feeding chosen figures to the formatting functions, so no result
// depends on the machine running the tests. Single formatters are called directly, while whole
// dialogs go from a Measurements through dialog_controls into a map from control id to text. The
// last test covers the step before, where memory figures are parsed from meminfo text.
std::map<int, std::string> texts(const Measurements& m)
{
    std::map<int, std::string> out;
    // Controls with the Static id are skipped because a map could keep just one text for that
    // shared id.
    for (const Control& c : dialog_controls(m))
        if (c.id != id::Static) out[c.id] = c.text;
    return out;
}

TEST(SysInfo, ProcessorTextTable)
{
    // The major version matters only in mode 0, where 2 gives 286 and 3 gives 8086; modes outside
    // the known range, such as 7 and -1, fall to 386. The leading space pads three digits to the
    // width of "8086".
    struct Case {
        int mode, major;
        const char* text;
    } cases[] = {{0, 2, " 286"}, {0, 3, "8086"}, {1, 2, " 386"}, {1, 3, " 386"}, {2, 3, " 286"},
                 {2, 2, " 286"}, {3, 3, " 386"}, {7, 3, " 386"}, {-1, 2, " 386"}};
    for (const Case& c : cases) EXPECT_EQ(processor_text(c.mode, c.major), c.text) << c.mode << "/" << c.major;
    // The minor version is shown by its hex digits: 0x10 reads as "10", not 16.
    EXPECT_EQ(windows_version_text(0, 3, 0x10), "8086 3.10");
    EXPECT_EQ(windows_version_text(3, 3, 0x10), " 386 3.10");
    EXPECT_EQ(windows_version_text(2, 3, 0x00), " 286 3.00");
}

TEST(SysInfo, DosAndLimVersions)
{
    EXPECT_EQ(dos_version_text(3, 30), "3.30");
    EXPECT_EQ(dos_version_text(5, 0), "5.00");
    EXPECT_EQ(dos_version_text(6, 12), "6.12");
    // From major 10 upwards the text changes to OS2 with 10 taken off: 12 and 5 give "OS2/2.05".
    EXPECT_EQ(dos_version_text(10, 10), "OS2/0.10");
    EXPECT_EQ(dos_version_text(12, 5), "OS2/2.05");
    // The two hex digits of the low byte are major and minor; the high byte is ignored, so 0xFF40
    // gives "4.0".
    EXPECT_EQ(ems_version_text(0x0032), "3.2");
    EXPECT_EQ(ems_version_text(0xFF40), "4.0");
}

TEST(SysInfo, WithoutEmsDriver)
{
    Measurements m;
    m.memory_mode = 3;
    m.dos_major = 6, m.dos_minor = 1;
    m.largest_kb = 123456, m.conventional_kb = 7654321;
    m.screen_width = 1024, m.screen_height = 768, m.colors = 16777216;
    auto t = texts(m);
    EXPECT_EQ(t[id::WindowsVersion], " 386 3.10");
    EXPECT_EQ(t[id::DosVersion], "6.01");
    EXPECT_EQ(t[id::LimVersion], "None");
    EXPECT_EQ(t[id::EmsAvailable], "N/A");
    EXPECT_EQ(t[id::Conventional], "7654321"); // the whole figure: no 16-bit wrap
    // Indexing the map with an absent id also yields "", so these checks hold for a blank control
    // and for one left out.
    EXPECT_EQ(t[id::LargestBlock], "");        // memory mode 3
    EXPECT_EQ(t[id::LargestLabel], "");
    for (int c : {id::NonEmsPortion, id::EmsPortion, id::NonEmsLabel, id::EmsPortionLabel}) EXPECT_EQ(t[c], "") << c;
    EXPECT_EQ(t[id::ConventionalLabel], "Conventional Memory Available");
    EXPECT_EQ(t[id::EmsAvailableLabel], "EMS Memory Available");
    EXPECT_EQ(t[id::ScreenWidth], "1024");
    EXPECT_EQ(t[id::ScreenHeight], "768");
    EXPECT_EQ(t[id::Colors], "16777216");
    EXPECT_EQ(t[id::Ok], "&OK");

    // Only the mode changes, so the largest block's figure and label appear because of it; the
    // portions stay empty without an EMS driver.
    m.memory_mode = 0;
    t = texts(m);
    EXPECT_EQ(t[id::WindowsVersion], "8086 3.10");
    EXPECT_EQ(t[id::LargestBlock], "123456");
    EXPECT_EQ(t[id::LargestLabel], "Largest block of memory");
    EXPECT_EQ(t[id::NonEmsPortion], "");
}

TEST(SysInfo, WithEmsDriverAndTheSplit)
{
    Measurements m;
    m.memory_mode = 1;
    m.ems_present = true;
    // An EMS page is 16 KB, so 64 pages show as 1024.
    m.ems_free_pages = 64;
    m.ems_version_ax = 0x0040;
    m.largest_kb = 400;
    m.ems_portion_kb = 500, m.non_ems_portion_kb = 300, m.conventional_kb = 800;
    auto t = texts(m);
    EXPECT_EQ(t[id::EmsAvailable], "1024");
    EXPECT_EQ(t[id::LimVersion], "4.0");
    EXPECT_EQ(t[id::NonEmsPortion], "300");
    EXPECT_EQ(t[id::EmsPortion], "500");
    EXPECT_EQ(t[id::EmsPortionLabel], "EMS Memory Portion");
    EXPECT_EQ(t[id::Conventional], "800");

    m.memory_mode = 3; // with a driver but mode 3: the portion lines are empty
    t = texts(m);
    // The available EMS depends on the driver rather than the mode, so it remains while the
    // portions go blank.
    EXPECT_EQ(t[id::EmsAvailable], "1024");
    EXPECT_EQ(t[id::NonEmsPortion], "");
    EXPECT_EQ(t[id::EmsPortionLabel], "");
}

TEST(SysInfo, ControlOrderAndHeadlessScreen)
{
    const std::vector<Control> c = dialog_controls(Measurements{});
    std::vector<int> ids;
    for (const Control& x : c)
        if (x.id != id::Static) ids.push_back(x.id);
    // The order is part of the expectation, so moving a control in dialog_controls fails here even
    // if its text is unchanged.
    const std::vector<int> expected = {200, 201, 203, 208, 209, 210, 204, 304, 202, 302, 206, 306, 205, 305, 207, 307, 1};
    EXPECT_EQ(ids, expected);
    auto t = texts(Measurements{});
    // Unset screen figures print as "0", not as an empty text.
    EXPECT_EQ(t[id::ScreenWidth], "0");
    EXPECT_EQ(t[id::Colors], "0");
}

TEST(SysInfo, MemoryFromMeminfo)
{
    const char* text = "MemTotal:       16318480 kB\nMemFree:         1234567 kB\nMemAvailable:   9876543 kB\n"
                       "Buffers:          100 kB\nCached:          200 kB\n";
    MemoryFigures f = memory_from_meminfo(text);
    // MemFree becomes the largest block. MemAvailable is taken as it stands, without adding
    // Buffers or Cached.
    EXPECT_EQ(f.largest_kb, 1234567u);
    EXPECT_EQ(f.conventional_kb, 9876543u);
    // Without MemAvailable the sum stands in: 1000 + 20 + 300 = 1320. SwapCached must not be taken
    // for Cached, or its 5 would alter the total.
    f = memory_from_meminfo("MemFree: 1000 kB\nBuffers: 20 kB\nCached: 300 kB\nSwapCached: 5 kB\n");
    EXPECT_EQ(f.largest_kb, 1000u);
    EXPECT_EQ(f.conventional_kb, 1320u);
    // Text with no known line gives zeros rather than an error.
    f = memory_from_meminfo("garbage\n");
    EXPECT_EQ(f.largest_kb, 0u);
    EXPECT_EQ(f.conventional_kb, 0u);
}

} // namespace
