// The main window's View commands offscreen: the top panel's three styles with their sizes at 96 pixels
// per inch, tool bar, status bar and centre panel on and off, full screen from a normal and a maximised
// window, the screen-reader question, and "Search" going to the list with the keyboard focus.

#include "window_lang_fixture.h"

#include "controls/mz_level_graph.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_transport.h"
#include "core/ui/mz_forms.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_files.h"
#include "mainwindow/ui/main_shell_menus.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Adds to LangWindowFixture, which opens the window at 1100 by 600 and answers boxes with No by
// default. This fixture also shows the window and settles its layouts, so every geometry check
// reads sizes from a window that has been laid out.
class ViewWindow : public LangWindowFixture
{
protected:
    void SetUp() override
    {
        LangWindowFixture::SetUp();
        Form->show();
        settle();
    }
    // Activates every child layout at once instead of waiting for queued layout requests, then
    // spins the event loop for 30 ms. Each test calls this after a View command so the sizes it
    // reads belong to the new style.
    void settle()
    {
        for (QWidget *w : Form->findChildren<QWidget *>())
            if (w->layout())
                w->layout()->activate();
        playertest::spin(30);
    }
    // The bar's top inside its panel and its height.
    static QPair<int, int> barBox(QWidget *ABar) { return {ABar->y(), ABar->height()}; }
    // Checks that the seven detail widgets of the on-air panel are all shown or all hidden.
    // isHidden reads each widget's own hide flag, so the result does not depend on whether its
    // parents are visible.
    void expectDetails(bool AShown)
    {
        for (QWidget *w : {static_cast<QWidget *>(Form->OnAir->edToEnd2), static_cast<QWidget *>(Form->OnAir->EdToEnd),
                           static_cast<QWidget *>(Form->OnAir->lbTodayDate), static_cast<QWidget *>(Form->OnAir->Label11),
                           static_cast<QWidget *>(Form->OnAir->Label36), static_cast<QWidget *>(Form->OnAir->Label21),
                           static_cast<QWidget *>(Form->OnAir->lbThisHour)})
            EXPECT_EQ(!w->isHidden(), AShown) << w->objectName().toStdString();
    }
};

TEST_F(ViewWindow, TopPanelStylesGiveTheirSizes)
{
    // The pixel values below (5, 30, 17, 47, 85) hold only while ScaleToDPI is the identity. At
    // any other DPI the test stops here instead of failing on every size.
    ASSERT_EQ(ScaleToDPI(47), 47) << "the sizes below are those at 96 pixels per inch";
    Form->NPMin1->trigger();
    settle();
    EXPECT_EQ(Profile->NowPlayingViewStyle, -1);
    EXPECT_TRUE(Form->NPMin1->isChecked());
    expectDetails(false);
    // In Minimal, each of the three bars sits 5 pixels below the top of its panel and is 30 pixels
    // high.
    for (QWidget *bar : {static_cast<QWidget *>(Form->OnAir->lbLastPlayed), static_cast<QWidget *>(Form->OnAir->NPBar),
                         static_cast<QWidget *>(Form->OnAir->lNextTrack)})
        EXPECT_EQ(barBox(bar), qMakePair(5, 30)) << bar->objectName().toStdString();
    EXPECT_EQ(Form->OnAir->lScheduleEvent->height(), 30);
    EXPECT_EQ(Form->OnAir->lbTimeDisplay->y(), 4);
    EXPECT_LE(Form->OnAir->pnTopBars->height(), 46);

    // "Minimal" again changes nothing.
    Form->OnAir->lbLastPlayed->setFixedHeight(33);
    // The height was set to 33 just before. It is still 33 after triggering Minimal again, so the
    // sizes are not re-applied when the style does not change.
    Form->NPMin1->trigger();
    settle();
    EXPECT_EQ(Form->OnAir->lbLastPlayed->height(), 33);

    Form->NPFull1->trigger();
    settle();
    EXPECT_EQ(Profile->NowPlayingViewStyle, 0);
    expectDetails(true);
    for (QWidget *bar : {static_cast<QWidget *>(Form->OnAir->lbLastPlayed), static_cast<QWidget *>(Form->OnAir->NPBar),
                         static_cast<QWidget *>(Form->OnAir->lNextTrack)})
        EXPECT_EQ(barBox(bar), qMakePair(17, 47)) << bar->objectName().toStdString();
    EXPECT_EQ(Form->OnAir->lbTimeDisplay->y(), 3);
    EXPECT_GE(Form->OnAir->pnTopBars->height(), 85);
    // Panel10 starts on the first row below the top bars plus the control layout's spacing. For
    // example, if pnTopBars ends at y 85 and the spacing is 2, Panel10 is at y 88.
    EXPECT_EQ(Form->Panel10->y(), Form->OnAir->pnTopBars->geometry().bottom() + 1 + Form->pnControl->layout()->spacing());

    // "Hide" hides only the panel and its divider; the bars keep their sizes for later.
    Form->NPHide1->trigger();
    settle();
    EXPECT_EQ(Profile->NowPlayingViewStyle, -2);
    EXPECT_TRUE(Form->OnAir->pnTopBars->isHidden());
    EXPECT_TRUE(Form->Panel10->isHidden());
    // NPBar keeps the 47 from Full and Label36 keeps its shown state, so returning to a visible
    // style only has to re-apply sizes.
    EXPECT_EQ(Form->OnAir->NPBar->height(), 47);
    EXPECT_FALSE(Form->OnAir->Label36->isHidden());
    Form->NPMin1->trigger();
    settle();
    EXPECT_FALSE(Form->OnAir->pnTopBars->isHidden());
    // Leaving Hide for Minimal applies the minimal sizes again, 5 and 30.
    EXPECT_EQ(barBox(Form->OnAir->NPBar), qMakePair(5, 30));
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_minimal"));
}

