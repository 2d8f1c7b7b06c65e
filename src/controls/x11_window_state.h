#pragma once

#include <xcb/xcb.h>

namespace orvanta {

// The atom of `name` on the server, XCB_ATOM_NONE when it cannot be had.
xcb_atom_t x11Atom(xcb_connection_t *c, const char *name);

// Adds (skip) or removes the _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER states of an X11
// top-level window, as the EWMH conventions ask: a message to the root window for a mapped
// window, the property itself for one not mapped yet (the window manager reads it at mapping). Other
// states stay as they are. False when the server refused.
bool x11SetSkipTaskbar(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, bool mapped, bool skip);

} // namespace orvanta
