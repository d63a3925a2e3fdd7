// Hyprland's socket, served here by a stand-in that answers as Hyprland does (one request per
// connection): what is read of its clients and monitors, and the dispatchers sent for placing.
#include "host/wayland/hyprland_control.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs HyprlandControl against a Unix socket served by a thread of the test itself, and checks
// both what it makes of the JSON answers and the text of the requests it sends. For each test the
// fixture makes hypr/<signature> in a temporary directory, starts the server there and points the
// environment at it, and this has to be done before HyprlandControl::open is called. The server
// picks its answer by the request's text and records each request under a mutex, from which the
// placing test reads them back.
constexpr const char* Clients = R"([
 {"address": "0x55d1a2b3c4e0", "mapped": true, "hidden": false, "at": [10, 40], "size": [600, 400],
  "workspace": {"id": 1, "name": "1"}, "floating": false, "monitor": 0, "class": "foot", "title": "Tiled foot",
  "pid": 4242, "xwayland": false, "fullscreen": false},
 {"address": "0x55d1a2b3c5f0", "mapped": true, "hidden": false, "at": [700, 100], "size": [300, 200],
  "workspace": {"id": 2, "name": "2"}, "floating": true, "monitor": 1, "class": "XTerm", "title": "An xterm",
  "pid": 4343, "xwayland": true, "fullscreen": 1},
 {"address": "0x55d1a2b3c600", "mapped": false, "at": [0, 0], "size": [0, 0], "monitor": 0, "class": "x", "title": "unmapped"}
])";
constexpr const char* Monitors = R"([
 {"id": 0, "name": "DP-1", "x": 0, "y": 0, "width": 1920, "height": 1080, "reserved": [0, 30, 0, 0]},
 {"id": 1, "name": "HDMI-A-1", "x": 1920, "y": 0, "width": 1280, "height": 1024, "reserved": [0, 0, 0, 0]}
])";

