// The clock window on the offscreen platform: the text it shows in each mode from the profile,
// the "intl" settings read again when the profile changes, and a right click or the space
// bar stepping through the modes.
#include "apps/bl-blnk/clock_window.h"
#include "platform/memory_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

namespace {

// Only the settings from the command line are filled in; the other options keep their defaults.
bl_blnk::ClockOptions options(const char* line)
{
    bl_blnk::ClockOptions o;
    o.settings = blanker::read_command_line(line);
    return o;
}

std::string today_name()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The names lie three letters apart and tm_wday counts from 0 for Sunday, so Wednesday, 3,
    // starts at offset 9.
    return std::string("SunMonTueWedThuFriSat").substr(static_cast<std::size_t>(tm.tm_wday) * 3, 3);
}

void right_click(QWidget& w)
{
    const QPointF at(5, 5);
    // The release reports no button still held, as Qt does for a real one. sendEvent delivers
    // directly, so the mode can be checked right after the call without an event loop.
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

TEST(ClockWindow, TextOfEachModeFromTheProfile)
{
    platform::MemoryProfile profile;
    profile.write_string("NewLark", "DspType", "0");
    bl_blnk::ClockWindow version(options("5"), profile);
    EXPECT_EQ(version.clock_line(), "Baylark Ver 6.8M");
    EXPECT_EQ(version.windowTitle().toStdString(), "Baylark Clock");

    // The profile is changed before a second window is built, because a window takes its mode and
    // settings when it is constructed.
    profile.write_string("NewLark", "DspType", "1");
    profile.write_string("intl", "iTime", "1");
    profile.write_string("intl", "iDate", "2");
    profile.write_string("intl", "sDate", "-");
    bl_blnk::ClockWindow seconds(options("5"), profile);
    const std::string line = seconds.clock_line();
    // The three blanks at the end are the gap before the suffix and the empty suffix of the
    // 24-hour clock.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"([A-Z][a-z]{2} [ \d]\d-\d\d-\d\d [ \d]\d:\d\d:\d\d   )"))) << line;
    EXPECT_EQ(line.substr(0, 3), today_name());

    // without DspType the time without seconds; a hidden clock shows the version text
    platform::MemoryProfile empty;
    bl_blnk::ClockWindow minutes(options("5"), empty);
    EXPECT_TRUE(std::regex_match(minutes.clock_line(),
                                 std::regex(R"([A-Z][a-z]{2} [ \d]\d/\d\d/\d\d [ \d]\d:\d\d    (AM|PM))")))
        << minutes.clock_line();
    bl_blnk::ClockWindow hidden(options("-5"), empty);
    EXPECT_EQ(hidden.clock_line(), "Baylark Ver 6.8M");
}

TEST(ClockWindow, IntlSettingsReadAgainWhenTheProfileChanges)
{
    platform::MemoryProfile profile;
    profile.write_string("NewLark", "DspType", "2");
    bl_blnk::ClockWindow clock(options("5"), profile);
    // The day takes columns 0 to 2, a blank 3 and the first date number 4 and 5, so index 6 is the
    // date separator.
    EXPECT_EQ(clock.clock_line()[6], '/');
    profile.write_string("intl", "sDate", ".");
    profile.write_string("intl", "iTime", "1");
    EXPECT_EQ(clock.clock_line()[6], '/'); // the copy read at start
    clock.profile_changed();
    const std::string line = clock.clock_line();
    EXPECT_EQ(line[6], '.');
    // Columns 22 and 23 hold the suffix, AM or PM until the change and blank once iTime is 1.
    EXPECT_EQ(line.substr(22), "  ");
}

TEST(ClockWindow, RightClickAndSpaceStepThroughTheModes)
{
    platform::MemoryProfile profile;
    // The empty profile leaves the mode at its default, Minutes, and the steps below count from
    // there.
    bl_blnk::ClockWindow clock(options("5"), profile);
    ASSERT_EQ(clock.model().mode(), blanker::ClockMode::Minutes);
    right_click(clock);
    EXPECT_EQ(clock.model().mode(), blanker::ClockMode::Version);
    EXPECT_EQ(clock.clock_line(), "Baylark Ver 6.8M");
    right_click(clock);
    EXPECT_EQ(clock.model().mode(), blanker::ClockMode::Seconds);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&clock, &space);
    EXPECT_EQ(clock.model().mode(), blanker::ClockMode::Minutes);
    // Any other key must leave the mode alone; A stands for them here.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&clock, &other);
    EXPECT_EQ(clock.model().mode(), blanker::ClockMode::Minutes);
}

} // namespace
