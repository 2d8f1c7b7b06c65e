/*
 * Turns add and remove taskbar requests into the X11 skip-taskbar state of a widget's top-level
 * window, and returns false whenever no X11 connection or root window can be found.
 */
#include "controls/taskbar_buttons.h"

#include "controls/x11_window_state.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>

#include <cstdlib>

namespace orvanta {

bool setTaskbarEntry(QWidget *window, bool shown)
{
    if (!window || !qGuiApp)
        return false;
    // This is null off X11 (Wayland, offscreen), so there the call returns false and changes
    // nothing.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *c = x11->connection();
    QWidget *top = window->window();
    const auto id = xcb_window_t(top->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(geometry);
    if (root == XCB_WINDOW_NONE)
        return false;
    // Visibility chooses between messaging the window manager and editing the property, and shown
    // means skip is false.
    return x11SetSkipTaskbar(c, root, id, top->isVisible(), !shown);
}

} // namespace orvanta

void AddTaskbarTab(QWidget *window)
{
    orvanta::setTaskbarEntry(window, true);
}

void DeleteTaskbarTab(QWidget *window)
{
    orvanta::setTaskbarEntry(window, false);
}
