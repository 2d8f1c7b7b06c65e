// The main window's status bar and event-log list offscreen: the panels for each archive and broadcasting
// state (against fakes of the broadcasting seams), the broadcast and archive buttons, the scheduler and
// silence-detector panels, the event log's columns, colours, filter, menu and double click over a real
// event log, the relay strip, and grabs for a reviewer (also at device-pixel ratio 2).

#include "main_window_fixture.h"

#include "broadcast/reports/main_log.h"
#include "broadcast_services_stub.h"
#include "services/broadcast/stream_archive.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/status/status_panels.h"
#include "mainwindow/ui/log_list_model.h"
#include "mainwindow/ui/pbh_statusbar.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "null_scheduler_services.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "screenshots.h"
#include "recording_boxes.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <QPainter>

using namespace playertest;

namespace {

// SetArchiveMode records every mode in Modes and, on starting, stamps Started with TickCount64 so
// the recording panel counts from that call; stopping leaves Started as it was.
class StatusArchiveFake : public IStreamArchive
{
public:
    void SetArchiveMode(bool ARecord, bool, bool) override
    {
        Recording = ARecord;
        if (ARecord)
            Started = TickCount64();
        Modes << ARecord;
    }
    void SetStreamArchiveParams(const QString &, int) override {}
    // The window reads the archive state and start time straight from these fields, so a test can
    // also set them directly without a mode change.
    bool GetArchiveState() const override { return Recording; }
    qint64 GetRecordingStarted() const override { return Started; }
    bool Recording = false;
    qint64 Started = 0;
    QList<bool> Modes;
};

// Listener counts are fixed at 12 current and 30 peak; each encoder call is recorded as "start N",
// "stop N" or "kill N" so tests can compare the exact sequence.
class StatusBroadcastFake : public BroadcastServicesStub
{
public:
    int GetTotalListeners() override { return Current; }
    int GetPeakListeners() override { return Peak; }
    void StartEncoder(int AOutput) override { Calls << QStringLiteral("start %1").arg(AOutput); }
    void StopEncoder(int AOutput) override { Calls << QStringLiteral("stop %1").arg(AOutput); }
    void KillReconnectTimer(int AOutput) override { Calls << QStringLiteral("kill %1").arg(AOutput); }
    int Current = 12, Peak = 30;
    QStringList Calls;
};

class StatusBarWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A box is recorded as title and text joined by a colon, for example "Broadcast:" followed
        // by the confirmation text.
        Boxes.Format = QStringLiteral("%1:%2");
        // Rights are granted unless a test has added them to Refused, so a test can withdraw a
        // right halfway through.
        orvanta::SetPermissionCheck([this](TUACPerm ACap, bool) { return !Refused.contains(int(ACap)); });
        // The fakes are installed before OpenWindow so the window reads its states from them from
        // the start.
        orvanta::SetStreamArchive(&Archive);
        orvanta::SetBroadcastServices(&Broadcast);
        orvanta::SetSchedulerServices(&Scheduler);
        PlayerIni->MakeReport = false;
        // A fixed clock makes every log entry show the time 14:03:07, which the list test
        // compares; the log is attached to the status bar through OpenWindow's callback.
        Log.SetClock([] { return DateTimeFromQt(QDateTime(QDate(2026, 3, 1), QTime(14, 3, 7))); });
        Log.SetClock24h(1);
        OpenWindow(1100, 560, [this] { Form->MainStatus->AttachEventLog(&Log); });
        Form->show();
        spin(50);
    }
    void TearDown() override
    {
        // The window is torn down before the seams are cleared, so nothing reached during teardown
        // finds a null seam, and the globals no longer point at fakes that die with the fixture.
        MainWindowFixture::TearDown();
        orvanta::SetSchedulerServices(nullptr);
        orvanta::SetBroadcastServices(nullptr);
        orvanta::SetStreamArchive(nullptr);
    }
    // The status bar's panel at one of the sp indexes.
    TpbhStatusPanel *panel(int AIndex) { return Form->MainStatus->StatusBar1->Panel(AIndex); }
    QAction *filterAction(const char *AName) { return Form->findChild<QAction *>(QLatin1String(AName)); }
    // Selects the visible row whose title is ATitle.
    void selectTitle(const QString &ATitle)
    {
        for (int r = 0; r < Form->MainStatus->LogModel->rowCount(); ++r)
            if (Form->MainStatus->LogModel->index(r, 2).data().toString() == ATitle) {
                Form->MainStatus->lvReport->selectionModel()->clearSelection();
                Form->MainStatus->lvReport->setCurrentIndex(Form->MainStatus->LogModel->index(r, 0));
                return;
            }
        FAIL() << ATitle.toStdString();
    }

    StatusArchiveFake Archive;
    StatusBroadcastFake Broadcast;
    NullSchedulerServices Scheduler;
    QSet<int> Refused;
    TMainLog Log;
};