TEST_F(ViewWindow, TopPanelRatiosFollowTheBarsWidths)
{
    // Each ratio is a bar's width over the panel width minus both splitter handles. For example, a
    // 1000 px panel with two 5 px handles leaves 990, and a 330 px bar gives 330/990.
    // EXPECT_DOUBLE_EQ needs the same division to be repeated here.
    Form->SaveTopPanelRatios();
    const int free = Form->OnAir->Panel15->width() - Form->OnAir->Splitter3->width() - Form->OnAir->Splitter4->width();
    ASSERT_GT(free, 0);
    EXPECT_DOUBLE_EQ(Profile->NPPanelProp0, double(Form->OnAir->pnLastTrack->width()) / free);
    EXPECT_DOUBLE_EQ(Profile->NPPanelProp1, double(Form->OnAir->pnNextTrack->width()) / free);
}

TEST_F(ViewWindow, ToolBarStatusBarAndCentrePanel)
{
    // Each trigger toggles the setting, so the first one turns off a tool bar that the default
    // profile shows.
    Form->mToolbar1->trigger();
    EXPECT_FALSE(Profile->ShowToolBar);
    EXPECT_TRUE(Form->ToolBar1->isHidden());
    Form->mToolbar1->trigger();
    EXPECT_TRUE(Profile->ShowToolBar);
    EXPECT_FALSE(Form->ToolBar1->isHidden());

    Form->Statusbar2->trigger();
    EXPECT_FALSE(Profile->ShowStatusBar);
    EXPECT_TRUE(Form->statusBar()->isHidden());

    // With the centre panel on, the level meter is in the transport: the left panel's graph is
    // hidden and that panel's right margin is 0. Turning it off brings back the graph and a margin
    // of 1.
    Form->Centerpanel1->trigger();
    EXPECT_TRUE(Profile->ShowCenterPanel);
    EXPECT_FALSE(Form->Transport->pnlCenterLevel->isHidden());
    EXPECT_TRUE(Form->LeftPanel->MzLevelGraph21->isHidden());
    EXPECT_EQ(Form->LeftPanel->pnLeft->layout()->contentsMargins().right(), 0);
    Form->Centerpanel1->trigger();
    EXPECT_FALSE(Profile->ShowCenterPanel);
    EXPECT_TRUE(Form->Transport->pnlCenterLevel->isHidden());
    EXPECT_FALSE(Form->LeftPanel->MzLevelGraph21->isHidden());
    EXPECT_EQ(Form->LeftPanel->pnLeft->layout()->contentsMargins().right(), 1);

    Form->Modulebuttons1->trigger();
    Form->Zonebuttons1->trigger();
    EXPECT_FALSE(Profile->ToolbarModuleButtons);
    EXPECT_FALSE(Profile->ToolbarZoneButtons);
}

