// Where a drop-down opens on the screen, how a tall one scrolls, and what a release of the
// mouse button does to it.
#include "shell/drop_down_rules.h"

#include <gtest/gtest.h>

namespace {

using shell::Box;
using shell::DropDownPlace;

constexpr int Arrow = 12;
// Left, top, right, bottom: the last two are the first coordinates past the area, so a height is
// bottom minus top.
const Box Screen{0, 0, 1024, 768};

// The expected place lists x, y, height and whether it scrolls; content is the full height of the
// entries, which the height falls short of when it scrolls.
struct PlaceCase {
    const char* name;
    Box title;
    int width;
    int content;
    DropDownPlace expected;
};

// A title ending at 40 leaves 768 - 40 = 728 pixels below, so content of 728 still fits and 1100
// scrolls. With the title at 700 to 720 only 48 are left below, so 400 pixels open above at 700 -
// 400 = 300. With it at 500 to 520, 900 fits neither the 248 below nor the 500 above, and the
// larger side is used whole. At the right edge x becomes 1024 - 150 = 874.
const PlaceCase PlaceCases[] = {
    {"fits below", {100, 20, 140, 40}, 150, 300, {100, 40, 300, false}},
    {"exactly fills the room below", {100, 20, 140, 40}, 150, 728, {100, 40, 728, false}},
    // 50 items of 22 pixels below a bar at the top of a 768-pixel screen.
    {"taller than the room below: scrolls below", {100, 20, 140, 40}, 150, 1100, {100, 40, 728, true}},
    {"bar low on the screen: opens above", {100, 700, 140, 720}, 150, 400, {100, 300, 400, false}},
    {"too tall for both sides: the larger one, above", {100, 500, 140, 520}, 150, 900, {100, 0, 500, true}},
    {"right edge: moved left", {980, 20, 1020, 40}, 150, 100, {874, 40, 100, false}},
    {"wider than the screen: at its left", {300, 20, 340, 40}, 1200, 100, {0, 40, 100, false}},
    {"no room at all: still three arrow heights", {100, 760, 140, 768}, 150, 900, {100, 0, 760, true}},
};

TEST(DropDownRules, Placement)
{
    for (const PlaceCase& c : PlaceCases) {
        const DropDownPlace p = shell::place_drop_down(c.title, c.width, c.content, Screen, Arrow);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
        EXPECT_EQ(p.height, c.expected.height) << c.name;
        EXPECT_EQ(p.scrolls, c.expected.scrolls) << c.name;
        // Holds for every row besides its exact numbers: the drop-down never leaves the screen at
        // top or bottom.
        EXPECT_LE(p.y + p.height, Screen.bottom) << c.name;
        EXPECT_GE(p.y, Screen.top) << c.name;
    }
    // A monitor that does not start at 0,0.
    const Box second{1024, 100, 2048, 868};
    // Room is measured to this monitor's own bottom, 868 - 140 = 728, and x stays at the title's
    // left because 1030 + 150 is well within 2048.
    const DropDownPlace p = shell::place_drop_down({1030, 120, 1070, 140}, 150, 2000, second, Arrow);
    EXPECT_EQ(p.x, 1030);
    EXPECT_EQ(p.y, 140);
    EXPECT_EQ(p.height, 728);
}

TEST(DropDownRules, ZonesOfAScrollingDropDown)
{
    // Positions count from the drop-down's own top, not the screen's, so its y of 40 plays no
    // part. With arrows of 12 pixels, 0 to 11 is the up arrow, 12 to 715 the entries and 716 to
    // 727 the down arrow.
    const DropDownPlace tall{0, 40, 728, true};
    EXPECT_EQ(shell::zone_at(0, tall, Arrow), shell::DropDownZone::UpArrow);
    EXPECT_EQ(shell::zone_at(Arrow - 1, tall, Arrow), shell::DropDownZone::UpArrow);
    EXPECT_EQ(shell::zone_at(Arrow, tall, Arrow), shell::DropDownZone::Entries);
    EXPECT_EQ(shell::zone_at(728 - Arrow - 1, tall, Arrow), shell::DropDownZone::Entries);
    EXPECT_EQ(shell::zone_at(728 - Arrow, tall, Arrow), shell::DropDownZone::DownArrow);
    // Without scrolling there are no arrows, and the first and last pixel rows belong to entries.
    const DropDownPlace short_one{0, 40, 300, false};
    EXPECT_EQ(shell::zone_at(0, short_one, Arrow), shell::DropDownZone::Entries);
    EXPECT_EQ(shell::zone_at(299, short_one, Arrow), shell::DropDownZone::Entries);
}

TEST(DropDownRules, ScrollingKeepsWithinTheContentAndShowsAnEntryWhole)
{
    // Offset, visible height and content height: 704 is a 728-pixel drop-down less its two arrows,
    // and 1100 - 704 = 396 is the furthest offset.
    shell::DropDownScroll s{0, 704, 1100};
    EXPECT_EQ(s.maximum(), 396);
    EXPECT_TRUE(s.at_top());
    EXPECT_FALSE(s.by(-22)) << "nothing above the first entry";
    EXPECT_TRUE(s.by(22));
    EXPECT_EQ(s.offset, 22);
    // A step too far is cut to the maximum and still returns true, because the offset moved; false
    // means it stayed where it was.
    EXPECT_TRUE(s.by(10000));
    EXPECT_EQ(s.offset, 396);
    EXPECT_TRUE(s.at_bottom());
    EXPECT_FALSE(s.by(22));

    // The entry at 0 ... 22 comes into view at the top, the last one at the bottom; one
    // already shown moves nothing.
    EXPECT_TRUE(s.show(0, 22));
    EXPECT_EQ(s.offset, 0);
    // At offset 0 the view covers 0 to 704, so this entry just fits. The next one ends at 726 and
    // needs 726 - 704 = 22, the smallest move that shows it whole.
    EXPECT_FALSE(s.show(682, 704));
    EXPECT_TRUE(s.show(704, 726));
    EXPECT_EQ(s.offset, 22);
    EXPECT_TRUE(s.show(1078, 1100));
    EXPECT_EQ(s.offset, 396);
    EXPECT_TRUE(s.show(110, 132));
    EXPECT_EQ(s.offset, 110) << "an entry above the view comes to its top";

    // Content shorter than the view would give 200 - 300 = -100; the maximum stops at 0.
    const shell::DropDownScroll fits{0, 300, 200};
    EXPECT_EQ(fits.maximum(), 0);
}

TEST(DropDownRules, Releases)
{
    using shell::ReleaseAction;
    using shell::ReleaseAt;
    // Only a selectable item is chosen, and only a release outside both title and entries closes
    // the drop-down.
    EXPECT_EQ(shell::on_release(ReleaseAt::SelectableItem), ReleaseAction::Choose);
    EXPECT_EQ(shell::on_release(ReleaseAt::OwnTitle), ReleaseAction::KeepOpen) << "a click opens and leaves it open";
    EXPECT_EQ(shell::on_release(ReleaseAt::OtherEntry), ReleaseAction::KeepOpen);
    EXPECT_EQ(shell::on_release(ReleaseAt::Elsewhere), ReleaseAction::Close);
}

} // namespace
