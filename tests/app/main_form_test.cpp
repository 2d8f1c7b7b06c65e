// The main window's stages in this process, without an engine: the order of the start-up stages, a close
// before the deferred stage, the close's decisions and what the shutdown saves.

#include "mainwindow/ui/plmain_stages.h"
#include "core/util/mz_notice.h"
#include "mainwindow/ui/plmain_notices.h"
#include "services/frames/main_window_notices.h"
#include "services/mainwindow/cue_bench.h"
#include "audio/dsp/ov_dspmanager.h"
#include "controls/mz_button.h"
#include "controls/mz_page_control.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/fr_dspmanager.h"
#include "frames/ui/frm_autoamp.h"
#include "frames/ui/frm_dspcompressor.h"
#include "frames/ui/frm_dspeq.h"
#include "frames/ui/frm_micdsp.h"
#include "mainwindow/ui/level_meter_feed.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "player/cart/cart_panel.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class MainForm : public orvanta::test::MainWindowHarness
{
protected:
    // Each test starts with a freshly opened program, its settings started, and a new window that
    // is not yet shown; the window is created only after the settings are started.
    void SetUp() override
    {
        openProgram(QStringLiteral("mainform"));
        startSettings();
        makeForm();
    }
    // The permission checks installed by the tests capture local variables by reference, so the
    // check is cleared when the window closes.
    void windowClosed() override { orvanta::SetPermissionCheck(nullptr); }
    // Drops the previous window before creating the next one, so two windows never live at once,
    // and zeroes Watchdogs so that each case counts only its own shutdowns.
    void makeForm()
    {
        Form.reset();
        createWindow();
        Watchdogs = 0;
    }
    // Twenty rounds of event processing after the show give the deferred stage queued by the show
    // stage time to run; the first test expects "All done" in the log afterwards.
    void showAndSettle()
    {
        Form->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Returns the log's messages without their prefixes: a line "[x] Init 1" becomes "Init 1",
    // because section() keeps everything after the first "] ". Blank lines are skipped, a line
    // without "] " yields an empty string, and a missing log gives an empty list.
    QStringList startupLog() const
    {
        QFile f(DataFolder + QStringLiteral("startuplog.txt"));
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &l : f.readAll().split('\n'))
                if (!l.trimmed().isEmpty())
                    out << QString::fromUtf8(l.trimmed()).section(QLatin1String("] "), 1);
        return out;
    }
};