TEST_F(ViewWindow, FullScreenKeepsTheWindowRectangle)
{
    // Starts from a normal window so that setGeometry sets exactly the rectangle compared after
    // leaving full screen.
    Form->showNormal();
    // A rectangle the window's contents allow: a smaller one is widened to the minimum on leaving.
    ASSERT_LE(Form->minimumSizeHint().width(), 1000);
    Form->setGeometry(40, 50, 1000, 600);
    playertest::spin(30);
    Form->ShellMenus->Fullscreen1->trigger();
    playertest::spin(30);
    EXPECT_TRUE(Form->isFullScreen());
    EXPECT_TRUE(Profile->FormFullScreen);
    EXPECT_EQ(QRect(Profile->FormLeft, Profile->FormTop, Profile->FormWidth, Profile->FormHeight), QRect(40, 50, 1000, 600));
    Form->ShellMenus->Fullscreen1->trigger();
    playertest::spin(30);
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_FALSE(Profile->FormFullScreen);
    EXPECT_EQ(Form->geometry(), QRect(40, 50, 1000, 600));

    // From a maximised window: a negative width, and leaving maximises again.
    Form->showMaximized();
    playertest::spin(30);
    Form->ShellMenus->Fullscreen1->trigger();
    playertest::spin(30);
    // A negative FormWidth is what the profile holds for a window that was maximised. Leaving full
    // screen then maximises the window instead of applying a rectangle.
    EXPECT_LT(Profile->FormWidth, 0);
    Form->ShellMenus->Fullscreen1->trigger();
    playertest::spin(30);
    EXPECT_TRUE(Form->isMaximized());
    EXPECT_FALSE(Form->isFullScreen());
}

TEST_F(ViewWindow, ScreenReaderModeAsksAndNeedsTheSettingsRight)
{
    // Removing the file first means its existence afterwards shows whether a trigger wrote it.
    const QString file = TSystemIni::DefaultFileName();
    QFile::remove(file);
    SystemIni->ScreenReaderMode = false;
    Form->ScreenReaderMode1->setChecked(false);

    // Queued answers are used one per box, in order. The fixture's "%1|%2" format records each box
    // as caption|text. Answering No to the question leaves the mode off, writes nothing and shows
    // one box.
    Boxes.Answers = {orvanta::IDNO};
    Form->ScreenReaderMode1->trigger();
    EXPECT_FALSE(SystemIni->ScreenReaderMode);
    EXPECT_FALSE(Form->ScreenReaderMode1->isChecked());
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(Boxes.Shown.size(), 1);
    EXPECT_TRUE(Boxes.Shown.at(0).startsWith(QStringLiteral("Screen reader|Enabling this option")));

    // Yes to the question, then OK to the restart notice. A fresh TSystemIni read from the file
    // shows the setting was saved.
    Boxes.Answers = {orvanta::IDYES, orvanta::IDOK};
    Form->ScreenReaderMode1->trigger();
    EXPECT_TRUE(SystemIni->ScreenReaderMode);
    EXPECT_TRUE(Form->ScreenReaderMode1->isChecked());
    TSystemIni stored;
    stored.Read();
    EXPECT_TRUE(stored.ScreenReaderMode);
    EXPECT_EQ(Boxes.Shown.last(), QStringLiteral("|Screen reader mode enabled. Please restart Orvanta."));

    // Yes while on switches it off.
    Boxes.Answers = {orvanta::IDYES, orvanta::IDOK};
    Form->ScreenReaderMode1->trigger();
    EXPECT_FALSE(SystemIni->ScreenReaderMode);
    EXPECT_EQ(Boxes.Shown.last(), QStringLiteral("|Screen reader mode disabled. Please restart Orvanta."));

    // Without the settings right nothing is asked and nothing changes.
    orvanta::SetPermissionCheck([](TUACPerm ACap, bool) { return ACap != ucSettings; });
    const qsizetype asked = Boxes.Shown.size();
    Boxes.Answers = {orvanta::IDYES, orvanta::IDOK};
    Form->ScreenReaderMode1->trigger();
    EXPECT_FALSE(SystemIni->ScreenReaderMode);
    EXPECT_FALSE(Form->ScreenReaderMode1->isChecked());
    EXPECT_EQ(Boxes.Shown.size(), asked);
}

TEST_F(ViewWindow, SearchGoesToTheFocusedList)
{
    // The keyboard focus goes to a child label, not the list. Search still reaches the list's
    // invokable ShowSearchPane, so the command works from the focused widget's ancestor.
    auto *list = new TSearchableList(Form->LeftPanel->pnFileInfo);
    auto *inner = new QLabel(list);
    inner->setFocusPolicy(Qt::StrongFocus);
    list->show();
    inner->show();
    // Offscreen, the window has to be active before setFocus makes inner the application's focus
    // widget.
    Form->activateWindow();
    inner->setFocus();
    playertest::spin(20);
    ASSERT_EQ(QApplication::focusWidget(), inner);
    Form->N27->trigger();
    EXPECT_EQ(list->Searches, 1);
    EXPECT_EQ(Form->N27->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

} // namespace
