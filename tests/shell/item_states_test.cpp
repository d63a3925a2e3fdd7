// Greying and checking drop-down items from script variables.
#include "menu_fixture.h"

#include "shell/item_states.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

TEST(StateName, KeepsLettersAndDigitsAsWritten)
{
    // The ampersand, blanks, punctuation, the underscore and bytes above ASCII drop out; case
    // stays, which matters because variables are found by exact name.
    EXPECT_EQ(shell::state_name_part("&Tools"), "Tools");
    EXPECT_EQ(shell::state_name_part("Disk &Copy..."), "DiskCopy");
    EXPECT_EQ(shell::state_name_part("A-1 b_2 \xe9Z"), "A1b2Z");
}

struct StateCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string value; // a string value, or an integer when it starts with "#"
    bool defined;
    bool grayed;
    bool checked;
};

class ItemStateTest : public ::testing::TestWithParam<StateCase>, public MenuFixture {};

TEST_P(ItemStateTest, FollowsTheVariable)
{
    const StateCase& c = GetParam();
    // An item's variable is named after its title and its own text: "&File" and "E&xit" give
    // FileExit. The second item has no variable and shows that the state of the first does not
    // spill over.
    loaded("&File\n E&xit\n  exit\n O&ther\n  exit\n");
    if (c.defined) {
        // The '#' is taken off before the conversion, so "#-1" stores the integer -1, whereas "-"
        // is stored as a string.
        if (!c.value.empty() && c.value[0] == '#')
            script::set_variable(in, "FileExit", {}, std::stoi(c.value.substr(1)), script::vflag::Integer);
        else
            script::set_variable(in, "FileExit", c.value, 0, script::vflag::String);
    }
    shell::refresh_item_states(in, bar, 0, bar.sub_menu(bar.window_menu(), 0));
    // Taken after the refresh so that it holds the new states. The entries reference points into
    // this local object, which therefore has to live until the checks are done.
    const shell::MenuBar shown_bar = bar.bar();
    const auto& entries = shown_bar.dropdowns.at(0).entries;
    EXPECT_EQ(entries[0].grayed, c.grayed);
    EXPECT_EQ(entries[0].checked, c.checked);
    EXPECT_FALSE(entries[1].grayed || entries[1].checked) << "FileOther is not defined";
}

// The first character decides: '-' greys the item, '0' leaves it plain, and anything else checks
// it, an empty string included. So "0xyz" is plain although it is not zero. Integers act like
// their decimal text: -1 greys, 0 is plain and 1 checks.
INSTANTIATE_TEST_SUITE_P(Values, ItemStateTest,
                         ::testing::Values(StateCase{"undefined", "", false, false, false},
                                           StateCase{"minus", "-", true, true, false},
                                           StateCase{"zero_text", "0", true, false, false},
                                           StateCase{"zero_leading", "0xyz", true, false, false},
                                           StateCase{"yes", "yes", true, false, true},
                                           StateCase{"empty_text", "", true, false, true},
                                           StateCase{"integer_0", "#0", true, false, false},
                                           StateCase{"integer_1", "#1", true, false, true},
                                           StateCase{"integer_minus_1", "#-1", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, StatesFollowLaterChanges)
{
    loaded("&File\n E&xit\n  exit\n");
    script::set_variable(in, "FileExit", "yes", 0, script::vflag::String);
    shell::refresh_all_item_states(in, bar);
    EXPECT_EQ(menu(), "TITLE &File\nITEM 5000 E&xit CHECKED\n");
    // The refresh has to take the check mark off again, not just add marks.
    script::set_variable(in, "FileExit", "0", 0, script::vflag::String);
    shell::refresh_all_item_states(in, bar);
    EXPECT_EQ(menu(), "TITLE &File\nITEM 5000 E&xit\n");
}

TEST_F(MenuTest, StateNamesAcrossDropDownsSeparatorsAndColumns)
{
    // The signs in front of an item, '_' for a separator and '|' for a new column, are no part of
    // its state name: "|&Zap 2" looks up ToolsZap2. Item numbers run on from one drop-down to the
    // next and a separator uses none up, so Format is 5002. The value "-x" greys just as "-" does.
    loaded("&File\n E&xit\n  exit\n|&Tools\n Disk &Copy\n  a\n _&Format\n  b\n |&Zap 2\n  c\n");
    script::set_variable(in, "ToolsDiskCopy", "-", 0, script::vflag::String);
    script::set_variable(in, "ToolsFormat", "on", 0, script::vflag::String);
    script::set_variable(in, "ToolsZap2", "-x", 0, script::vflag::String);
    // A separator has no text, so its state name would be the bare title. The value "1" would
    // check an item; the separator has to stay unmarked.
    script::set_variable(in, "Tools", "1", 0, script::vflag::String); // what a separator would look up
    shell::refresh_all_item_states(in, bar);
    EXPECT_EQ(menu(), "TITLE &File\nITEM 5000 E&xit\nTITLE &Tools BREAK\nITEM 5001 Disk &Copy GRAYED\n"
                      "SEPARATOR\nITEM 5002 &Format CHECKED\nITEM 5003 &Zap 2 COLUMN GRAYED\n");
}

// The variable lookup takes the first 30 characters of the state name.
TEST_F(MenuTest, LongStateNamesAreCutTo30Characters)
{
    const std::string title = "Abcdefghijklmnopqrst";   // 20
    const std::string item = "Uvwxyzabcdefghij";        // 16: the name has 36 characters
    loaded(title + "\n " + item + "\n  a\n");
    // The 30 characters are the whole title and the first 10 of the item, "Uvwxyzabcd". A lookup
    // with the full name would miss this variable and leave the item unchecked.
    script::set_variable(in, (title + item).substr(0, 30), "yes", 0, script::vflag::String);
    shell::refresh_all_item_states(in, bar);
    EXPECT_TRUE(bar.bar().dropdowns.at(0).entries.at(0).checked);
}

} // namespace
