// The main window's profiles offscreen: a profile saved, switched away from and loaded again gives back its
// whole file set byte for byte; the Settings menu's save, load and delete commands; a missing profile is
// refused and leaves the current one and its files alone; the delayed save writes once for a burst of
// changes; grabs of the window in two profiles for a reviewer.

#include "main_window_fixture.h"

#include "core/items/ov_commands.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "controls/bar.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "scheduler/engine/scheduler.h"
#include "screenshots.h"
#include "wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

QByteArray profileBytes(const QString &AFile)
{
    QFile f(AFile);
    // A file that cannot be opened gives an empty array, so a missing file compares as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList menuCaptions(QMenu *AMenu)
{
    QStringList out;
    for (QAction *a : AMenu->actions())
        out << a->text();
    // Sorted so that comparisons do not depend on the order of the menu's items.
    out.sort();
    return out;
}

class ProfilesWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The background tag reading gives each item what its playlist line says, so that the saved
        // playlists do not depend on how far it got.
        orvanta::setTrackInfoReaders(
            [](const QString &AFileName, TPlaylistEntry &AEntry) {
                AEntry.Title = QFileInfo(AFileName).completeBaseName();
                AEntry.Duration = 1000;
                return int(trTag | trLength);
            },
            [](const QString &, int64_t) { return int64_t(1000); });
        // Paths below are built by appending relative names such as "Profile/..." to Dir.
        Dir = FEnv.Dir;
        TProfileStd p;
        // Tabs 0 and 2 are playlist pages, so they have Default_0.m3u and Default_2.m3u; the web
        // page at 1 has no file.
        setTabs(p, {"0:Morning", "1:Web", "0:Evening"});
        p.AutoSavePrf = true;
        // Known volume and gain values that the tests read back from the transport and the left
        // panel.
        p.Volume = 640;
        p.Gain = 4;
        p.Save(ProfileFileName, true);
        writePlaylistFile(Dir + QStringLiteral("Profile/Default_0.m3u"), {QStringLiteral("Sunrise"), QStringLiteral("Coffee")});
        writePlaylistFile(Dir + QStringLiteral("Profile/Default_2.m3u"), {QStringLiteral("Sunset")});
        // A schedule with one disabled event is saved as Default.sdl, so the schedule is part of
        // the profile's file set.
        Scheduler = std::make_unique<orvanta::scheduler::TScheduler>();
        auto e = std::make_unique<TSchedule>();
        e->FileName = QStringLiteral("/music/news.wav");
        e->EnabledEvent = false;
        Scheduler->Events().Add(std::move(e));
        QDir().mkpath(Dir + QStringLiteral("Presets/Schedule"));
        ASSERT_TRUE(Scheduler->SaveSchedule(Dir + QStringLiteral("Presets/Schedule/Default.sdl")));
        // The callback gives the window this scheduler as its profile scheduler.
        openShownWindow(QSize(1000, 600), [this] { Form->ProfileScheduler = Scheduler.get(); });
    }
    void TearDown() override
    {
        // The base teardown runs before the scheduler is freed, since Form->ProfileScheduler
        // points at it; the readers are then reset for the tests that follow.
        MainWindowFixture::TearDown();
        Scheduler.reset();
        orvanta::setTrackInfoReaders({}, {});
    }
    QStringList titles(int APage) const
    {
        QStringList out;
        TPlaylist *pl = Form->Pages()->Frame(APage)->Playlist();
        for (int i = 0; i < pl->Count(); ++i)
            out << pl->GetPlaylistItem(i)->T.Title;
        return out;
    }
    QString file(const char *ARel) const { return Dir + QString::fromLatin1(ARel); }
    QStringList fileSet(const QString &AName) const
    {
        // Its order matters, because files are compared index by index: the first five are written
        // by saving, and the last, the notes position file, is written by the test.
        return {Dir + QStringLiteral("Profile/%1.prf").arg(AName), Dir + QStringLiteral("Profile/%1.prf.bak").arg(AName),
                Dir + QStringLiteral("Profile/%1_0.m3u").arg(AName), Dir + QStringLiteral("Profile/%1_2.m3u").arg(AName),
                Dir + QStringLiteral("Presets/Schedule/%1.sdl").arg(AName),
                Dir + QStringLiteral("Profile/%1.notespos").arg(AName)};
    }

    QString Dir;
    std::unique_ptr<orvanta::scheduler::TScheduler> Scheduler;
};

