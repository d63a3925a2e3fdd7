#include "host/x11/x11_icccm_clients.h"

#include "host/x11/x11_window_properties.h"

namespace host::x11 {
namespace {

constexpr int TreeDepth = 4; // how far below a child of the root a client window is looked for

xcb_get_property_cookie_t ask_wm_state(Connection& x, xcb_window_t w)
{
    return xcb_get_property(x.c(), 0, w, x.atom(WM_STATE), x.atom(WM_STATE), 0, 2);
}

} // namespace

std::vector<xcb_window_t> icccm_clients(Connection& x)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.c(), xcb_query_tree(x.c(), x.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::size_t n = static_cast<std::size_t>(xcb_query_tree_children_length(tree.get()));
    // Topmost first; each top-level window is followed down level by level to the first
    // window that carries WM_STATE.
    struct Top {
        xcb_window_t child = 0;
        bool mapped = false;
        std::vector<xcb_window_t> level; // the windows of the level looked at now
        xcb_window_t client = 0;
        bool withdrawn = false;
    };
    std::vector<Top> tops;
    {
        std::vector<xcb_get_window_attributes_cookie_t> asked;
        for (std::size_t k = n; k-- > 0;) asked.push_back(xcb_get_window_attributes(x.c(), children[k]));
        for (std::size_t k = n, i = 0; k-- > 0; ++i) {
            Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(x.c(), asked[i], nullptr));
            if (a && !a->override_redirect && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                tops.push_back(Top{children[k], a->map_state != XCB_MAP_STATE_UNMAPPED, {children[k]}});
        }
    }
    bool any_state = false;
    for (int depth = 0; depth < TreeDepth; ++depth) {
        // WM_STATE of every window of this level, in one round trip.
        std::vector<std::vector<xcb_get_property_cookie_t>> asked(tops.size());
        bool open = false;
        for (std::size_t t = 0; t < tops.size(); ++t)
            if (!tops[t].client && !tops[t].withdrawn)
                for (xcb_window_t w : tops[t].level) {
                    asked[t].push_back(ask_wm_state(x, w));
                    open = true;
                }
        if (!open) break;
        for (std::size_t t = 0; t < tops.size(); ++t)
            for (std::size_t k = 0; k < asked[t].size(); ++k) {
                const std::vector<std::uint32_t> state = take_longs(x, asked[t][k]);
                if (state.empty() || tops[t].client || tops[t].withdrawn) continue;
                any_state = true;
                if (state[0] == wm_state::Withdrawn) tops[t].withdrawn = true;
                else tops[t].client = tops[t].level[k];
            }
        // The children of the windows still looked for, in one round trip.
        std::vector<std::vector<xcb_query_tree_cookie_t>> below(tops.size());
        for (std::size_t t = 0; t < tops.size(); ++t)
            if (!tops[t].client && !tops[t].withdrawn)
                for (xcb_window_t w : tops[t].level) below[t].push_back(xcb_query_tree(x.c(), w));
        for (std::size_t t = 0; t < tops.size(); ++t) {
            std::vector<xcb_window_t> next;
            for (xcb_query_tree_cookie_t c : below[t]) {
                Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(x.c(), c, nullptr));
                if (!r) continue;
                const xcb_window_t* kids = xcb_query_tree_children(r.get());
                next.insert(next.end(), kids, kids + xcb_query_tree_children_length(r.get()));
            }
            if (!below[t].empty()) tops[t].level = std::move(next);
        }
    }
    std::vector<xcb_window_t> out;
    for (const Top& t : tops) {
        if (t.client) out.push_back(t.client);
        // No window manager at all: the mapped top-level windows are the clients themselves.
        else if (!any_state && t.mapped) out.push_back(t.child);
    }
    return out;
}

} // namespace host::x11