// Answers each connection's one request as Hyprland would, and keeps the requests.
class StandIn {
public:
    // Binding and listening are done before the constructor returns, so a client that connects
    // right afterwards waits in the queue even if the thread has not reached accept yet.
    explicit StandIn(const std::string& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 8);
        // Started in the body, when the mutex and the request list, declared after the thread,
        // already exist.
        m_thread = std::thread([this] { serve(); });
    }
    ~StandIn()
    {
        // The order matters: the flag is set, shutdown wakes a blocked accept, and join waits for
        // the thread to finish. The descriptor is closed last, so that the thread cannot use a
        // number that has been given to something else.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    // Returns a copy made under the lock, so the caller can go through it while the thread goes on
    // serving.
    std::vector<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buffer[4096];
            // Reads until the end of the stream, not for one buffer: the answer is sent only after
            // the client has closed its sending side.
            for (ssize_t n; (n = ::read(c, buffer, sizeof buffer)) > 0;) request.append(buffer, static_cast<std::size_t>(n));
            {
                // Recorded before the answer goes out, so a client that has its answer can count
                // on the request being in the list.
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            // Any request other than the two queries gets the same three oks, whether its batch
            // holds two dispatchers or three.
            const std::string answer = request == "j/clients" ? Clients : request == "j/monitors" ? Monitors : "ok\n\nok\n\nok";
            ::write(c, answer.data(), answer.size());
            ::close(c);
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// Members are destroyed in reverse order, so the server is stopped and its thread joined before
// the temporary directory is removed.
struct OnHyprland : ::testing::Test {
    testing_support::TempDir dir;
    std::string signature = "v0_1700000000_test";
    std::unique_ptr<StandIn> standin;
    void SetUp() override
    {
        const std::string at = dir.path() + "/hypr/" + signature;
        std::filesystem::create_directories(at);
        standin = std::make_unique<StandIn>(at + "/.socket.sock");
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        ::setenv("HYPRLAND_INSTANCE_SIGNATURE", signature.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("HYPRLAND_INSTANCE_SIGNATURE"); }
};

TEST_F(OnHyprland, TheWindowsTheirPlacesAndTheMonitorsAreas)
{
    auto h = host::wayland::HyprlandControl::open();
    ASSERT_TRUE(h);
    const auto views = h->views(host::wayland::Freshness::Places);
    ASSERT_TRUE(views);
    ASSERT_EQ(views->size(), 2u); // the unmapped one is left out
    const auto& foot = (*views)[0];
    // The id is the window's hexadecimal address as a number; placing writes it back as
    // address:0x55d1a2b3c4e0.
    EXPECT_EQ(foot.id, 0x55d1a2b3c4e0);
    EXPECT_EQ(foot.pid, 4242);
    EXPECT_EQ(foot.title, "Tiled foot");
    EXPECT_EQ(foot.app_id, "foot");
    // Size becomes far edges: 10 + 600 = 610 and 40 + 400 = 440.
    EXPECT_EQ(foot.outer, (platform::Rect{10, 40, 610, 440}));
    EXPECT_EQ(foot.output, "DP-1");
    EXPECT_FALSE(foot.floating || foot.maximized);
    const auto& xterm = (*views)[1];
    EXPECT_EQ(xterm.app_id, "XTerm");
    EXPECT_EQ(xterm.output, "HDMI-A-1");
    EXPECT_TRUE(xterm.floating);
    EXPECT_TRUE(xterm.maximized); // full-screen as a number, as newer versions write it
    // The bar's 30 pixels at the top of the first monitor are left out.
    EXPECT_EQ(h->usable_area("DP-1"), (platform::Rect{0, 30, 1920, 1080}));
    // The second monitor begins where the first ends, so its right edge is 1920 + 1280 = 3200.
    EXPECT_EQ(h->usable_area("HDMI-A-1"), (platform::Rect{1920, 0, 3200, 1024}));
    EXPECT_FALSE(h->usable_area("nothing"));
}

TEST_F(OnHyprland, PlacingFloatsTheWindowThenSizesAndMovesIt)
{
    auto h = host::wayland::HyprlandControl::open();
    ASSERT_TRUE(h);
    const auto views = h->views(host::wayland::Freshness::Places);
    ASSERT_TRUE(views);
    // The target is given by its edges but sent as a size: 740 - 100 = 640 wide and 450 - 50 = 400
    // high.
    EXPECT_TRUE(h->place((*views)[0], {100, 50, 740, 450}));
    EXPECT_TRUE(h->place((*views)[1], {0, 0, 300, 200}));
    const auto requests = standin->requests();
    // Two requests were made before the placing; each place call adds just one, with its
    // dispatchers joined in a batch.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2], "[[BATCH]]dispatch setfloating address:0x55d1a2b3c4e0;"
                           "dispatch resizewindowpixel exact 640 400,address:0x55d1a2b3c4e0;"
                           "dispatch movewindowpixel exact 100 50,address:0x55d1a2b3c4e0");
    // A floating window is floating already.
    EXPECT_EQ(requests[3], "[[BATCH]]dispatch resizewindowpixel exact 300 200,address:0x55d1a2b3c5f0;"
                           "dispatch movewindowpixel exact 0 0,address:0x55d1a2b3c5f0");
}

TEST_F(OnHyprland, NoSocketNoInterface)
{
    ::setenv("HYPRLAND_INSTANCE_SIGNATURE", "another_instance", 1);
    EXPECT_FALSE(host::wayland::HyprlandControl::open());
    // A signature that would lead out of the directory is not followed.
    ::setenv("HYPRLAND_INSTANCE_SIGNATURE", ("../hypr/" + signature).c_str(), 1);
    // The path does lead back to the live socket, so open has to refuse the signature for its form
    // and not for want of a socket.
    EXPECT_FALSE(host::wayland::HyprlandControl::open());
    ::unsetenv("HYPRLAND_INSTANCE_SIGNATURE");
    EXPECT_FALSE(host::wayland::HyprlandControl::open());
}

} // namespace