TEST_F(ProfilesWindow, ASavedProfileComesBackByteForByteAfterSwitchingAway)
{
    EXPECT_EQ(titles(0), (QStringList{QStringLiteral("Sunrise"), QStringLiteral("Coffee")}));
    EXPECT_EQ(Form->Transport->tbVol->Position(), 640);
    EXPECT_EQ(Form->LeftPanel->Gain->value(), 4);
    EXPECT_EQ(Scheduler->Events().Count(), 1);
    // The position file belongs to the notes window; the profile keeps it beside its other files.
    QFile pos(file("Profile/Default.notespos"));
    ASSERT_TRUE(pos.open(QIODevice::WriteOnly));
    pos.write("[Notes]\r\nLeft=10\r\n");
    pos.close();
    // Saves the default profile once, so that each file in its set exists and its bytes can be
    // kept as the reference.
    Form->SaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    QList<QByteArray> before;
    for (const QString &f : fileSet(QStringLiteral("Default"))) {
        before << profileBytes(f);
        EXPECT_FALSE(before.last().isEmpty()) << f.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file("Profile/Default_1.m3u"))); // the web page has no playlist
    orvanta::test::saveScreenshots(*Form, QStringLiteral("profile-default"));

    // Another state, saved under another name through the Settings menu.
    Form->Transport->tbVol->SetPosition(300);
    Form->LeftPanel->Gain->setValue(-7);
    Form->Pages()->Frame(0)->Playlist()->ClearPlaylist(cfAll);
    // Loads Morning's list into page 2, so that Night's page 2 differs from Default's.
    Form->Pages()->Frame(2)->LoadFromPlaylist(file("Profile/Default_0.m3u"), false);
    Scheduler->Events().Add(std::make_unique<TSchedule>());
    Profile->ShowLeftTab = false;
    Profile->ShowStatusBar = false;
    answerNameDialog(QStringLiteral("Night"));
    // N33 saves the profile under the name answered above, and Night.prf becomes the current
    // profile.
    Form->Profiles->N33->trigger();
    EXPECT_EQ(ProfileFileName, file("Profile/Night.prf"));
    // Only the first five files are checked; the notes position file is not expected for Night.
    for (const QString &f : fileSet(QStringLiteral("Night")).mid(0, 5))
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("Profile/Night_1.m3u")));
    spin(50); // the menus are rebuilt when the posted message arrives
    // Both saved profiles are listed in the load menu.
    EXPECT_EQ(menuCaptions(Form->Profiles->mLoadProfile), (QStringList{QStringLiteral("Default"), QStringLiteral("Night")}));

    // Loaded again from the menu, each profile brings its own state.
    ASSERT_TRUE(Form->LoadProfile(file("Profile/Night.prf")));
    spin(50);
    EXPECT_FALSE(Form->LeftPanel->pnLeft->isVisible());
    EXPECT_FALSE(Form->statusBar()->isVisible());
    EXPECT_EQ(Form->Transport->tbVol->Position(), 300);
    orvanta::test::saveScreenshots(*Form, QStringLiteral("profile-night"));
    QAction *defaultItem = nullptr;
    for (QAction *a : Form->Profiles->mLoadProfile->actions())
        if (a->text() == QLatin1String("Default"))
            defaultItem = a;
    ASSERT_NE(defaultItem, nullptr);
    // Triggering the menu item loads Default again, just as the menu would.
    defaultItem->trigger();
    spin(50);
    EXPECT_EQ(ProfileFileName, file("Profile/Default.prf"));
    EXPECT_TRUE(Form->LeftPanel->pnLeft->isVisible());
    EXPECT_EQ(Form->Transport->tbVol->Position(), 640);
    EXPECT_EQ(Form->LeftPanel->Gain->value(), 4);
    EXPECT_EQ(titles(0), (QStringList{QStringLiteral("Sunrise"), QStringLiteral("Coffee")}));
    EXPECT_EQ(titles(2), (QStringList{QStringLiteral("Sunset")}));
    EXPECT_EQ(Scheduler->Events().Count(), 1);

    // Saving again must give exactly the bytes of the first save for every file, including the
    // .bak and the notes position file.
    Form->SaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    const QStringList files = fileSet(QStringLiteral("Default"));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(profileBytes(files[i]), before[i]) << files[i].toStdString();
}