TEST_F(StatusBarWindow, ThePanelsShowEachArchiveAndBroadcastingState)
{
    // Broadcasting off, archive idle: no listener and no recording panel; the idle archive image.
    PlayerIni->bEnableBroadcast = false;
    // Each refresh is called by hand, as the panels and the archive button change only when these
    // run.
    Form->UpdateCaption();
    Form->OnAir->UpdateTimeLabels();
    Form->UpdateStreamArchiveButton();
    EXPECT_FALSE(panel(spListeners)->isVisible());
    EXPECT_FALSE(panel(spRecording)->isVisible());
    // The button's image 17 goes with the idle archive and 22 with recording, as the later checks
    // show.
    EXPECT_EQ(Form->tbStreamArchive->property("ImageIndex").toInt(), 17);
    EXPECT_EQ(panel(spRecording)->toolTip(), QStringLiteral("Recording"));
    EXPECT_EQ(panel(spListeners)->toolTip(), QStringLiteral("Listeners"));

    // Broadcasting on: the counts, as values of the shared words.
    PlayerIni->bEnableBroadcast = true;
    Form->UpdateCaption();
    Form->OnAir->UpdateTimeLabels();
    EXPECT_TRUE(panel(spListeners)->isVisible());
    // Each count is set between bars; the next test shows the owner-drawn panel drawing the counts
    // bold and the bars not at all.
    EXPECT_EQ(panel(spListeners)->text(), LangStrings[39] + QStringLiteral(": |12|  ") + LangStrings[40] + QStringLiteral(": |30|"));

    // Recording: the time since the start, under and over one hour, and the recording image.
    Archive.Recording = true;
    const struct
    {
        qint64 Ago;
        const char *Text;
    } times[] = {{61500, "01:01"}, {3599500, "59:59"}, {3600500, "1:00:00"}};
    for (const auto &t : times) {
        Archive.Started = TickCount64() - t.Ago;
        Form->OnAir->UpdateTimeLabels();
        EXPECT_TRUE(panel(spRecording)->isVisible());
        EXPECT_EQ(panel(spRecording)->text(), QString::fromLatin1(t.Text));
    }
    Form->UpdateStreamArchiveButton();
    EXPECT_EQ(Form->tbStreamArchive->property("ImageIndex").toInt(), 22);
    EXPECT_EQ(panel(spRecording)->ImageIndex(), siRecording);
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_status_broadcasting_recording"));
    orvanta::test::saveScreenshots(*Form->MainStatus->StatusBar1, QStringLiteral("status_bar_broadcasting_recording"));

    // Stopped again.
    Archive.Recording = false;
    PlayerIni->bEnableBroadcast = false;
    Form->UpdateCaption();
    Form->OnAir->UpdateTimeLabels();
    EXPECT_FALSE(panel(spRecording)->isVisible());
    EXPECT_FALSE(panel(spListeners)->isVisible());
}

