#include "platform/dialog_geometry.h"

#include <gtest/gtest.h>

using platform::CharCell;

TEST(DialogGeometry, DialogUnitsAreQuartersAndEighthsOfTheCharacterCell)
{
    struct Case { int units; CharCell cell; int x, y; } cases[] = {
        {4, {8, 16}, 8, 8},     {175, {8, 16}, 350, 350}, {78, {8, 16}, 156, 156},
        {161, {7, 15}, 282, 302}, // 281.75 and 301.875 round to the nearest pixel
        {1, {7, 15}, 2, 2},       {0, {9, 17}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::dialog_x(c.units, c.cell), c.x) << c.units;
        EXPECT_EQ(platform::dialog_y(c.units, c.cell), c.y) << c.units;
    }
    // With an 8 by 16 cell both directions come to two pixels a unit, so 5, 41, 164, 12 become 10,
    // 82, 328, 24.
    const platform::ScreenRect r = platform::dialog_rect(5, 41, 164, 12, {8, 16});
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 82);
    EXPECT_EQ(r.width, 328);
    EXPECT_EQ(r.height, 24);
}

TEST(DialogGeometry, CentringKeepsTheSizeAndDividesTheRestInHalves)
{
    const platform::ScreenRect r = platform::centred(101, 51, 1024, 768);
    EXPECT_EQ(r.x, 461); // (1024 - 101) / 2, integer division
    // (768 - 51) / 2 is 358.5 and is cut to 358.
    EXPECT_EQ(r.y, 358);
    EXPECT_EQ(r.width, 101);
    EXPECT_EQ(r.height, 51);
    // A box wider than the screen starts left of it, as the arithmetic gives.
    EXPECT_EQ(platform::centred(1100, 10, 1024, 768).x, -38);
}

TEST(DialogGeometry, TheDebugDialogStartsAtTheBottomLeft)
{
    const platform::DialogRect r = platform::first_debug_rect(322, 174, 768);
    EXPECT_TRUE(r.set);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 768 - 174);
    EXPECT_EQ(r.width, 322);
    EXPECT_EQ(r.height, 174);
}

// Every box stays inside the part of its monitor that panels leave free.
TEST(DialogGeometry, KeepingInsideTheAvailableArea)
{
    struct Case {
        const char* name;
        platform::ScreenRect frame;
        platform::ScreenRect expected;
    };
    // A monitor right of another, with a panel of 30 pixels at its top.
    const platform::ScreenRect area{1024, 30, 1280, 770};
    const Case cases[] = {
        {"inside already", {1100, 100, 300, 200}, {1100, 100, 300, 200}},
        {"off the right edge", {2200, 100, 300, 200}, {2004, 100, 300, 200}},
        {"under the panel", {1100, 0, 300, 200}, {1100, 30, 300, 200}},
        {"off the bottom", {1100, 700, 300, 200}, {1100, 600, 300, 200}},
        {"on the other monitor", {100, 100, 300, 200}, {1024, 100, 300, 200}},
        {"wider than the area: at its left edge", {900, 100, 1500, 200}, {1024, 100, 1500, 200}},
        {"taller than the area: the caption stays in reach", {1100, -50, 300, 900}, {1100, 30, 300, 900}},
        {"exactly the area", {1024, 30, 1280, 770}, {1024, 30, 1280, 770}},
    };
    for (const Case& c : cases) {
        const platform::ScreenRect r = platform::keep_inside(c.frame, area);
        EXPECT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(r.width, c.expected.width) << c.name;
        EXPECT_EQ(r.height, c.expected.height) << c.name;
    }
}

TEST(DialogGeometry, AFirstSizeFitsTheArea)
{
    // 720 x 480 on a 1280 x 800 screen at scale 2 (640 x 400) with a frame of 2 x 26.
    const platform::ScreenRect small = platform::fit_size(720, 480, 2, 26, {0, 0, 640, 400});
    EXPECT_EQ(small.width, 638);
    EXPECT_EQ(small.height, 374);
    const platform::ScreenRect big = platform::fit_size(720, 480, 2, 26, {0, 0, 1024, 768});
    EXPECT_EQ(big.width, 720);
    EXPECT_EQ(big.height, 480);
    EXPECT_EQ(platform::fit_size(720, 480, 50, 50, {0, 0, 10, 10}).width, 1) << "never empty";
}

TEST(DialogGeometry, ABoxIsWideEnoughForItsCaption)
{
    // "Illegal Bounds for STRSUB function", 231 pixels, under a caption of 20.
    EXPECT_EQ(platform::caption_fit_width(231, 20, 1024), 231 + 120 + 16);
    EXPECT_EQ(platform::caption_fit_width(900, 20, 640), 640) << "never wider than the screen";
}