// The player takes its repeat, shuffle, repeat-list and break options from the buttons once the loaded
// profile has set them, whichever way they change.
TEST_F(ProfilesWindow, TheOptionButtonsOfALoadedProfileReachThePlayer)
{
    const QString fn = file("Profile/Options.prf");
    // The values true, false, true check both a change to pressed and a change back to raised
    // after a profile has been loaded.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "pressed" : "raised");
        TProfileStd p;
        p.btRepeat = on;
        p.btShuffle = on;
        p.btRepeatList = on;
        p.btBreak = on;
        p.Save(fn, true);
        ASSERT_TRUE(Form->LoadProfile(fn));
        for (TMzButton *b : {Form->Transport->btRepeat, Form->Transport->btShuffle, Form->Transport->btRepeatList, Form->Transport->btBreak})
            EXPECT_EQ(b->Down(), on) << b->objectName().toStdString();
        const auto &o = MainPlayer->Options();
        EXPECT_EQ(o.RepeatTrack(), on);
        EXPECT_EQ(o.Shuffle(), on);
        EXPECT_EQ(o.RepeatList(), on);
        EXPECT_EQ(o.Break(), on);
    }
}

TEST_F(ProfilesWindow, AMissingProfileIsRefusedAndTheCurrentOneKeepsItsFiles)
{
    // Page 0 is cleared in memory only, so its file still holds Sunrise until a save.
    Form->Pages()->Frame(0)->Playlist()->ClearPlaylist(cfAll);
    const QByteArray prf = profileBytes(ProfileFileName);
    TProfileStd *current = Profile;
    // The refusal shows exactly one box.
    ASSERT_FALSE(Form->LoadProfile(file("Profile/Nope.prf")));
    ASSERT_EQ(Boxes.Shown.size(), 1);
    EXPECT_TRUE(Boxes.Shown[0].startsWith(QLatin1String("Error: The profile \""))) << Boxes.Shown[0].toStdString();
    EXPECT_TRUE(Boxes.Shown[0].contains(QLatin1String("does not exist")));

    QString error;
    // A command line naming a missing profile reports the error through the error string instead
    // of a box.
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("profile Nope")), error);
    EXPECT_TRUE(error.contains(QLatin1String("does not exist"))) << error.toStdString();
    error.clear();
    // A relative name that leads out of the profile folder is refused with its own message, as is
    // a schedule path outside the schedule folder.
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("profile ../../Default")), error);
    EXPECT_EQ(error, QStringLiteral("The profile \"../../Default\" is not in the profile folder."));
    error.clear();
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("load /tmp/Week.sdl")), error);
    EXPECT_EQ(error, QStringLiteral("The schedule \"/tmp/Week.sdl\" is not in the schedule folder."));
    // This path leaves one log line instead of a box.
    Form->OpenFromCommandLine(QStringLiteral("profile"), QStringLiteral("Nope"));
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("does not exist")).size(), 1);
    // A file that is there but cannot be read is refused the same way.
    QFile bad(file("Profile/Bad.prf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a profile at all\r\n");
    bad.close();
    error.clear();
    // A file that exists but does not parse as a profile gives the "cannot be read" message.
    EXPECT_FALSE(Form->LoadProfile(file("Profile/Bad.prf"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("cannot be read"))) << error.toStdString();

    // The profile object, its file name, its bytes and the page count are all as they were before
    // the refused loads.
    EXPECT_EQ(Profile, current);
    EXPECT_EQ(ProfileFileName, file("Profile/Default.prf"));
    EXPECT_EQ(profileBytes(ProfileFileName), prf);
    EXPECT_EQ(Form->Pages()->PageCount(), 3);
    // The next auto-save writes the current state over the current profile, never defaults.
    Form->Profiles->RequestProfileAutoSave();
    orvanta::test::settleUntil([&] { return !Form->Profiles->tmrProfileSaver->isActive(); }, 4000);
    TProfileStd reread;
    reread.Read(ProfileFileName);
    ASSERT_EQ(reread.PlaylistTabs->Count(), 3);
    EXPECT_EQ(reread.PlaylistTabs->Items(2)->Caption, QStringLiteral("Evening"));
    EXPECT_EQ(reread.Volume, 640);
    // The auto-save wrote the cleared page 0, so the file has only the M3U header and no Sunrise.
    EXPECT_TRUE(profileBytes(file("Profile/Default_0.m3u")).contains("#EXTM3U"));
    EXPECT_FALSE(profileBytes(file("Profile/Default_0.m3u")).contains("Sunrise"));
}

TEST_F(ProfilesWindow, ChangesWithinTheDelayAreSavedOnce)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        Profile->AutoSavePrf = on;
        // The profile file is removed so that its reappearance marks the moment of a save.
        ASSERT_TRUE(QFile::remove(ProfileFileName));
        QElapsedTimer t;
        t.start();
        Form->Profiles->RequestProfileAutoSave();
        while (t.elapsed() < 1500)
            spin(20);
        // Made 1500 ms after the first request; had it restarted a delay of at least 1900 ms, the
        // file could not appear before about 3400 ms, past the 3000 ms bound.
        Form->Profiles->RequestProfileAutoSave(); // does not restart the delay
        while (!QFileInfo::exists(ProfileFileName) && t.elapsed() < 5000)
            spin(10);
        if (on) {
            ASSERT_TRUE(QFileInfo::exists(ProfileFileName));
            EXPECT_GE(t.elapsed(), 1900);
            EXPECT_LT(t.elapsed(), 3000);
            // After removing the file again, the loop waits until 5000 ms to show that the burst
            // caused only one write.
            ASSERT_TRUE(QFile::remove(ProfileFileName));
            while (t.elapsed() < 5000)
                spin(20);
        }
        // With auto-save off, no file appears at all.
        EXPECT_FALSE(QFileInfo::exists(ProfileFileName));
        // The file is put back for the next round.
        Profile->Save(ProfileFileName, true);
    }
}

