// A keyboard for the desktop tests that lasts: one virtual keyboard (zwp_virtual_keyboard_v1)
// for the whole run, typing each line read from standard input as it comes. A keyboard made
// anew for each text (as wtype makes one) would be a new device each time, and sway hands the
// focus back to a window whenever a keyboard is added, even from an exclusive overlay. KWin
// offers none: there the keys are KWin's fake input (org_kde_kwin_fake_input), which it gives
// only to a program that a desktop entry names (X-KDE-Wayland-Interfaces), in its own keymap.
//
//   baylark-test-keys      prints "ready" once the keyboard is there, then for every line
//                          read types its letters, digits and blanks and prints "typed LINE"
#include "fake-input-client.h"
#include "virtual-keyboard-client.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

wl_seat* seat = nullptr;
zwp_virtual_keyboard_manager_v1* manager = nullptr;
org_kde_kwin_fake_input* fake = nullptr;

void on_global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener Listener{on_global, on_global_remove};

// The characters this keyboard has, in the order of their keys (evdev code k + 1).
const std::string Keys = "abcdefghijklmnopqrstuvwxyz0123456789 ";

// The evdev codes of the same characters on a US keyboard, as KWin's own keymap reads them.
const std::uint32_t UsCodes[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31,
                                 20, 22, 47, 17, 45, 21, 44, 11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 57};
static_assert(sizeof UsCodes / sizeof UsCodes[0] == 37);

std::string symbol_of(char c) { return c == ' ' ? std::string("space") : std::string(1, c); }

std::string keymap()
{
    std::string codes, symbols;
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        const std::string name = "<K" + std::to_string(k + 9) + ">";
        codes += "    " + name + " = " + std::to_string(k + 9) + ";\n";
        symbols += "    key " + name + " { [ " + symbol_of(Keys[k]) + " ] };\n";
    }
    return "xkb_keymap {\n  xkb_keycodes \"(unnamed)\" {\n    minimum = 8;\n    maximum = 255;\n" + codes +
           "  };\n  xkb_types \"(unnamed)\" { include \"complete\" };\n"
           "  xkb_compatibility \"(unnamed)\" { include \"complete\" };\n  xkb_symbols \"(unnamed)\" {\n" +
           symbols + "  };\n};\n";
}

std::uint32_t now_ms()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Types each line read as it comes: press(k, state) presses or lets go the key of Keys[k].
template <class Press>
void type_lines(wl_display* display, Press press)
{
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        for (const char c : line) {
            const std::size_t k = Keys.find(c);
            if (k == std::string::npos) continue;
            press(k, WL_KEYBOARD_KEY_STATE_PRESSED);
            press(k, WL_KEYBOARD_KEY_STATE_RELEASED);
            wl_display_roundtrip(display);
        }
        std::cout << "typed " << line << std::endl;
    }
}

} // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "baylark-test-keys: no Wayland compositor\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &Listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager && fake) {
        org_kde_kwin_fake_input_authenticate(fake, "baylark-test-keys", "the desktop tests type through it");
        wl_display_roundtrip(display);
        type_lines(display, [](std::size_t k, std::uint32_t state) {
            org_kde_kwin_fake_input_keyboard_key(fake, UsCodes[k], state);
        });
        wl_display_disconnect(display);
        return 0;
    }
    if (!seat || !manager) {
        std::fprintf(stderr, "baylark-test-keys: the compositor offers no virtual keyboard\n");
        return 1;
    }
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    const std::string map = keymap();
    const int fd = memfd_create("baylark-test-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, map.c_str(), map.size() + 1) != static_cast<ssize_t>(map.size() + 1)) return 1;
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(map.size() + 1));
    wl_display_roundtrip(display);
    type_lines(display, [keyboard](std::size_t k, std::uint32_t state) {
        zwp_virtual_keyboard_v1_key(keyboard, now_ms(), static_cast<std::uint32_t>(k + 1), state);
    });
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