TEST_F(StatusBarWindow, TheListenerPanelDrawsTheNumbersBold)
{
    PlayerIni->bEnableBroadcast = true;
    Form->UpdateCaption();
    Form->OnAir->UpdateTimeLabels();
    spin(20);
    TpbhStatusPanel *p = panel(spListeners);
    // Only an owner-drawn panel draws the two weights the comparison expects.
    ASSERT_TRUE(p->OwnerDraw);
    // The panel is fitted to its text.
    EXPECT_GE(p->width(), p->fontMetrics().horizontalAdvance(QStringLiteral("Current: 12  Peak: 30")));
    const QImage shot = p->grab().toImage();
    // No bar is drawn: the bars' columns would be dark pixels beside the numbers; compare with a rendering of
    // the text without bars in the two weights.
    QImage expected(shot.size(), shot.format());
    expected.setDevicePixelRatio(shot.devicePixelRatio());
    {
        QPainter painter(&expected);
        painter.fillRect(QRect(QPoint(0, 0), p->size()), Form->MainStatus->StatusBar1->PanelColor);
        painter.setPen(Form->MainStatus->StatusBar1->BorderColor);
        painter.drawRect(QRect(QPoint(0, 0), p->size()).adjusted(0, 0, -1, -1));
        painter.setPen(Form->MainStatus->StatusBar1->palette().color(QPalette::WindowText));
        QFont normal = Form->MainStatus->StatusBar1->font(), bold = normal;
        normal.setBold(false);
        bold.setBold(true);
        // Segments start 2 pixels in on a baseline 2 pixels plus the ascent down, each advancing x
        // by its own width, with the two counts bold.
        int x = 2;
        for (const auto &[text, isBold] : {std::pair{LangStrings[39] + QStringLiteral(": "), false}, std::pair{QStringLiteral("12"), true},
                                            std::pair{QStringLiteral("  ") + LangStrings[40] + QStringLiteral(": "), false},
                                            std::pair{QStringLiteral("30"), true}}) {
            painter.setFont(isBold ? bold : normal);
            painter.drawText(QPoint(x, 2 + QFontMetrics(painter.font()).ascent()), text);
            x += QFontMetrics(painter.font()).horizontalAdvance(text);
        }
    }
    // Any drawn bar or a wrong weight changes pixels and fails this exact comparison.
    EXPECT_EQ(shot, expected);
}

TEST_F(StatusBarWindow, BroadcastButtonStartsOnlyStoppedOutputsAndAsksBeforeTurningOff)
{
    // Three enabled outputs; output 2 has an encoder handle, so turning broadcasting on starts
    // only outputs 0 and 1, after a kill of -1.
    for (int i = 0; i < 3; ++i)
        PlayerIni->BOutputs->Add()->bEnabled = true;
    PlayerIni->BOutputs->Items(2)->hEncoder = 5;
    PlayerIni->bEnableBroadcast = false;
    // No confirmation to turn on, one to turn off; Boxes stays empty for the first click.
    PlayerIni->BroadcastOnConfirm = false;
    PlayerIni->BroadcastOffConfirm = true;
    Form->MainStatus->tbBroadcastOnClick();
    EXPECT_TRUE(PlayerIni->bEnableBroadcast);
    EXPECT_TRUE(Boxes.Shown.isEmpty());
    EXPECT_EQ(Broadcast.Calls, QStringList({QStringLiteral("kill -1"), QStringLiteral("start 0"), QStringLiteral("start 1")}));
    EXPECT_TRUE(panel(spListeners)->isVisible());
    EXPECT_TRUE(Form->tbBroadcastOn->isChecked());

    // No leaves everything as it is.
    Broadcast.Calls.clear();
    Boxes.Answer = orvanta::IDNO;
    Form->MainStatus->tbBroadcastOnClick();
    EXPECT_EQ(Boxes.Shown, QStringList{QStringLiteral("Broadcast:") + LangStrings[63]});
    EXPECT_TRUE(PlayerIni->bEnableBroadcast);
    EXPECT_TRUE(Broadcast.Calls.isEmpty());
    EXPECT_TRUE(Form->tbBroadcastOn->isChecked());

    // Yes turns it off with three encoder calls, hides the listeners and writes the event to the
    // log.
    Boxes.Answer = orvanta::IDYES;
    Form->MainStatus->tbBroadcastOnClick();
    EXPECT_FALSE(PlayerIni->bEnableBroadcast);
    EXPECT_EQ(Broadcast.Calls.size(), 3);
    EXPECT_FALSE(panel(spListeners)->isVisible());
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Broadcasting turned off")));

    // Without the settings right nothing happens.
    Refused << int(ucSettings);
    Broadcast.Calls.clear();
    Form->MainStatus->tbBroadcastOnClick();
    EXPECT_FALSE(PlayerIni->bEnableBroadcast);
    EXPECT_TRUE(Broadcast.Calls.isEmpty());
}