TEST_F(MainForm, RunsItsStagesInOrderOnceAtTheFirstShowing)
{
    showAndSettle();
    // The list is compared whole, so any stage that is added, dropped or moved makes this fail.
    EXPECT_EQ(startupLog(),
              (QStringList{"Init 1", "Init 1 style", "Init 1 start", "Init 1 UAC", "Init 1 finish", "Init 2 helper wnd",
                           "Init Player", "Init 2 TI", "Init 2 Scheduler", "Init 2 start", "Init 2 playback",
                           "Init 2 plugins", "Init 2 mic dsp", "Init 2 dsp manager", "Loading profile",
                           "Loading playlists", "Loading playlist 0", "Loading playlist 1", "Done loading playlists",
                           "Done loading profile", "Translate", "Broadcast reader", "Init 2 finish",
                           "Loading AUX playlists", "Done loading AUX playlists", "Shell objects init",
                           "Update UI done", "Check sound devices", "Init fullscreen", "Watchdog", "Autorun",
                           "Encoders", "All done"}));
    EXPECT_TRUE(Stages->Initialized);
    EXPECT_TRUE(Stages->UIInitialized);
    EXPECT_TRUE(Stages->FinishInitDone);
    EXPECT_FALSE(Form->pnLoading->isVisible());
    EXPECT_TRUE(Form->Panel24->isVisible());
    EXPECT_TRUE(Form->windowTitle().startsWith(QLatin1String("Orvanta ("))) << Form->windowTitle().toStdString();
    // A first run: the missing profile is no error, the default profile is current, and the next save of
    // the system settings stores that the first run is over.
    EXPECT_EQ(ProfileFileName, DataFolder + QStringLiteral("Profile/Default.prf"));
    EXPECT_FALSE(SystemIni->FirstRun);
    // Together with the launch count, this is checked again after the hide and show below; both
    // still being 1 shows that a second showing runs no stage.
    EXPECT_EQ(Form->Profiles->FProfileLoadCount, 1);
    EXPECT_EQ(GetLaunchCount(), 1);
    // Screenshots are taken in device pixels: at a pixel ratio of 2, a 1280x800 window must give a
    // 2560x1600 image.
    for (const QImage &shot : orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_started")))
        EXPECT_EQ(shot.size(), Form->size() * shot.devicePixelRatio());

    // Hiding and showing again repeats nothing.
    Form->hide();
    showAndSettle();
    EXPECT_EQ(Form->Profiles->FProfileLoadCount, 1);
    EXPECT_EQ(GetLaunchCount(), 1);
}

TEST_F(MainForm, ClosedBeforeTheDeferredStageItNeverRuns)
{
    // The shutdown below runs before any event is processed, so the queued deferred stage is still
    // waiting when it starts.
    Form->show(); // the show stage queues the deferred one
    ASSERT_TRUE(Stages->FinishInitPending());
    Stages->SystemShutdown();
    // Processing events after the shutdown would run the deferred stage if the shutdown had not
    // cancelled it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Stages->DeinitDone());
    EXPECT_FALSE(Stages->FinishInitDone);
    const QStringList log = startupLog();
    // The log stops after the show stage's last entry and never reaches the deferred stage's
    // entries.
    EXPECT_TRUE(log.contains(QStringLiteral("Init 2 finish")));
    EXPECT_FALSE(log.contains(QStringLiteral("Check sound devices")));
    EXPECT_FALSE(log.contains(QStringLiteral("All done")));
}

// One row of the close table. The first four values set up the case: the profile's CloseBtn, the
// player's AskOnExit, whether the close right is granted, and the answer given to a question box.
// Via picks the route, and the last three fields are the expected outcome.
struct CloseCase
{
    const char *Name;
    int CloseBtn;
    bool AskOnExit;
    bool Permitted;
    int Answer;
    enum { CloseButton, FileExit, SystemEnd } Via;
    bool Closes;
    bool Minimises;
    bool Asks;
};

// Each row is run on a new window and checked for closing, minimising, asking and the number of
// shutdowns.
TEST_F(MainForm, ClosesWhenTheCaseAllowsAndShutsDownOnce)
{
    const CloseCase cases[] = {
        {"close button minimises", 0, false, true, orvanta::IDYES, CloseCase::CloseButton, false, true, false},
        {"File > Exit closes", 0, false, true, orvanta::IDYES, CloseCase::FileExit, true, false, false},
        {"system end closes", 0, false, true, orvanta::IDYES, CloseCase::SystemEnd, true, false, false},
        {"question answered No", 1, true, true, orvanta::IDNO, CloseCase::CloseButton, false, false, true},
        {"question answered Yes", 1, true, true, orvanta::IDYES, CloseCase::CloseButton, true, false, true},
        {"File > Exit asks too", 1, true, true, orvanta::IDNO, CloseCase::FileExit, false, false, true},
        {"system end never asks", 1, true, true, orvanta::IDNO, CloseCase::SystemEnd, true, false, false},
        {"no close right", 1, false, false, orvanta::IDYES, CloseCase::CloseButton, false, false, false},
        {"no close right, File > Exit", 1, false, false, orvanta::IDYES, CloseCase::FileExit, false, false, false},
        // Mended: the system ending the program is no user's choice, so the settings are always saved.
        {"no close right, system end", 1, false, false, orvanta::IDYES, CloseCase::SystemEnd, true, false, false},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with ExitMode 0 and a newly shown window, so nothing left by an earlier
        // case's close carries into the next.
        ExitMode = 0;
        makeForm();
        showAndSettle();
        Profile->CloseBtn = c.CloseBtn;
        PlayerIni->AskOnExit = c.AskOnExit;
        // Only the close right depends on the case; every other right is granted. The lambda holds
        // c by reference, which stays valid for the whole iteration.
        orvanta::SetPermissionCheck([&c](TUserCap ACap, bool) { return ACap != ucClose || c.Permitted; });
        Boxes.Answer = c.Answer;
        // Cleared so that only this case's question boxes are compared below.
        Boxes.Captions.clear();
        switch (c.Via) {
        case CloseCase::CloseButton:
            Form->close();
            break;
        case CloseCase::FileExit:
            Form->ShellMenus->N20->trigger();
            break;
        case CloseCase::SystemEnd:
            Stages->SystemShutdown();
            break;
        }
        // A closed window is hidden. Watchdogs counts shutdowns: "question answered Yes" expects
        // 1, "question answered No" expects 0.
        EXPECT_EQ(Stages->DeinitDone(), c.Closes);
        EXPECT_EQ(Form->isVisible(), !c.Closes);
        EXPECT_EQ(Form->isMinimized(), c.Minimises);
        EXPECT_EQ(Boxes.Captions, c.Asks ? QStringList{QStringLiteral("Close Orvanta")} : QStringList());
        EXPECT_EQ(Watchdogs, c.Closes ? 1 : 0);
        if (c.Closes) {
            // A second request passes the checks again but runs no second shutdown.
            Stages->SystemShutdown();
            EXPECT_EQ(Watchdogs, 1);
        }
    }
}

TEST_F(MainForm, ShutdownSavesBothSettingsFilesAndTheProfileOnlyWithAutoSave)
{
    for (bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "no auto-save");
        makeForm();
        showAndSettle();
        const QString prf = DataFolder + QStringLiteral("Profile/Default.prf");
        // The profile and all four settings files, backups included, are removed first, so their
        // presence afterwards proves this shutdown wrote them.
        QFile::remove(prf);
        for (const char *f : {"player.ini", "player.ini.bak", "system.ini", "system.ini.bak"})
            QFile::remove(DataFolder + QLatin1String(f));
        Form->Profiles->mAutoSavePrf->setChecked(autoSave);
        Stages->SystemShutdown();
        ASSERT_TRUE(Stages->DeinitDone());
        for (const char *f : {"player.ini", "player.ini.bak", "system.ini", "system.ini.bak"})
            EXPECT_TRUE(QFileInfo::exists(DataFolder + QLatin1String(f))) << f;
        // The profile is written only when auto-save is checked.
        EXPECT_EQ(QFileInfo::exists(prf), autoSave);
        TSystemIni stored;
        stored.Read(DataFolder + QStringLiteral("system.ini"));
        ASSERT_TRUE(stored.ReadSuccessful());
        // Reading the stored system settings back shows that the first-run flag was saved as
        // finished.
        EXPECT_FALSE(stored.FirstRun);
    }
}

