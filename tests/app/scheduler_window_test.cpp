// The scheduler in the running program: the left panel's "Scheduler" tab shows the page of the profile's
// schedule; an event added through the editor is announced over the next-track panel inside the announce
// time and fires at its time; its row blinks on the page; a sibling tool's new-event text opens the editor;
// the sweepers read the played history of the reports store, and their repeat protection opens from the
// Playlist menu.

#include "app/ui/broadcast_install.h"
#include "mainwindow/ui/plmain_stages.h"
#include "app/ui/scheduler_startup.h"
#include "services/broadcast/broadcast_services.h"
#include "controls/now_playing_bar.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_wndmsg.h"
#include "core/util/startup_log.h"
#include "mainwindow/onair/main_timer.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/items/item_texts.h"
#include "player/tracklist_unit.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/editor/pending_event_file.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/fillers/fillers.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/ui/fr_scheduler.h"
#include "scheduler/ui/frm_event.h"
#include "scheduler/ui/frm_fillers.h"
#include "scheduler/ui/scheduler_tree.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

using orvanta::scheduler::TEventFrm;
using orvanta::scheduler::TSchedulerFr;
using orvanta::scheduler::TSweeperRptFrm;

namespace {

// Runs AOnEditor on the event editor once it is up.
void whenEditorOpens(const std::function<void(TEventFrm &)> &AOnEditor)
{
    orvanta::test::whenModal<TEventFrm>(AOnEditor);
}

// The program on ":decode" outputs, as its main routine builds it: the data module, then the window and its
// stages, shown.
class SchedulerWindow : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        TrackList = true;
        openProgram(QStringLiteral("scheduler_window"));
        startSettings();
        SystemIni->PadDeviceLists();
        SystemIni->MixerFreq = 48000;
        for (int i = 0; i < SystemIni->OutputDevice->Count(); ++i) {
            TOutputDevice *d = SystemIni->OutputDevice->Items(i);
            d->Method = 0;
            d->DeviceID = QStringLiteral(":decode");
            d->DevType = TSoundDevice::odMixer;
        }
        for (int i = 0; i < SystemIni->Inputs->Count(); ++i) {
            SystemIni->Inputs->Items(i)->Method = -1;
            SystemIni->Inputs->Items(i)->KeepAlive = false;
        }
        Broadcast = std::make_unique<TBroadcastInstall>();
        Dm = std::make_unique<TdmPlayer>();
        createWindow();
        ASSERT_TRUE(showWindow(QSize(1280, 800), [this] { return Stages->FinishInitDone; }));
    }
    TSchedulerFr *page() const { return Form->LeftPanel->TabSheet4->findChild<TSchedulerFr *>(); }
    // Adds a "pause" event named AName through the page's editor, due ASeconds ahead (whole seconds); the
    // event, nullptr when none was added.
    TSchedule *addEventThroughEditor(const QString &AName, double ASeconds, TDateTime &ADue)
    {
        QDateTime dueAt = DateTimeToQt(StationNow() + ASeconds / 86400.0);
        dueAt.setTime(QTime(dueAt.time().hour(), dueAt.time().minute(), dueAt.time().second()));
        ADue = DateTimeFromQt(dueAt);
        const QTime dueTime = dueAt.time();
        whenEditorOpens([dueTime, AName](TEventFrm &F) {
            F._file->setEditText(QStringLiteral("pause"));
            F.edTaskName->clear();
            QTest::keyClicks(F.edTaskName, AName);
            F._time->setTime(dueTime);
            QTest::mouseClick(F.Button1, Qt::LeftButton);
        });
        const int before = scheduler().Events().Count();
        QTest::mouseClick(page()->btsadd, Qt::LeftButton);
        return scheduler().Events().Count() == before + 1 ? &scheduler().Events().At(before) : nullptr;
    }
    orvanta::scheduler::TScheduler &scheduler() const { return *RunningScheduler(); }
};

