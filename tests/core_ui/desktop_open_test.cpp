// Opening with the desktop: what the desktop cannot open is told to the operator, naming it, and a help
// topic without shipped pages says where the pages were looked for.

#include "core/settings/com_datafolder.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "test_env.h"
#include "recording_boxes.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(DesktopOpen, WhatTheDesktopCannotOpenIsTold)
{
    orvanta::test::RecordingBoxes boxes{orvanta::IDOK};
    // No program on this desktop takes such an address.
    EXPECT_FALSE(OpenWithDesktop(QUrl(QStringLiteral("orvanta-nothing:station"))));
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown[0].startsWith(QStringLiteral("Open: The desktop could not open \"orvanta-nothing:station\"."))) << boxes.Shown[0].toStdString();

    // A help topic of a program folder that ships no pages.
    const QString program = orvanta::test::makeScratchDir(QStringLiteral("desktop_open")) + QLatin1Char('/');
    EXPECT_FALSE(ShowHtmlHelp(program + QStringLiteral("Lang/En/help.chm::/dtmf.htm")));
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Shown[1], QStringLiteral("Help: The help pages are not installed: %1Lang/En/Help holds no page.").arg(program));
}

} // namespace