TEST_F(StatusBarWindow, StreamArchiveButtonAndMenu)
{
    QList<bool> dialogs;
    bool ok = false;
    // The dialog is recorded with its flag; on OK it sets StreamArchiveOn so the button finds the
    // archive turned on.
    Form->MainStatus->RunStreamArchiveDialog = [&](bool AOverride) {
        dialogs << AOverride;
        if (ok)
            PlayerIni->StreamArchiveOn = true;
        return ok;
    };
    Form->UpdateStreamArchiveButton();
    // Idle image, cancelled: recording stays off, the image unchanged.
    Form->tbStreamArchive->click();
    EXPECT_EQ(dialogs, QList<bool>{true});
    EXPECT_TRUE(Archive.Modes.isEmpty());
    EXPECT_EQ(Form->tbStreamArchive->property("ImageIndex").toInt(), 17);
    EXPECT_FALSE(Form->tbStreamArchive->isChecked());
    // OK: recording, the recording image.
    ok = true;
    Form->tbStreamArchive->click();
    EXPECT_EQ(Archive.Modes, QList<bool>{true});
    EXPECT_EQ(Form->tbStreamArchive->property("ImageIndex").toInt(), 22);
    // Clicked while recording: off without the dialog.
    Form->tbStreamArchive->click();
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_FALSE(PlayerIni->StreamArchiveOn);
    EXPECT_EQ(Form->tbStreamArchive->property("ImageIndex").toInt(), 17);
    // The menu item (Ctrl+T): the dialog without the preset.
    Form->MainStatus->Streamarchive1->trigger();
    EXPECT_FALSE(dialogs.last());
    EXPECT_EQ(Form->MainStatus->Streamarchive1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(Form->tbStreamArchive->property("ImageIndex").toInt(), 22);
    // Without the right: nothing.
    Refused << int(ucSettings);
    // With the right refused the click opens no dialog and the recording started by the menu item
    // goes on.
    Form->tbStreamArchive->click();
    EXPECT_EQ(dialogs.size(), 3);
    EXPECT_TRUE(Archive.Recording);
}

TEST_F(StatusBarWindow, SchedulerAndSilenceDetectorPanels)
{
    // A suspended scheduler in automatic mode shows its state text with a trailing space where "
    // [MAN]" would go.
    Scheduler.On = sosSuspended;
    Scheduler.ManualMode = false;
    Form->UpdateCaption();
    EXPECT_EQ(panel(spSchedule)->text(), QStringLiteral("Schedule: ") + LangStrings[7] + QLatin1Char(' '));
    // A double click turns a suspended scheduler on, and with manual mode set a running one off.
    Form->MainStatus->StatusBar1DblClick(spSchedule);
    EXPECT_EQ(Scheduler.On, sosOn);
    Scheduler.ManualMode = true;
    Form->MainStatus->StatusBar1DblClick(spSchedule);
    EXPECT_EQ(Scheduler.On, sosOff);
    EXPECT_EQ(panel(spSchedule)->text(), QStringLiteral("Schedule: ") + LangStrings[8] + QStringLiteral(" [MAN]"));
    EXPECT_EQ(panel(spSchedule)->ImageIndex(), siSwitchOff);
    Refused << int(ucScheduler);
    // Without the scheduler right a double click changes nothing.
    Form->MainStatus->StatusBar1DblClick(spSchedule);
    EXPECT_EQ(Scheduler.On, sosOff);

    // The silence detector's panel follows Profile->QOn in text and image; a double click toggles
    // it, unless the settings right is refused.
    Profile->QOn = false;
    Form->UpdateCaption();
    EXPECT_EQ(panel(spSilence)->text(), LangStrings[5] + QStringLiteral(": ") + LangStrings[8]);
    EXPECT_EQ(panel(spSilence)->ImageIndex(), siSwitchOff);
    Form->MainStatus->StatusBar1DblClick(spSilence);
    EXPECT_TRUE(Profile->QOn);
    EXPECT_EQ(panel(spSilence)->text(), LangStrings[5] + QStringLiteral(": ") + LangStrings[7]);
    EXPECT_EQ(panel(spSilence)->ImageIndex(), siSwitchOn);
    Refused << int(ucSettings);
    Form->MainStatus->StatusBar1DblClick(spSilence);
    EXPECT_TRUE(Profile->QOn);
    // Put back off so the profile leaves the test as it started.
    Profile->QOn = false;
}

TEST_F(StatusBarWindow, TheEventLogListItsColumnsColoursFilterAndCommands)
{
    // Four entries of four kinds; the error's file name DB_LOG and its "See log" title lead the
    // double click to the database log below.
    Log.Log(QStringLiteral("Track A"), rtPlayback, QStringLiteral("/music/a.mp3"), nullptr);
    Log.Log(QStringLiteral("Database error: gone. See log"), rtError, QStringLiteral("DB_LOG"), nullptr);
    Log.Log(QStringLiteral("Started"), rtSystem, QString(), nullptr);
    Log.Log(QStringLiteral("Event run"), rtScheduler, QString(), nullptr);
    TLogListModel *m = Form->MainStatus->LogModel;
    ASSERT_EQ(m->rowCount(), 4);
    const QStringList headers{QStringLiteral("Time"), QStringLiteral("Date"), QStringLiteral("Title"), QStringLiteral("File name")};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
    // Only Time and Title are shown; Date and File name stay in the model but are hidden.
    EXPECT_FALSE(Form->MainStatus->lvReport->isColumnHidden(0));
    EXPECT_TRUE(Form->MainStatus->lvReport->isColumnHidden(1));
    EXPECT_FALSE(Form->MainStatus->lvReport->isColumnHidden(2));
    EXPECT_TRUE(Form->MainStatus->lvReport->isColumnHidden(3));
    EXPECT_EQ(Form->MainStatus->lvReport->accessibleName(), QStringLiteral("Event log"));
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("14:03:07"));
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("Track A"));
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("/music/a.mp3"));
    // Ordinary rows carry no foreground colour and use the view's default; error rows are red.
    EXPECT_FALSE(m->index(0, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(m->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // The menu's file commands follow the selection.
    Form->MainStatus->lvReport->selectionModel()->clearSelection();
    // With no selection the file commands are hidden; a system row without a file also hides them,
    // and a playback row shows them.
    Form->MainStatus->LogMenuPopup();
    EXPECT_FALSE(Form->MainStatus->Openfilelocation1->isVisible());
    selectTitle(QStringLiteral("Started"));
    Form->MainStatus->LogMenuPopup();
    EXPECT_FALSE(Form->MainStatus->CueBench1->isVisible());
    selectTitle(QStringLiteral("Track A"));
    Form->MainStatus->LogMenuPopup();
    EXPECT_TRUE(Form->MainStatus->Openfilelocation1->isVisible());
    EXPECT_TRUE(Form->MainStatus->CueBench1->isVisible());
    Form->MainStatus->Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Track A"));

    // Double clicks: the database log, the pre-listen window, nothing.
    QStringList opened, prelistened;
    Form->ShellMenus->OpenWithShell = [&](const QUrl &U) { opened << U.toLocalFile(); };
    Form->MainStatus->PrelistenFile = [&](const QString &F) { prelistened << F; };
    selectTitle(QStringLiteral("Database error: gone. See log"));
    // The error row opens the database log in the data folder, the playback row pre-listens its
    // file, and the system row does nothing, so the total stays at two.
    Form->MainStatus->lvReportDblClick();
    EXPECT_EQ(opened, QStringList{DataFolder + QStringLiteral("Log/databaselog.txt")});
    selectTitle(QStringLiteral("Track A"));
    Form->MainStatus->lvReportDblClick();
    EXPECT_EQ(prelistened, QStringList{QStringLiteral("/music/a.mp3")});
    selectTitle(QStringLiteral("Started"));
    Form->MainStatus->lvReportDblClick();
    EXPECT_EQ(opened.size() + prelistened.size(), 2);

    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_event_log"));

    // "Errors" takes the mark from "All" and leaves only the error rows.
    filterAction("Errors1")->trigger();
    EXPECT_FALSE(filterAction("All1")->isChecked());
    EXPECT_TRUE(filterAction("Errors1")->isChecked());
    EXPECT_EQ(Log.Filter(), rfErrors);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("Database error: gone. See log"));
    filterAction("Scheduler1")->trigger();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("Event run"));
    filterAction("All1")->trigger();
    EXPECT_EQ(m->rowCount(), 4);
}