TEST_F(ProfilesWindow, TheSettingsMenuSavesListsAndDeletesProfiles)
{
    // A name made only of forbidden characters is refused with one error box.
    answerNameDialog(QStringLiteral("\"*/:<>?\\|"));
    Form->Profiles->N33->trigger();
    ASSERT_EQ(Boxes.Shown.size(), 1);
    EXPECT_EQ(Boxes.Shown[0], QStringLiteral("Error: Profile name contains incorrect characters or empty."));

    // The slash is dropped from the name, so the profile is saved as LateShow.prf.
    answerNameDialog(QStringLiteral("Late/Show"));
    Form->Profiles->N33->trigger();
    EXPECT_TRUE(QFileInfo::exists(file("Profile/LateShow.prf")));
    spin(50);
    EXPECT_EQ(menuCaptions(Form->Profiles->Deleteprofile1), (QStringList{QStringLiteral("Default"), QStringLiteral("LateShow")}));
    EXPECT_TRUE(Form->Profiles->mLoadProfile->isEnabled());

    // Deleting removes the .prf file and its .bak, but the playlist files stay.
    for (const QString &name : {QStringLiteral("LateShow"), QStringLiteral("Default")}) {
        for (QAction *a : Form->Profiles->Deleteprofile1->actions())
            if (a->text() == name)
                a->trigger();
        spin(50);
        EXPECT_FALSE(QFileInfo::exists(file("Profile/") + name + QStringLiteral(".prf")));
        EXPECT_FALSE(QFileInfo::exists(file("Profile/") + name + QStringLiteral(".prf.bak")));
        EXPECT_TRUE(QFileInfo::exists(file("Profile/") + name + QStringLiteral("_0.m3u")));
    }
    // Once every profile is deleted, the load menu is disabled and the delete menu stays enabled.
    EXPECT_TRUE(Form->Profiles->Deleteprofile1->actions().isEmpty());
    EXPECT_FALSE(Form->Profiles->mLoadProfile->isEnabled());
    EXPECT_TRUE(Form->Profiles->Deleteprofile1->isEnabled());
    // Deleting the current profile leaves it current.
    EXPECT_EQ(ProfileFileName, file("Profile/LateShow.prf"));
    EXPECT_NE(Profile, nullptr);
}

} // namespace