TEST_F(SchedulerWindow, TabShowsThePageAndAnEventAddedThroughTheEditorIsAnnouncedAndFires)
{
    TSchedulerFr *p = page();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, Stages->MainSchedulerFr());
    EXPECT_EQ(Form->LeftPanel->PageControl1->tabText(Form->LeftPanel->PageControl1->indexOf(Form->LeftPanel->TabSheet4)), QStringLiteral("Scheduler"));
    Form->LeftPanel->PageControl1->setCurrentWidget(Form->LeftPanel->TabSheet4);
    // The profile switched the scheduler on, and the page shows it.
    EXPECT_EQ(scheduler().State().SchedulerOn(), sosOn);
    EXPECT_EQ(p->cbSchedule->checkState(), Qt::Checked);
    ASSERT_TRUE(scheduler().TimerActive());

    // Twelve seconds ahead: past the five seconds a new event is left alone, inside the 10 s announce time.
    TDateTime due = 0;
    ASSERT_NE(addEventThroughEditor(QStringLiteral("Station ID"), 12.0, due), nullptr);
    ASSERT_EQ(scheduler().Events().Count(), 1);
    TSchedule &e = scheduler().Events().At(0);
    EXPECT_EQ(e.TaskName, QStringLiteral("Station ID"));
    EXPECT_EQ(p->Model().rowCount(), 1);
    orvanta::test::settleUntil([] { return false; }, 300);
    orvanta::test::saveScreenshots(*Form->LeftPanel->pnLeft, QStringLiteral("scheduler_tab"));

    // The announcement: over the next-track panel, with the time left, inside the announce time.
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->OnAir->lScheduleEventToStart->isVisible(); }, 12000));
    EXPECT_LE((due - StationNow()) * 86400.0, Profile->ScheduleAnnounceTime + 1.0);
    EXPECT_EQ(Form->OnAir->lScheduleEvent->Title(), QStringLiteral("Upcoming Event: Station ID"));
    // The time left follows with the next time-label update.
    const auto timeLeftShown = [this] {
        return Form->OnAir->lScheduleEventToStart->text().startsWith(QStringLiteral("00:00:"));
    };
    EXPECT_TRUE(orvanta::test::settleUntil(timeLeftShown, 2000))
        << Form->OnAir->lScheduleEventToStart->text().toStdString();
    EXPECT_FALSE(e.TimeToStart.isEmpty());
    orvanta::test::settleUntil([this] { return Form->OnAir->lScheduleEvent->isVisible(); }, 2000);
    orvanta::test::saveScreenshots(*Form, QStringLiteral("scheduler_announcement"));

    // The event fires at its time, not before, and the announcement goes.
    ASSERT_TRUE(orvanta::test::settleUntil([&e] { return e.WasStartedLast; }, 15000));
    EXPECT_GE((e.StartTime - due) * 86400.0, -0.01);
    EXPECT_LT((e.StartTime - due) * 86400.0, 2.0);
    EXPECT_TRUE(orvanta::test::settleUntil([this] { return !Form->OnAir->lScheduleEventToStart->isVisible() && !Form->OnAir->lScheduleEvent->isVisible(); },
                            3000));
}

// While an event flashes, the main timer alternates the rows' flash colour and every change reaches the
// page; the announcement covers the next-track bar, also after the top panel's style moved that bar.
TEST_F(SchedulerWindow, AFlashingRowBlinksAndTheAnnouncementCoversTheNextTrackBar)
{
    Profile->ScheduleAnnounceTime = 60;
    Form->LeftPanel->PageControl1->setCurrentWidget(Form->LeftPanel->TabSheet4);
    TDateTime due = 0;
    TSchedule *e = addEventThroughEditor(QStringLiteral("Top of the hour"), 40.0, due);
    ASSERT_NE(e, nullptr);
    // A new event is held as started for its first five seconds.
    ASSERT_TRUE(orvanta::test::settleUntil([e] { return e->Flashing; }, 8000));

    QList<TColor> painted;
    auto hook = std::make_unique<TEventHook>(page()->Tree()->viewport(), QEvent::Paint,
                                             [&painted](QEvent *) { painted << TSchedulerFr::FlashColor(); });
    int changes = 0;
    TColor last = TSchedulerFr::FlashColor();
    orvanta::test::settleUntil(
        [&changes, &last] {
            changes += TSchedulerFr::FlashColor() != last;
            last = TSchedulerFr::FlashColor();
            return false;
        },
        2500);
    hook.reset();
    EXPECT_GE(changes, 3);
    EXPECT_TRUE(painted.contains(clFlashRed) && painted.contains(clWindow)) << painted.size();
    EXPECT_GE(painted.size(), changes); // a repaint for every change, not only the once-a-second one

    TNowPlayingBar *bar = Form->OnAir->lScheduleEvent;
    const auto covers = [this, bar] {
        QWidget *top = Form->OnAir->pnNextTrack->childAt(Form->OnAir->lNextTrack->geometry().center());
        return bar->isVisible() && bar->geometry() == Form->OnAir->lNextTrack->geometry()
               && (top == bar || bar->isAncestorOf(top));
    };
    ASSERT_TRUE(orvanta::test::settleUntil(covers, 2000)) << bar->isVisible();
    orvanta::test::saveScreenshots(*Form->OnAir->pnTopBars, QStringLiteral("scheduler_announcement_bar"));
    const QRect full = Form->OnAir->lNextTrack->geometry();
    Form->ApplyNowPlayingStyle(-1); // minimal: lower and thinner bars
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->lNextTrack->geometry() != full && covers(); }, 3000))
        << bar->geometry().top() << " " << Form->OnAir->lNextTrack->geometry().top();
    orvanta::test::saveScreenshots(*Form->OnAir->pnTopBars, QStringLiteral("scheduler_announcement_bar_minimal"));
}

