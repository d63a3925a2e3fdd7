// What the desktop reads of sway's tree (get_tree): a small tree as sway 1.7 writes it, with a
// tiled, a floating, an XWayland, a full-screen, a put-away and an idle-inhibiting window, and
// one on a workspace not shown.
#include "host/json_value.h"
#include "host/wayland/sway_control.h"

#include <gtest/gtest.h>

namespace {

using host::wayland::CompositorView;

// A container of a window; rect, deco_rect and window_rect as sway gives them.
std::string con(int id, const char* type, const char* name, const char* app_id, const char* klass, const char* rect,
                const char* deco, const char* window, const char* extra = "")
{
    // klass alone decides the kind of window: with one it is an XWayland window with
    // window_properties, without one an xdg_shell window. The pid is 1000 + id, so window 10 has
    // pid 1010. Strings go in unescaped and must hold no quotes.
    std::string s = std::string("{\"id\": ") + std::to_string(id) + ", \"type\": \"" + type + "\", \"name\": \"" + name +
                    "\", \"pid\": " + std::to_string(1000 + id) + ", \"shell\": \"" + (klass ? "xwayland" : "xdg_shell") +
                    "\", \"app_id\": " + (app_id ? std::string("\"") + app_id + "\"" : std::string("null")) +
                    ", \"rect\": " + rect + ", \"deco_rect\": " + deco + ", \"window_rect\": " + window;
    if (klass) s += std::string(", \"window_properties\": {\"class\": \"") + klass + "\"}";
    // extra follows a finished member, so it has to begin with a comma, as the one for "Movie"
    // does.
    return s + extra + ", \"nodes\": [], \"floating_nodes\": []}";
}

// Two outputs stand under the root: "__i3", which holds the scratch workspace, and "HEADLESS-1",
// which holds workspaces 1 and 2. Only the current_workspace of "HEADLESS-1" tells which of its
// two is shown.
std::string tree()
{
    const char* tiled_rect = R"({"x": 0, "y": 45, "width": 640, "height": 735})";
    const char* title = R"({"x": 0, "y": 0, "width": 640, "height": 25})";
    const char* inside = R"({"x": 2, "y": 0, "width": 636, "height": 733})";
    const std::string ws1 =
        R"({"id": 4, "type": "workspace", "name": "1", "rect": {"x": 0, "y": 20, "width": 1280, "height": 780}, "nodes": [)" +
        con(10, "con", "Tiled foot", "foot", nullptr, tiled_rect, title, inside) + "," +
        con(11, "con", "An xterm", nullptr, "XTerm", R"({"x": 640, "y": 45, "width": 640, "height": 735})", title, inside) +
        "," +
        con(12, "con", "Movie", "mpv", nullptr, R"({"x": 0, "y": 0, "width": 1280, "height": 800})",
            R"({"x": 0, "y": 0, "width": 0, "height": 0})", R"({"x": 0, "y": 0, "width": 1280, "height": 800})",
            R"(, "fullscreen_mode": 1, "inhibit_idle": true)") +
        R"(], "floating_nodes": [)" +
        con(13, "floating_con", "Floating qt", "baylark-test-window", nullptr,
            R"({"x": 100, "y": 75, "width": 400, "height": 275})", R"({"x": 100, "y": 50, "width": 400, "height": 25})",
            R"({"x": 2, "y": 0, "width": 396, "height": 273})") +
        "]}";
    // Its window has the same rectangles as "Tiled foot", so only the workspace can make it count
    // as not shown.
    const std::string ws2 = R"({"id": 5, "type": "workspace", "name": "2", "rect": {"x": 0, "y": 20, "width": 1280, "height": 780}, "nodes": [)" +
                            con(14, "con", "Elsewhere", "foot", nullptr, tiled_rect, title, inside) +
                            R"(], "floating_nodes": []})";
    // The put-away window is a floating container in the scratch workspace; nothing in its own
    // fields marks it as put away.
    const std::string scratch =
        R"({"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}, "nodes": [], "floating_nodes": [)" +
        con(15, "floating_con", "Put away", "foot", nullptr, R"({"x": 318, "y": 86, "width": 644, "height": 627})",
            R"({"x": 0, "y": 0, "width": 0, "height": 0})", R"({"x": 2, "y": 0, "width": 640, "height": 600})") +
        "]}";
    return R"({"id": 1, "type": "root", "name": "root", "nodes": [)"
           R"({"id": 2147483647, "type": "output", "name": "__i3", "nodes": [)" + scratch + "]},"
           R"({"id": 3, "type": "output", "name": "HEADLESS-1", "current_workspace": "1", "nodes": [)" + ws1 + "," + ws2 +
           "]}]}";
}

