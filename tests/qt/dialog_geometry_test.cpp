/*
 * Checks the arithmetic that turns dialog units into pixels and places rectangles on a screen. The
 * conversion scales by the character cell and rounds to the nearest pixel, while centring divides
 * as integers and so drops a half. The functions take sizes as plain numbers, so no window or
 * application object is needed.
 */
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