TEST_F(MainForm, DspPanelShowsTheMainChainAndOpensItsWindows)
{
    showAndSettle();
    auto *frame = Form->LeftPanel->pnDSP->findChild<TDSPManagerFr *>(QStringLiteral("MainDSPManagerFrame"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->DSPManager(), nullptr);
    EXPECT_EQ(frame->DSPManager()->DSPList, PlayerIni->DSPList);
    ASSERT_EQ(frame->lDSP->topLevelItemCount(), 2);
    EXPECT_EQ(frame->lDSP->topLevelItem(0)->text(1), QStringLiteral("Equalizer"));
    // Selecting a row and clicking the config button opens that row's window: row 0 opens the
    // equalizer and row 1 the compressor, each bound to its own list item.
    for (int row : {0, 1}) {
        frame->lDSP->setCurrentItem(frame->lDSP->topLevelItem(row));
        frame->btDSPConfig->click();
    }
    ASSERT_NE(EqualizerWindow(), nullptr);
    EXPECT_EQ(EqualizerWindow()->D, PlayerIni->DSPList->Items(0));
    ASSERT_NE(CompressorWindow(), nullptr);
    EXPECT_EQ(CompressorWindow()->D, PlayerIni->DSPList->Items(1));
    auto *autoAmp = Form->LeftPanel->pnDSP->findChild<QPushButton *>(QStringLiteral("btnAutoAmp"));
    ASSERT_NE(autoAmp, nullptr);
    autoAmp->click();
    ASSERT_NE(AutoAmpWindow(), nullptr);
    EXPECT_TRUE(AutoAmpWindow()->isVisible());
    AutoAmpWindow()->close();
    CloseEqualizerWindow();
    CloseCompressorWindow();
    // Processing deferred deletes lets the closed auto-amp window be destroyed, and its accessor
    // must then return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AutoAmpWindow(), nullptr);

    // The microphone's chain: its own window, opened modally by the "DSP..." command.
    ASSERT_NE(MicDSPWindow(), nullptr);
    EXPECT_EQ(MicDSPWindow()->DSPManager()->Name, QStringLiteral("Mic"));
    EXPECT_EQ(MicDSPWindow()->DSPManager()->DSPList, PlayerIni->MicDSPList);
    EXPECT_EQ(MicDSPWindow()->DSPManagerFr->objectName(), QStringLiteral("MicDSPManagerFrame"));
    auto *command = Form->findChild<QAction *>(QStringLiteral("DSP1"));
    ASSERT_NE(command, nullptr);
    bool shown = false;
    // The zero timer fires inside the modal loop started by trigger(). It records whether the mic
    // window is the active modal widget and then clicks Button1 to end the loop, so trigger() can
    // return.
    QTimer::singleShot(0, Form.get(), [&shown] {
        shown = QApplication::activeModalWidget() == MicDSPWindow();
        MicDSPWindow()->Button1->click();
    });
    command->trigger();
    EXPECT_TRUE(shown);
}

// The start-up stages install the cart walls: a cart page of the profile holds its wall, and Ctrl then "1"
// typed into the window starts its first cart.
TEST_F(MainForm, ACartPageOfTheProfileHoldsItsWallAndTakesTheKeys)
{
    {
        // The profile is written before the window is shown, so the start-up loads two tabs and
        // page 1 is the cart wall.
        TProfileStd p;
        p.PlaylistTabs->Clear();
        for (const auto &[type, caption] : {std::pair{ttPlaylist, "Music"}, std::pair{ttCartWall, "Carts"}}) {
            TPlaylistTab *t = p.PlaylistTabs->Add();
            t->TabType = type;
            t->Caption = QLatin1String(caption);
        }
        ASSERT_TRUE(p.Save(DataFolder + QStringLiteral("Profile/Default.prf"), true));
    }
    showAndSettle();
    auto *wall = Form->pcPlaylist->GetPage(1)->findChild<TCartMachineFr *>(QStringLiteral("CM1"));
    ASSERT_NE(wall, nullptr);
    // With a hot-key base of 1, Ctrl then "1" is expected to start the first cart.
    wall->CP()->SetHotKeyBase(1);
    wall->CP()->Items()->Items(0)->SetFN(QStringLiteral("/carts/ident.wav"));
    int starts = 0;
    // Counts each start and sets ASkip, so a start needs no file to play.
    wall->CP()->OnPlay = [&starts](TCartButton *, QString &, bool &ASkip) {
        ++starts;
        ASkip = true;
    };
    // Keys go to the focused widget, or to the window itself when nothing has focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : Form.get();
    // Ctrl is pressed and released on its own before the "1" is typed.
    QTest::keyPress(target, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(target, Qt::Key_Control);
    QTest::keyClick(target, Qt::Key_1);
    EXPECT_EQ(starts, 1);
}

// File > Exit disables the window before the profile is saved; the next start must still find the option
// buttons available, and a click must still toggle them. The meters' feed runs from the end of the start-up
// to the close.
TEST_F(MainForm, AfterANormalExitTheNextStartStillTogglesTheOptionButtons)
{
    showAndSettle();
    EXPECT_TRUE(Form->LevelFeed->Running());
    // Auto-save is switched on so that File > Exit writes the profile read back below.
    Form->Profiles->mAutoSavePrf->setChecked(true);
    Form->ShellMenus->N20->trigger();
    ASSERT_TRUE(Stages->DeinitDone());
    EXPECT_FALSE(Form->LevelFeed->Running());
    TProfileStd stored;
    stored.Read(ProfileFileName);
    EXPECT_TRUE(stored.btnRepeat);
    EXPECT_TRUE(stored.btnBreak);
    EXPECT_TRUE(stored.btnShuffle);
    EXPECT_TRUE(stored.btnRepeatList);

    // A second start from the saved profile, with ExitMode zeroed as in the close cases.
    ExitMode = 0;
    makeForm();
    showAndSettle();
    // Every button must be enabled, and two clicks must toggle it and then return it to its first
    // state.
    for (TMzButton *b : {Form->Transport->btRepeat, Form->Transport->btBreak, Form->Transport->btShuffle, Form->Transport->btRepeatList}) {
        SCOPED_TRACE(b->objectName().toStdString());
        ASSERT_TRUE(b->isEnabled());
        const bool before = b->Down();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_NE(b->Down(), before);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(b->Down(), before);
    }
}

// What the window's parts and other areas tell the window reaches it once it is up, each kind to its own
// handler.
TEST_F(MainForm, TakesTheNoticesOfItsPartsOnceUp)
{
    showAndSettle();
    bool adminRight = true;
    // Only the admin right depends on adminRight, which the first case sets to false before it
    // sends its notice.
    orvanta::SetPermissionCheck([&adminRight](TUACPerm P, bool) { return P != ucAdmin || adminRight; });
    struct Case
    {
        const char *Name;
        std::function<bool(QObject *)> Send;
        std::function<bool()> Done;
    };
    // Each case sends one notice and must be handled (SendNotice returns true). Done is empty
    // where the handler leaves nothing this test checks; otherwise it checks the handler's effect.
    const Case cases[] = {
        {"rights changed",
         [&adminRight](QObject *W) {
             adminRight = false;
             return orvanta::SendNotice(W, orvanta::TUserChanged{});
         },
         [this] { return !Form->ShellMenus->Manageusers1->isEnabled(); }},
        {"file renamed",
         [this](QObject *W) {
             // The timer is stopped first, so finding it active afterwards proves the notice
             // restarted it.
             Form->LeftPanel->tmrUpdateTagInfo->stop();
             return orvanta::SendNotice(W, orvanta::TUpdateTagInfo{});
         },
         [this] { return Form->LeftPanel->tmrUpdateTagInfo->isActive(); }},
        {"marks changed", [](QObject *W) { return orvanta::SendNotice(W, orvanta::TUpdateNPBarMarkers{}); }, {}},
        {"left panel resized", [](QObject *W) { return orvanta::SendNotice(W, orvanta::TLeftPanelResized{}); }, {}},
        {"track edited", [](QObject *W) { return orvanta::SendNotice(W, orvanta::TCueBenchDone{}); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(c.Send(Form.get()));
        if (c.Done) {
            EXPECT_TRUE(c.Done());
        }
    }
}

} // namespace
