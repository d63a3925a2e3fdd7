/*
 * Checks that message texts load by number exactly, punctuation and line breaks included, and that
 * a number without a text loads as a fallback naming it.
 */
#include "script/messages.h"

#include <gtest/gtest.h>

TEST(Messages, TextsByNumber)
{
    struct Case { int number; const char* text; } cases[] = {
        {89, "Baylark Ver 6.8M"},
        {99, "6.8M"},
        {207, "SunMonTueWedThuFriSat"},
        {504, "Menu file file open error.  BAYLARK.BLM does not exist?\r\nSee documentation about "
              "BAYLARK.MNU->BAYLARK.BLM conversion utility."},
        {2003, "File Copy/Move: 'To'   file illegal"},
        {3049, "No variables exist?\?!!"},
        {3097, "Memory allocation failure.  Out of memory for variable storage"},
        {9999, "User requested Cancel"},
    };
    for (const Case& c : cases) EXPECT_EQ(msg::load(c.number), c.text) << c.number;
}

TEST(Messages, AMissingNumberNamesItself)
{
    // exists() is what tells a gap from a real text, as load() returns a non-empty string for
    // both.
    EXPECT_FALSE(msg::exists(1234));
    EXPECT_EQ(msg::load(1234), "Undefined error code -> 1234");
    EXPECT_EQ(msg::load(0), "Undefined error code -> 0");
}
