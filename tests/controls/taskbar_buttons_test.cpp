// The taskbar entry on a real X server (Xvfb): the state is written into the property of a window not yet
// mapped, and asked of the window manager (a message to the root window) for a mapped one.
#include "controls/taskbar_buttons.h"
#include "controls/x11_window_state.h"
#include "require_service.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// This reads up to 1024 32-bit units of _NET_WM_STATE as a list of atoms. The value length is in
// bytes, so it is divided by 4. A missing property or one in another format gives an empty list.
// std::free accepts the null reply a failed request returns.
std::vector<xcb_atom_t> states(xcb_connection_t *c, xcb_window_t w)
{
    std::vector<xcb_atom_t> out;
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, orvanta::x11Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (r && r->format == 32) {
        const auto *d = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        out.assign(d, d + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// Each test gets its own Xvfb and two connections to it. One plays the program; the other can
// claim root-window redirection and so receive what is sent to a window manager.
struct TaskbarX11 : ::testing::Test
{
    QProcess xvfb;
    xcb_connection_t *app = nullptr; // the program's connection
    xcb_connection_t *wm = nullptr;  // stands in for the window manager
    xcb_window_t root = 0;

    void SetUp() override
    {
        ORVANTA_REQUIRE_SERVICE(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(), "Xvfb is missing");
        // Xvfb picks a free display and writes its number to our pipe.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("320x240x24")});
        QByteArray number;
        // Each wait allows up to 15 seconds for more output. A display number is only taken once a
        // full line has arrived.
        while (!number.contains('\n') && xvfb.waitForReadyRead(15000))
            number += xvfb.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start";
        const QByteArray display = ':' + number.trimmed();
        app = xcb_connect(display.constData(), nullptr);
        wm = xcb_connect(display.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(app));
        ASSERT_FALSE(xcb_connection_has_error(wm));
        // The first screen's root is the target for the window-manager messages.
        root = xcb_setup_roots_iterator(xcb_get_setup(app)).data->root;
    }
    void TearDown() override
    {
        if (app)
            xcb_disconnect(app);
        if (wm)
            xcb_disconnect(wm);
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    xcb_window_t makeWindow()
    {
        const xcb_window_t w = xcb_generate_id(app);
        xcb_create_window(app, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // The flush sends the create request before the helper under test issues its own requests
        // on the same connection.
        xcb_flush(app);
        return w;
    }
};

// With false as the fourth argument, the helper edits the property directly. The ABOVE atom set
// beforehand must survive both adding and removing the skip states.
TEST_F(TaskbarX11, AnUnmappedWindowCarriesTheStateInItsProperty)
{
    const xcb_window_t w = makeWindow();
    const xcb_atom_t above = orvanta::x11Atom(app, "_NET_WM_STATE_ABOVE");
    xcb_change_property(app, XCB_PROP_MODE_REPLACE, w, orvanta::x11Atom(app, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &above);
    const xcb_atom_t taskbar = orvanta::x11Atom(app, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t pager = orvanta::x11Atom(app, "_NET_WM_STATE_SKIP_PAGER");

    ASSERT_TRUE(orvanta::x11SetSkipTaskbar(app, root, w, false, true));
    ASSERT_TRUE(orvanta::x11SetSkipTaskbar(app, root, w, false, true)); // twice is harmless
    // The two skip atoms are added after the existing one, in taskbar-then-pager order, and the
    // second call adds no duplicates.
    EXPECT_EQ(states(app, w), (std::vector<xcb_atom_t>{above, taskbar, pager}));
    ASSERT_TRUE(orvanta::x11SetSkipTaskbar(app, root, w, false, false));
    EXPECT_EQ(states(app, w), std::vector<xcb_atom_t>{above}) << "other states stay";
    ASSERT_TRUE(orvanta::x11SetSkipTaskbar(app, root, w, false, false)); // removing what is not there
    EXPECT_EQ(states(app, w), std::vector<xcb_atom_t>{above});
}

TEST_F(TaskbarX11, AMappedWindowAsksTheWindowManager)
{
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Only one client can select substructure redirect on the root. A null error proves `wm` now
    // holds it and will receive the state requests.
    xcb_generic_error_t *taken =
        xcb_request_check(wm, xcb_change_window_attributes_checked(wm, root, XCB_CW_EVENT_MASK, &redirect));
    ASSERT_EQ(taken, nullptr);
    const xcb_window_t w = makeWindow();
    for (bool skip : {true, false}) {
        ASSERT_TRUE(orvanta::x11SetSkipTaskbar(app, root, w, true, skip));
        xcb_client_message_event_t got{};
        QDeadlineTimer deadline(5000); // polled, so a message that never comes fails instead of hanging
        while (got.response_type == 0 && !deadline.hasExpired()) {
            xcb_generic_event_t *e = xcb_poll_for_event(wm);
            if (!e) {
                QThread::msleep(5);
                continue;
            }
            // The 0x7F mask clears the high bit X sets on events delivered by SendEvent, which is
            // how client messages reach the window manager.
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
                std::memcpy(&got, e, sizeof got);
            std::free(e);
        }
        ASSERT_EQ(got.response_type & 0x7F, XCB_CLIENT_MESSAGE);
        EXPECT_EQ(got.window, w);
        EXPECT_EQ(got.type, orvanta::x11Atom(wm, "_NET_WM_STATE"));
        // As the EWMH convention has it, the first word is 1 to add the states and 0 to remove
        // them.
        EXPECT_EQ(got.data.data32[0], skip ? 1u : 0u);
        EXPECT_EQ(got.data.data32[1], orvanta::x11Atom(wm, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_EQ(got.data.data32[2], orvanta::x11Atom(wm, "_NET_WM_STATE_SKIP_PAGER"));
        EXPECT_EQ(got.data.data32[3], 1u) << "from an application";
    }
    // The mapped path only sends requests and never writes the property itself.
    EXPECT_TRUE(states(app, w).empty()) << "a mapped window's property is the window manager's";
}

TEST(Taskbar, WithoutX11TheCallsChangeNothingAndNeverFail)
{
    QWidget w; // the tests run on the offscreen platform
    // Without an X11 connection, both calls report false instead of failing, even with a null
    // widget.
    EXPECT_FALSE(orvanta::setTaskbarEntry(&w, false));
    EXPECT_FALSE(orvanta::setTaskbarEntry(nullptr, true));
    DeleteTaskbarTab(&w);
    AddTaskbarTab(&w);
    AddTaskbarTab(nullptr);
}

} // namespace
