// A crowd of top-level windows for bench/compare_window_tools: makes COUNT small mapped windows
// titled "Win 1" to "Win COUNT" (WM_NAME and _NET_WM_NAME), prints "READY" once the server has
// them, and keeps them until its standard input closes.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 12;
    // The second argument shifts the numbering, so arguments 5 and 10 give "Win 10" to "Win 14". A
    // count that atoi reads as 0 makes no windows, yet READY is still printed.
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_crowd: no display\n");
        return 1;
    }
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char utf8[] = "UTF8_STRING", net_name[] = "_NET_WM_NAME";
    // The 0 has the server create the atom if it does not exist yet; the length leaves out the
    // terminating NUL.
    xcb_intern_atom_reply_t* u = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof utf8 - 1, utf8), nullptr);
    xcb_intern_atom_reply_t* n = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof net_name - 1, net_name), nullptr);
    for (int k = first; k < first + count; ++k) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t values[] = {s->white_pixel};
        // Positions wrap to stay within 0-599 and 0-399: window 100 lands at (100, 100).
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, static_cast<std::int16_t>(k * 7 % 600),
                          static_cast<std::int16_t>(k * 5 % 400), 120, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          s->root_visual, XCB_CW_BACK_PIXEL, values);
        const std::string title = "Win " + std::to_string(k);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, n->atom, u->atom, 8, static_cast<std::uint32_t>(title.size()),
                            title.data());
        const char klass[] = "crowd\0Crowd";
        // WM_CLASS holds two NUL-terminated strings, so sizeof deliberately counts the final NUL:
        // 12 bytes.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof klass, klass);
        xcb_map_window(c, w);
    }
    // Waiting for any reply flushes the queued requests and, as the server handles them in order,
    // shows that it has processed every create and map.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::free(u);
    std::free(n);
    std::printf("READY\n");
    // Piped output is block-buffered, so without the flush a waiting parent would not see READY.
    std::fflush(stdout);
    char buffer[64];
    // Input is discarded; end of file or a read error ends the wait.
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    xcb_disconnect(c);
    return 0;
}