TEST_F(StatusBarWindow, TheLogKeepsItsRowsValidWhenItTrimsOldEntries)
{
    // 1305 lines, every seventh an error; the list keeps at most 1300 rows, the newest last, and
    // every remaining row still has its entry after trimming.
    for (int i = 0; i < 1305; ++i)
        Log.Log(QStringLiteral("Line %1").arg(i), i % 7 == 0 ? rtError : rtPlayback, QString(), nullptr);
    Form->MainStatus->lvReport->scrollToBottom();
    spin(20);
    TLogListModel *m = Form->MainStatus->LogModel;
    EXPECT_LE(m->rowCount(), 1300);
    EXPECT_EQ(m->index(m->rowCount() - 1, 2).data().toString(), QStringLiteral("Line 1304"));
    for (int r = 0; r < m->rowCount(); ++r)
        ASSERT_NE(m->Entry(r), nullptr);
}

// New lines scroll into view while the list shows its end; a reader who scrolled up keeps his place.
TEST_F(StatusBarWindow, TheEventLogFollowsNewLinesUnlessScrolledUp)
{
    QScrollBar *bar = Form->MainStatus->lvReport->verticalScrollBar();
    // The last row counts as shown when its rectangle is valid and lies wholly inside the
    // viewport.
    const auto lastRowShown = [&] {
        const int last = Form->MainStatus->LogModel->rowCount() - 1;
        const QRect r = Form->MainStatus->lvReport->visualRect(Form->MainStatus->LogModel->index(last, 0));
        return r.isValid() && Form->MainStatus->lvReport->viewport()->rect().contains(r);
    };
    // Each line gets its own event-loop turn, so the list follows every line as it arrives.
    for (int i = 0; i < 60; ++i) {
        Log.Log(QStringLiteral("Line %1").arg(i), rtPlayback, QString(), nullptr);
        spin(1);
    }
    spin(20);
    ASSERT_GT(bar->maximum(), 0) << "more lines than the list shows";
    EXPECT_TRUE(lastRowShown());
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled to the top, a new line must leave the place unchanged.
    bar->setValue(0);
    Log.Log(QStringLiteral("While reading"), rtPlayback, QString(), nullptr);
    spin(20);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(lastRowShown());

    // Back at the end, following starts again.
    bar->setValue(bar->maximum());
    Log.Log(QStringLiteral("Back at the end"), rtPlayback, QString(), nullptr);
    spin(20);
    EXPECT_TRUE(lastRowShown());
}

