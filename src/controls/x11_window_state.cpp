/*
 * Sets or clears the EWMH skip-taskbar and skip-pager states of an X11 window over an xcb
 * connection. x11Atom interns the state names, and x11SetSkipTaskbar uses them. For a mapped
 * window it sends a _NET_WM_STATE client message to the root for the window manager to apply. For
 * an unmapped window it rewrites the window's own _NET_WM_STATE property instead. Both paths wait
 * on a checked request and return false on any error.
 */
#include "controls/x11_window_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvanta {

xcb_atom_t x11Atom(xcb_connection_t *c, const char *name)
{
    // only_if_exists is 0, so a missing atom is created; a failed request yields XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

bool x11SetSkipTaskbar(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, bool mapped, bool skip)
{
    if (!c || xcb_connection_has_error(c) || !window)
        return false;
    const xcb_atom_t state = x11Atom(c, "_NET_WM_STATE");
    const xcb_atom_t taskbar = x11Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t pager = x11Atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || taskbar == XCB_ATOM_NONE || pager == XCB_ATOM_NONE)
        return false;

    if (mapped) {
        // Both states change in one message: data32[1] and data32[2] name them, and data32[3]
        // marks the source as a normal application.
        constexpr std::uint32_t kRemove = 0, kAdd = 1, kFromApplication = 1;
        xcb_client_message_event_t msg;
        std::memset(&msg, 0, sizeof msg);
        msg.response_type = XCB_CLIENT_MESSAGE;
        msg.format = 32;
        msg.window = window;
        msg.type = state;
        msg.data.data32[0] = skip ? kAdd : kRemove;
        msg.data.data32[1] = taskbar;
        msg.data.data32[2] = pager;
        msg.data.data32[3] = kFromApplication;
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&msg));
        // Waiting here catches a send the server rejected, not whether the window manager obeyed
        // it.
        xcb_generic_error_t *error = xcb_request_check(c, sent);
        std::free(error);
        return error == nullptr;
    }

    // Not mapped: merge into the property, keeping the states already there.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        // The value length is in bytes, so dividing by 4 gives the number of atoms.
        atoms.assign(data, data + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    // Removing both first prevents duplicates when skip is repeated; clearing simply leaves them
    // out, and the other states stay.
    std::erase_if(atoms, [&](xcb_atom_t a) { return a == taskbar || a == pager; });
    if (skip) {
        atoms.push_back(taskbar);
        atoms.push_back(pager);
    }
    const xcb_void_cookie_t changed = xcb_change_property_checked(
        c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()), atoms.data());
    xcb_generic_error_t *error = xcb_request_check(c, changed);
    std::free(error);
    return error == nullptr;
}

} // namespace orvanta