// The pointer leads into the caller's vector and holds only while that is alive and unchanged. A
// title that is not found gives nullptr, so the test asserts each result before using it.
const CompositorView* named(const std::vector<CompositorView>& views, const std::string& title)
{
    for (const CompositorView& v : views)
        if (v.title == title) return &v;
    return nullptr;
}

TEST(SwayTree, WindowsTheirPlacesAndStates)
{
    const auto json = host::parse_json(tree());
    ASSERT_TRUE(json);
    const host::wayland::SwayTree t = host::wayland::SwayControl::read_tree(*json);
    // Containers 10 to 15 are the windows; workspaces, outputs and the root do not count.
    ASSERT_EQ(t.views.size(), 6u);

    const CompositorView* tiled = named(t.views, "Tiled foot");
    ASSERT_TRUE(tiled);
    EXPECT_EQ(tiled->id, 10);
    EXPECT_EQ(tiled->pid, 1010);
    EXPECT_EQ(tiled->app_id, "foot");
    // The title bar lies above the container's rectangle: the outer one holds both.
    EXPECT_EQ(tiled->outer, (platform::Rect{0, 20, 640, 780}));
    // The frame is what window_rect leaves of the container: 2 at the left, 640 - 2 - 636 = 2 at
    // the right and 735 - 733 = 2 at the bottom. The top is the title bar's 25.
    EXPECT_EQ(tiled->frame_left, 2);
    EXPECT_EQ(tiled->frame_right, 2);
    EXPECT_EQ(tiled->frame_top, 25);
    EXPECT_EQ(tiled->frame_bottom, 2);
    EXPECT_EQ(tiled->output, "HEADLESS-1");
    EXPECT_TRUE(tiled->shown);
    EXPECT_FALSE(tiled->floating || tiled->minimized || tiled->maximized || tiled->inhibits_idle);

    const CompositorView* xterm = named(t.views, "An xterm");
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->app_id, "XTerm"); // an XWayland window's X class

    const CompositorView* floating = named(t.views, "Floating qt");
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->floating);
    // The title bar's 25 pixels come on top here too: 75 - 25 = 50, while the bottom stays at 75 +
    // 275 = 350.
    EXPECT_EQ(floating->outer, (platform::Rect{100, 50, 500, 350}));

    const CompositorView* movie = named(t.views, "Movie");
    ASSERT_TRUE(movie);
    // The tree says fullscreen_mode 1; the view has this reported as maximized.
    EXPECT_TRUE(movie->maximized);
    EXPECT_TRUE(movie->inhibits_idle);

    const CompositorView* away = named(t.views, "Put away");
    ASSERT_TRUE(away);
    EXPECT_TRUE(away->minimized);
    // The scratch workspace does lie under an output, "__i3", but that name must not come through
    // as the window's output.
    EXPECT_EQ(away->output, "");

    const CompositorView* elsewhere = named(t.views, "Elsewhere");
    ASSERT_TRUE(elsewhere);
    // Being on a workspace that is not current hides a window without making it minimized; the two
    // states are kept apart.
    EXPECT_FALSE(elsewhere->shown);
    EXPECT_FALSE(elsewhere->minimized);

    // What windows may cover: the shown workspace's rectangle, below a bar of 20 pixels.
    ASSERT_EQ(t.areas.count("HEADLESS-1"), 1u);
    // The bottom edge is 20 + 780 = 800. The output "__i3" names no current workspace and must get
    // no area at all.
    EXPECT_EQ(t.areas.at("HEADLESS-1"), (platform::Rect{0, 20, 1280, 800}));
    EXPECT_EQ(t.areas.count("__i3"), 0u);
}

} // namespace
