/*
 * Checks NoDisplayMessage against a table of argument lists and platform, X display and Wayland
 * display values. A message is expected only when no window system can be reached: nothing set, or
 * xcb or wayland asked for without its display. The offscreen and vnc platforms pass, whether from
 * the environment or from a "-platform" argument, separate or joined with '='. Each message must
 * be one line ending with the program run under xvfb-run.
 */
#include "app/startup/display_check.h"

#include <gtest/gtest.h>

namespace {

// Name labels failures; Complains is whether a non-empty message is expected.
struct DisplayCase
{
    const char *Name;
    QStringList Args;
    const char *Platform;
    const char *Display;
    const char *Wayland;
    bool Complains;
};

TEST(NoDisplay, ComplainsOnlyWhenTheWindowSystemCannotBeReached)
{
    const QStringList prog{QStringLiteral("/opt/orvanta/orvanta")};
    const DisplayCase cases[] = {
        {"nothing set", prog, "", "", "", true},
        {"X display", prog, "", ":0", "", false},
        {"Wayland display", prog, "", "", "wayland-0", false},
        {"xcb asked, no display", prog, "xcb", "", "", true},
        {"wayland asked, no display", prog, "wayland", "", "", true},
        {"offscreen", prog, "offscreen", "", "", false},
        {"vnc", prog, "vnc:size=800x600", "", "", false},
        {"platform argument", prog + QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}, "", "",
         "", false},
        {"platform argument joined", prog + QStringList{QStringLiteral("-platform=offscreen")}, "", "", "", false},
    };
    // The three char strings become Latin-1 views. An empty string stands for a variable that is
    // not set.
    for (const DisplayCase &c : cases) {
        const QString msg = NoDisplayMessage(c.Args, QLatin1String(c.Platform), QLatin1String(c.Display),
                                             QLatin1String(c.Wayland));
        EXPECT_EQ(!msg.isEmpty(), c.Complains) << c.Name;
        if (c.Complains) {
            EXPECT_FALSE(msg.contains(QLatin1Char('\n'))) << c.Name;
            // The hint repeats the program path from the first argument.
            EXPECT_TRUE(msg.endsWith(QLatin1String("xvfb-run /opt/orvanta/orvanta"))) << msg.toStdString();
        }
    }
}

} // namespace