TEST_F(StatusBarWindow, TheRelayStripHidesWithoutARelay)
{
    Form->MainStatus->lbRelayStatus->setText(QStringLiteral("stale"));
    Form->MainStatus->lbRelayStatus->setVisible(true);
    // With no relay the timer hides the strip and empties its text; the strip lives on the
    // now-playing bar.
    Form->MainStatus->tmrRelayStatusTimer();
    EXPECT_FALSE(Form->MainStatus->lbRelayStatus->isVisible());
    EXPECT_EQ(Form->MainStatus->lbRelayStatus->text(), QString());
    EXPECT_EQ(Form->MainStatus->lbRelayStatus->parentWidget(), Form->OnAir->NPBar);
    EXPECT_EQ(Form->MainStatus->Stoprelaying1->text(), QStringLiteral("Stop relaying"));
    Form->UpdateRelayTitle(QStringLiteral("Live from the studio"));
    EXPECT_EQ(Form->MainStatus->lbRelayStatus->toolTip(), QStringLiteral("Live from the studio"));
}

// The status bar on a screen of device-pixel ratio 2 (the suite runs with QT_SCALE_FACTOR=2).
class StatusBarHiDpi : public StatusBarWindow
{
};

TEST_F(StatusBarHiDpi, GrabsTheStatusBarAtRatioTwo)
{
    // Skipped unless the scale factor is 2, as the ratio and grab size checks depend on it.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("2"))
        GTEST_SKIP() << "runs on a screen of ratio 2 (QT_SCALE_FACTOR=2)";
    PlayerIni->bEnableBroadcast = true;
    Archive.Recording = true;
    // 75000 ms since the start shows as "01:15".
    Archive.Started = TickCount64() - 75000;
    Form->UpdateCaption();
    Form->OnAir->UpdateTimeLabels();
    spin(50);
    EXPECT_EQ(Form->devicePixelRatio(), 2.0);
    EXPECT_TRUE(panel(spListeners)->isVisible());
    EXPECT_EQ(panel(spRecording)->text(), QStringLiteral("01:15"));
    const QImage shot = Form->MainStatus->StatusBar1->grab().toImage();
    // At ratio 2 the grab has twice the widget's size in pixels.
    EXPECT_EQ(shot.size(), Form->MainStatus->StatusBar1->size() * 2);
    // Saved beside the other screenshots, two folders above the test program, for a reviewer to
    // look at.
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/status_bar_hidpi_native.png"));
    Form->grab().toImage().save(QCoreApplication::applicationDirPath()
                                + QStringLiteral("/../../screenshots/main_window_status_hidpi_native.png"));
}

} // namespace
