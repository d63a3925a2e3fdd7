// What is GNOME's alone (run under tests/support/with-desktop --wayland gnome): notices of
// change are taken from the extension's own Shell alone; input activity from Mutter's idle
// monitor, typed on its virtual keyboard; and, run without the extension, the clear word of
// how to enable it.
#include "dll/bl_dll.h"
#include "host/compositor/service_desktop.h"
#include "host/gnome/gnome_idle_activity.h"
#include "host/gnome/gnome_window_service.h"
#include "host/x11/record_hook.h"
#include "library/window_functions.h"
#include "tests/host/gnome/gnome_probe.h"
#include "tests/support/desktop_clients.h"
#include "tests/support/desktop_interpreter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;
using platform::DesktopWindow;

class OnGnome : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_probe = new GnomeProbe();
        ASSERT_TRUE(s_probe->open()) << "the tests' probe extension is not on the session bus";
        s_alpha = new Process(native_window("Alpha native"));
        ASSERT_TRUE(eventually([] {
            const auto s = s_probe->state();
            return s && s->by_title("Alpha native");
        }));
    }
    static void TearDownTestSuite()
    {
        delete s_alpha;
        delete s_probe;
    }

    OnGnome() : desktop(service) {}
    DesktopWindow id(const std::string& title) { return library::find_window(desktop, title); }

    static GnomeProbe* s_probe;
    static Process* s_alpha;

    host::gnome::GnomeWindowService service;
    host::compositor::ServiceDesktop desktop;
};

GnomeProbe* OnGnome::s_probe = nullptr;
Process* OnGnome::s_alpha = nullptr;

// A notice of change counts only from the extension's own GNOME Shell.
TEST_F(OnGnome, ChangesAreTakenFromTheShellAlone)
{
    ASSERT_TRUE(eventually([&] { return id("Alpha") != 0; }));
    while (desktop.wait_change(200)) {
    }
    host::dbus::Message forged;
    forged.type = host::dbus::MessageType::Signal;
    forged.path = "/org/baylark/Windows";
    forged.interface = "org.baylark.Windows1";
    forged.member = "Changed";
    ASSERT_NE(s_probe->bus().send(forged), 0u);
    EXPECT_FALSE(desktop.wait_change(500));
    // A real change is told.
    Process p = native_window("Changing native");
    EXPECT_TRUE(eventually([&] { return desktop.wait_change(100); }));
}
TEST_F(OnGnome, KeysTypedReachTheIdleCounterThroughTheIdleMonitor)
{
    host::gnome::GnomeIdleActivity activity;
    ASSERT_TRUE(activity.available());
    host::x11::feed_record_hook(activity);
    int others = 0;
    const std::uint32_t window = dll::register_window("BaylarkIsGreat", [&](const dll::Message& m) {
        if (m.message == dll::WmUser && m.wparam == 0) ++others;
        return 0;
    });
    ASSERT_NE(window, 0u);
    INSTALLRECORD(1, window);
    QUERYACTIVITY(0, 1);
    QUERYACTIVITY(1, 60);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 60u);
    ASSERT_TRUE(s_probe->start_keyboard());
    // Two keys, one after the other has been seen: each is its own resumption.
    for (int key = 0; key < 2; ++key) {
        const int before = others;
        ASSERT_TRUE(s_probe->type_key(0x61 + key)); // a, b
        EXPECT_TRUE(eventually([&] {
            activity.handle_pending();
            dll::dispatch_incoming(0);
            return others > before;
        })) << "key " << key;
    }
    EXPECT_EQ(QUERYACTIVITY(1, 60), 0u);
    QUERYACTIVITY(0, 0);
    INSTALLRECORD(0, 0);
    dll::unregister_window(window);
}
// Run without the extension (a test of its own): the service says how to enable it, and the
// desktop has no windows to act on.
TEST(GnomeWithoutExtension, SaysHowToEnableIt)
{
    host::gnome::GnomeWindowService service;
    EXPECT_FALSE(service.available());
    EXPECT_NE(service.problem().find("gnome-extensions enable baylark-windows@baylark"), std::string::npos) << service.problem();
    host::compositor::ServiceDesktop desktop(service);
    DesktopInterpreter script(desktop);
    Process p = native_window("Unseen native");
    ASSERT_TRUE(script.run("a = itemizewin('')\nwinclose('Unseen')\ne = LastError"));
    EXPECT_EQ(script.text("a"), "");
    EXPECT_EQ(script.var("e"), "1039");
}
} // namespace
