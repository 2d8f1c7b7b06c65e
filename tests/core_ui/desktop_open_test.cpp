// Opening with the desktop: what the desktop cannot open is told to the operator, naming it, and a help
// topic without shipped pages says where the pages were looked for.

#include "core/settings/com_datafolder.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "test_env.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct DesktopOpenBoxes : orvanta::IMessageBoxUi
{
    QStringList Texts;
    DesktopOpenBoxes() { orvanta::SetMessageBoxUi(this); }
    ~DesktopOpenBoxes() override { orvanta::SetMessageBoxUi(nullptr); }
    int ShowMessageBox(const QString &AText, const QString &ACaption, int) override
    {
        Texts << ACaption + QStringLiteral(": ") + AText;
        return orvanta::IDOK;
    }
};

TEST(DesktopOpen, WhatTheDesktopCannotOpenIsTold)
{
    DesktopOpenBoxes boxes;
    // No program on this desktop takes such an address.
    EXPECT_FALSE(OpenWithDesktop(QUrl(QStringLiteral("orvanta-nothing:station"))));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Open: The desktop could not open \"orvanta-nothing:station\"."))) << boxes.Texts[0].toStdString();

    // A help topic of a program folder that ships no pages.
    const QString program = orvanta::test::makeScratchDir(QStringLiteral("desktop_open")) + QLatin1Char('/');
    EXPECT_FALSE(ShowHtmlHelp(program + QStringLiteral("Lang/En/help.chm::/dtmf.htm")));
    ASSERT_EQ(boxes.Texts.size(), 2);
    EXPECT_EQ(boxes.Texts[1], QStringLiteral("Help: The help pages are not installed: %1Lang/En/Help holds no page.").arg(program));
}

} // namespace