// Playlist > "Sweeper repeat protection..." edits the program-wide protection.
TEST_F(SchedulerWindow, PlaylistMenuOpensTheSweeperRepeatProtection)
{
    auto *item = Form->findChild<QAction *>(QStringLiteral("Sweeperrepeatprotection1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Sweeper repeat protection..."));
    EXPECT_TRUE(Form->mnPlaylist->actions().contains(item));
    PlayerIni->SwDoNotRepeatTrack = false;
    QString caption;
    orvanta::test::whenModal<TSweeperRptFrm>([&caption](TSweeperRptFrm &R) {
        caption = R.windowTitle();
        R.cbNoRptTrack->setChecked(true);
        R.uNoRptTrack->setValue(90);
        R.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    item->trigger();
    // The title the shipped English file gives it.
    EXPECT_EQ(caption, QStringLiteral("Sweeper Repeat Protection"));
    EXPECT_TRUE(PlayerIni->SwDoNotRepeatTrack);
    EXPECT_EQ(PlayerIni->SwDoNotRepeatTrackTime, 90);
}

TEST_F(SchedulerWindow, NewEventTextFromASiblingToolOpensTheEditorWithIt)
{
    ASSERT_NE(page(), nullptr);
    QString shown;
    whenEditorOpens([&shown](TEventFrm &F) {
        shown = F._file->currentText();
        QTest::mouseClick(F.Button2, Qt::LeftButton);
    });
    // The track-list dialog's "Create event..." takes the way of a sibling tool's new-event text.
    ASSERT_TRUE(TrackListEventHandler());
    TrackListEventHandler()(QStringLiteral("/music/jingle.mp3"));
    ASSERT_TRUE(orvanta::test::settleUntil([&shown] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown, QStringLiteral("/music/jingle.mp3"));
    EXPECT_EQ(scheduler().Events().Count(), 0); // cancelled
}

// The fillers' stand-in for the main player: a track is playing and a filler goes after it.
class FillerPlayer : public orvanta::scheduler::IFillerPlayer
{
public:
    bool Playing() const override { return true; }
    bool HasCurrentTrack() const override { return true; }
    int ToMixMs() const override { return 0; }
    qint64 NextTrackMs() const override { return -1; }
    int MixMarkMs() const override { return -1; }
    bool InsertAfterCurrent(const QString &AFile, bool) override
    {
        Inserted << AFile;
        return true;
    }
    QStringList Inserted;
};

TEST_F(SchedulerWindow, SweepersSkipOnePlayedWithinTheProtectionSpan)
{
    PlayerIni->SwDoNotRepeatTrack = true;
    PlayerIni->SwDoNotRepeatTrackTime = 60;
    PlayerIni->SweeperDelta = 1000;
    // The reports store records a play of the best-fitting sweeper 20 minutes ago.
    auto played = std::make_unique<TPlayedTrack>();
    played->T.Filename = QStringLiteral("/sweepers/fits.wav");
    played->TS = DateTimeToQt(StationNow() - 20.0 / 1440.0);
    orvanta::BroadcastServices()->AddPlayedTrack(std::move(played));

    orvanta::scheduler::TFillers &fillers = RunningSchedulerCommands()->Fillers();
    auto player = std::make_unique<FillerPlayer>();
    FillerPlayer *seen = player.get();
    fillers.Player = std::move(player);
    auto event = std::make_unique<TSchedule>();
    event->UseFillers = true;
    const auto filler = [](const QString &AFile, qint64 AMs) {
        TPlaylistEntry f;
        f.Filename = AFile;
        f.Duration = AMs;
        f.MixPoint = 0;
        return f;
    };
    event->FillerData.D = {filler(QStringLiteral("/sweepers/fits.wav"), 31000),
                           filler(QStringLiteral("/sweepers/longer.wav"), 40000)};
    TSchedule &e = scheduler().Events().Add(std::move(event));
    EXPECT_EQ(fillers.InsertFiller(e, 30000, StationNow()), 1);
    EXPECT_EQ(seen->Inserted, QStringList{QStringLiteral("/sweepers/longer.wav")});
    // Outside the span the best fit is allowed again.
    e.FillerData.FillerInserted = false;
    EXPECT_EQ(fillers.InsertFiller(e, 30000, StationNow() + 41.0 / 1440.0), 0);
}

} // namespace
