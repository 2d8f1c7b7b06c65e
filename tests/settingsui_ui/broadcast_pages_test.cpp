// The Silence Detector, Broadcast, Log Files and Video pages of the settings dialog offscreen: what OK
// stores for what the operator did (and nothing for what he left), the outputs list (its rows, the status
// timer, ticking an output, deleting one with its listener statistics), the HTTP targets changing at once,
// the video plug-in's state. End to end: an output added in the editor from the main window's settings
// connects to a local icecast2 and shows "active". Grabs of each page.

#include "audio/device/audio_devlists.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/outputs/bo_module.h"
#include "broadcast/stats/ov_stats.h"
#include "broadcast/ui/frm_encoderedit.h"
#include "broadcast/ui/frm_httprequest.h"
#include "broadcast_services_stub.h"
#include "controls/mz_accessible_controls.h"
#include "core/settings/com_httpreq.h"
#include "main_window_fixture.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/core/ov_wndproc.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "settingsui/ui/broadcast_pages.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "stream_test_server.h"
#include "sub_dialogs_util.h"
#include "require_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <functional>

using sdtest::clickIndicator;
using sdtest::showSettingsPage;
using sdtest::typeNumber;

namespace {

// Clicks the check box of row ARow.
void tickRow(QTreeWidget *AList, int ARow)
{
    // Asks the style for where the check indicator sits in the row, so the click lands on the box
    // and not on the text, whatever the style.
    QStyleOptionViewItem opt;
    opt.initFrom(AList);
    opt.rect = AList->visualRect(AList->model()->index(ARow, 0));
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = AList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, AList);
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, box.center());
}

// Records the outputs started and stopped.
class RecordingServices : public BroadcastServicesStub
{
public:
    // Installs itself as the broadcast services for its lifetime. The destructor uninstalls it, so
    // the pages never call a destroyed object.
    RecordingServices() { orvanta::SetBroadcastServices(this); }
    ~RecordingServices() override { orvanta::SetBroadcastServices(nullptr); }
    // The output number is recorded as passed, so the second row of the list shows up as "start 1"
    // or "stop 1".
    void StartEncoder(int AOutput) override { Calls << QStringLiteral("start %1").arg(AOutput); }
    void StopEncoder(int AOutput) override { Calls << QStringLiteral("stop %1").arg(AOutput); }
    QStringList Calls;
};

class BroadcastPagesTest : public sdtest::SettingsDialogFixture
{
protected:
    template <typename T>
    static T *child(QWidget &ADlg, const char *AName)
    {
        // A missing child is reported as a failure that names it.
        T *w = ADlg.findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(w, nullptr) << AName;
        return w;
    }
    // Button1 is OK and Button3 is Cancel.
    static void ok(TfrmSettings &ADlg) { QTest::mouseClick(child<QPushButton>(ADlg, "Button1"), Qt::LeftButton); }
    static void cancel(TfrmSettings &ADlg) { QTest::mouseClick(child<QPushButton>(ADlg, "Button3"), Qt::LeftButton); }
    static void keys(QWidget *AWidget, Qt::Key AKey, int ACount)
    {
        AWidget->setFocus();
        for (int i = 0; i < ACount; ++i)
            QTest::keyClick(AWidget, AKey);
    }
    static QTreeWidget *outputs(TfrmSettings &ADlg) { return child<QTreeWidget>(ADlg, "lvEncoders"); }
    // Selects row ARow of the outputs list by mouse.
    static void clickRow(TfrmSettings &ADlg, int ARow)
    {
        QTreeWidget *list = outputs(ADlg);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(ARow)).center());
    }
    // Appends an output to the player's list with the given server, format and bitrate. By default
    // it is unticked.
    TBroadcastOutput *addOutput(const char *AServer, int AFormat, int ABitrate, bool AEnabled = false)
    {
        TBroadcastOutput *o = Player.BOutputs->Add();
        o->sServer = QString::fromLatin1(AServer);
        o->iFormat = AFormat;
        o->iBitrate = ABitrate;
        o->bEnabled = AEnabled;
        return o;
    }
    // The plug-in's line as libVLC loads or not.
    void checkVideoPage()
    {
        TfrmSettings dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        showSettingsPage(dlg, 9);
        // Exactly one of the two labels is visible, depending on whether the plug-in loads. The
        // packages label names the packages in either case, and the grab's name follows the same
        // choice.
        const bool installed = IsVideoPluginInstalled();
        EXPECT_EQ(child<QLabel>(dlg, "lbPluginInstalled")->isVisible(), installed);
        auto *packages = child<QLabel>(dlg, "lbVideoPackages");
        EXPECT_EQ(packages->isVisible(), !installed);
        EXPECT_TRUE(packages->text().contains(QStringLiteral("libvlc5 and vlc-plugin-base")));
        orvanta::test::saveScreenshots(dlg, installed ? QStringLiteral("settings_video")
                                                      : QStringLiteral("settings_video_no_plugin"));
    }
};

} // namespace

TEST_F(BroadcastPagesTest, OkStoresWhatTheOperatorChangedOnEachPage)
{
    // Stored sets the settings before the dialog opens, Operator acts on the open page, and Expect
    // checks the settings after OK.
    struct Case
    {
        const char *Name;
        int Page, Child;
        std::function<void()> Stored;
        std::function<void(TfrmSettings &)> Operator;
        std::function<void(const TfrmSettings &)> Expect;
    };
    const Case cases[] = {
        {"the interval bar at 75 shows one minute and 15 seconds", 6, -1, [&] { Prof.QInterval = 60; },
         [&](TfrmSettings &d) {
             // The stored interval of 60 shows as "1 m 00 s". Fifteen presses of the right arrow
             // move the bar to 75, which shows "1 m 15 s", so each step is one second.
             EXPECT_EQ(child<QLabel>(d, "Label5")->text(), QStringLiteral("1 m 00 s"));
             keys(child<QSlider>(d, "tbTime"), Qt::Key_Right, 15);
             EXPECT_EQ(child<QLabel>(d, "Label5")->text(), QStringLiteral("1 m 15 s"));
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Prof.QInterval, 75); }},
        {"a silence action outside the choices shows the first and stays", 6, -1, [&] { Prof.QAction = 0; },
         [&](TfrmSettings &d) { EXPECT_TRUE(child<QRadioButton>(d, "RadioButton1")->isChecked()); },
         [&](const TfrmSettings &) { EXPECT_EQ(Prof.QAction, 0); }},
        {"the third silence action stores 3 and the threshold its amplitude", 6, -1,
         [&] {
             Prof.QAction = 2;
             Prof.QThreshold = 0.01;
         },
         [&](TfrmSettings &d) {
             EXPECT_TRUE(child<QRadioButton>(d, "RadioButton2")->isChecked());
             // The threshold shows in decibels: 20·log10(0.01) = -40. Typing -50 stores
             // 10^(-50/20) ≈ 0.0031623.
             EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "uQThreshold")->value(), -40.0);
             QRadioButton *third = child<QRadioButton>(d, "RadioButton3");
             // The click lands at the left edge, on the radio indicator. The third button stores
             // 3, just as action 2 showed the second button.
             QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(6, third->height() / 2));
             typeNumber(child<QDoubleSpinBox>(d, "uQThreshold"), QStringLiteral("-50"));
         },
         [&](const TfrmSettings &) {
             EXPECT_EQ(Prof.QAction, 3);
             EXPECT_NEAR(Prof.QThreshold, 0.0031623, 1e-6);
         }},
        {"a new broadcast source restarts the outputs; the title format stays", 7, -1,
         [&] { Player.BroadcastSource = 0; },
         [&](TfrmSettings &d) { keys(child<QComboBox>(d, "cbEncSrc"), Qt::Key_Down, 1); },
         [&](const TfrmSettings &d) {
             EXPECT_EQ(Player.BroadcastSource, 1);
             EXPECT_TRUE(d.Run.EncoderSrcChanged);
             EXPECT_FALSE(d.Run.EncoderTitleFormatChanged);
         }},
        {"\"On track start\" hides the period; a new title format is sent again", 7, 0,
         [&] {
             Player.BroadcastTitleUpdateType = 1;
             Player.BroadcastTitleUpdatePeriod = 30;
         },
         [&](TfrmSettings &d) {
             auto *period = child<QSpinBox>(d, "nbMetaUpdatePeriod");
             EXPECT_TRUE(period->isVisible());
             EXPECT_EQ(period->suffix(), QStringLiteral(" sec"));
             // Moving from type 1 up to type 0 ("On track start") hides the period box. The stored
             // period of 30 stays unchanged.
             keys(child<QComboBox>(d, "cbTitleUpdatePeriod"), Qt::Key_Up, 1);
             EXPECT_FALSE(period->isVisible());
             auto *format = child<QLineEdit>(d, "edTitleFormat");
             format->setFocus();
             format->selectAll();
             QTest::keyClicks(format, QStringLiteral("%artist"));
         },
         [&](const TfrmSettings &d) {
             EXPECT_EQ(Player.BroadcastTitleUpdateType, 0);
             EXPECT_EQ(Player.BroadcastTitleUpdatePeriod, 30);
             EXPECT_EQ(Player.BroadcastTitleFormat, QStringLiteral("%artist"));
             EXPECT_TRUE(d.Run.EncoderTitleFormatChanged);
             EXPECT_FALSE(d.Run.EncoderSrcChanged);
         }},
        {"the export group is usable only while the export is on", 8, -1,
         [&] {
             Player.bEnableExport = false;
             Player.iExportFormat = 0;
         },
         [&](TfrmSettings &d) {
             // Every control of the export group is disabled while export is off, and all of them
             // become enabled once chExportTitle is ticked.
             const char *const group[] = {"edExportFile", "Button11", "rgExportFormat", "chIncludeNextTrack",
                                          "chExportArtwork", "edArtworkFN", "btExportArtworkSelect", "cbFTPOn",
                                          "btFTPSettings"};
             for (const char *name : group)
                 EXPECT_FALSE(child<QWidget>(d, name)->isEnabled()) << name;
             clickIndicator(child<QCheckBox>(d, "chExportTitle"));
             for (const char *name : group)
                 EXPECT_TRUE(child<QWidget>(d, name)->isEnabled()) << name;
             QRadioButton *txt = child<QRadioButton>(d, "rgExportFormat1");
             QTest::mouseClick(txt, Qt::LeftButton, {}, QPoint(6, txt->height() / 2));
         },
         [&](const TfrmSettings &) {
             EXPECT_TRUE(Player.bEnableExport);
             EXPECT_EQ(Player.iExportFormat, 1);
         }},
        {"a monitor beyond the screens shows the first and stays", 9, -1, [&] { Player.iVideoMonitorNum = 5; },
         [&](TfrmSettings &d) {
             auto *monitors = child<QComboBox>(d, "cbVideoMonitors");
             EXPECT_EQ(monitors->currentIndex(), 0);
             // Stored monitor 5 is past the screens, so the combo shows index 0. Since the
             // operator did not touch it, 5 is stored back.
             EXPECT_TRUE(monitors->currentText().startsWith(QStringLiteral("Monitor 1 ("))) << monitors->currentText().toStdString();
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.iVideoMonitorNum, 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Stored();
        TfrmSettings dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // A Child of -1 means the page's first inner page. CurrentInnerPage counts from one above
        // Child, so -1 gives 0 and 0 gives 1.
        showSettingsPage(dlg, c.Page, c.Child);
        ASSERT_EQ(dlg.CurrentPage(), c.Page);
        ASSERT_EQ(dlg.CurrentInnerPage(), c.Child + 1);
        c.Operator(dlg);
        ok(dlg);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        c.Expect(dlg);
    }
}

TEST_F(BroadcastPagesTest, OutputRowsAndTheirStatusOnTheTimer)
{
    Player.bEnableBroadcast = true;
    addOutput("main.example:8000/live", 0, 128)->sDisplayName = QStringLiteral("Main stream");
    addOutput("radio.example:8000/mp3", 0, 128, true);
    addOutput("radio.example:8000/flac", 4, 0, true);
    // This thread is never started. Only its address is set as an output's reader, and the status
    // timer reads that.
    QThread reader;
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showSettingsPage(dlg, 7);
    QTreeWidget *list = outputs(dlg);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // A row shows its display name when it has one, and otherwise its format, its bitrate with k,
    // and the server. The FLAC output has bitrate 0, so nothing comes between the two spaces and
    // the bracket.
    const QString rows[] = {QStringLiteral("1. Main stream"), QStringLiteral("2. MP3 128k (radio.example:8000/mp3)"),
                            QStringLiteral("3. FLAC  (radio.example:8000/flac)")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(1), rows[i]);
        EXPECT_EQ(list->topLevelItem(i)->text(2), QStringLiteral("n/a"));
    }
    // Each row's tick follows its output's bEnabled.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);

    // The timer: off, waiting for its connection (red), connected (green).
    {
        // The reader is set under the broadcast lock, because the status timer reads it.
        orvanta::BroadcastLocker lock;
        Player.BOutputs->Items(2)->ReaderThrd = &reader;
    }
    const auto status = [&](int ARow) { return list->topLevelItem(ARow)->text(2); };
    // "n/a" lasts until the timer's first tick. After that, an unticked output shows "off", a
    // ticked one without a reader shows "connecting" in red, and one with a reader shows "active"
    // in green.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return status(0) != QLatin1String("n/a"); }, 2000));
    EXPECT_EQ(status(0), QStringLiteral("off"));
    EXPECT_EQ(status(1), QStringLiteral("connecting"));
    EXPECT_EQ(list->topLevelItem(1)->foreground(2).color(), QColor(Qt::red));
    EXPECT_EQ(status(2), QStringLiteral("active"));
    EXPECT_EQ(list->topLevelItem(2)->foreground(2).color(), QColor(0, 128, 0));
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_broadcast"));
    {
        orvanta::BroadcastLocker lock;
        // The readers are swapped to check that each row follows its own output on the next ticks.
        // They are cleared afterwards so that no output points at the thread once it is destroyed.
        Player.BOutputs->Items(2)->ReaderThrd = nullptr;
        Player.BOutputs->Items(1)->ReaderThrd = &reader;
    }
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return status(1) == QLatin1String("active"); }, 2000));
    EXPECT_EQ(status(2), QStringLiteral("connecting"));
    {
        orvanta::BroadcastLocker lock;
        Player.BOutputs->Items(1)->ReaderThrd = nullptr;
    }
    // The advanced panel shows the proxy and the custom encoders.
    auto *custom = child<QPushButton>(dlg, "btCustomEncoders");
    // The custom encoders button and the proxy box stay hidden until the advanced panel is opened.
    EXPECT_FALSE(custom->isVisible());
    QTest::mouseClick(child<QPushButton>(dlg, "btBrAdvanced"), Qt::LeftButton);
    EXPECT_TRUE(custom->isVisible());
    EXPECT_TRUE(child<QLineEdit>(dlg, "edBroadcastProxy")->isVisible());
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_broadcast_advanced"));

    // A drop moves the output and renumbers the rows.
    dlg.findChild<TBroadcastPages *>(QStringLiteral("BroadcastPages"))->MoveOutput(2, 0);
    // Moving output 2 to 0 reorders the outputs themselves, so the FLAC output is first, and every
    // row is renumbered from 1.
    EXPECT_EQ(Player.BOutputs->Items(0)->iFormat, 4);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("1. FLAC  (radio.example:8000/flac)"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("2. Main stream"));
    cancel(dlg);
}

TEST_F(BroadcastPagesTest, TickingAnOutputStartsOrStopsItAtOnce)
{
    RecordingServices services;
    struct Case
    {
        const char *Name;
        // Enabled is the output's bEnabled before the tick.
        bool Enabled;       // the output's state before
        bool Broadcasting;  // "Broadcasting enabled" as the dialog shows it
        QStringList Calls;  // made at once
    };
    const Case cases[] = {
        {"unticking a running output stops it", true, true, {QStringLiteral("stop 1")}},
        {"unticking stops it while broadcasting is off too", true, false, {QStringLiteral("stop 1")}},
        {"ticking starts it while broadcasting is on in the dialog", false, true, {QStringLiteral("start 1")}},
        {"ticking while broadcasting is off in the dialog starts nothing", false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Player.BOutputs->Clear();
        addOutput("a.example:8000/a", 0, 64, true);
        addOutput("b.example:8000/b", 0, 64, c.Enabled);
        // Stored the other way round: what counts is the box in the dialog.
        Player.bEnableBroadcast = !c.Broadcasting;
        services.Calls.clear();
        TfrmSettings dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        showSettingsPage(dlg, 7);
        clickIndicator(child<QCheckBox>(dlg, "cbBroadcast"));
        // Row 1 is the second output. Only that output changes, and the first stays ticked.
        tickRow(outputs(dlg), 1);
        EXPECT_EQ(services.Calls, c.Calls);
        EXPECT_EQ(Player.BOutputs->Items(1)->bEnabled, !c.Enabled);
        EXPECT_TRUE(Player.BOutputs->Items(0)->bEnabled);
        // The change is the output's at once: Cancel keeps it.
        cancel(dlg);
        EXPECT_EQ(Player.BOutputs->Items(1)->bEnabled, !c.Enabled);
        // Cancel drops the dialog's broadcasting box, so the stored value is still the one set
        // before the dialog opened.
        EXPECT_EQ(Player.bEnableBroadcast, !c.Broadcasting);
    }
}

TEST_F(BroadcastPagesTest, DeletingAnOutputDeletesItsStatisticsEvenOnCancel)
{
    // The real broadcast services are used here, so that deleting an output reaches the statistics
    // database.
    orvanta::InstallBroadcastServices();
    TBroadcastServices *services = orvanta::InstalledBroadcastServices();
    services->StartStats();
    ASSERT_NE(services->StatsDatabase(), nullptr);
    TBroadcastOutput *kept = addOutput("a.example:8000/a", 0, 64);
    TBroadcastOutput *gone = addOutput("b.example:8000/b", 0, 64);
    const QString keptId = kept->EncoderID, goneId = gone->EncoderID;
    ASSERT_NE(keptId, goneId);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(services->StatsDatabase()->DBPath());
        ASSERT_TRUE(db.open());
    }
    const auto rows = [](const QString &AId) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("raw")));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM stats WHERE eid=?"));
        q.addBindValue(AId);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    // One row is written for the kept output and two for the one that goes.
    for (const QString &id : {keptId, goneId, goneId}) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("raw")));
        q.prepare(QStringLiteral("INSERT INTO stats VALUES (?, 3, 45000, 12, 5)"));
        q.addBindValue(id);
        ASSERT_TRUE(q.exec());
    }
    ASSERT_EQ(rows(goneId), 2);

    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showSettingsPage(dlg, 7);
    // Row 1 is the output that is to go.
    clickRow(dlg, 1);
    // Answered No: nothing goes.
    Boxes.Answer = orvanta::IDNO;
    QTest::mouseClick(child<QPushButton>(dlg, "BitBtn3"), Qt::LeftButton);
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].startsWith(QStringLiteral("Are you sure?")));
    EXPECT_TRUE(Boxes.Texts[0].contains(QStringLiteral("statistics are deleted at once"))) << Boxes.Texts[0].toStdString();
    EXPECT_EQ(Boxes.Captions[0], QStringLiteral("Delete"));
    EXPECT_EQ(Player.BOutputs->Count(), 2);
    EXPECT_EQ(rows(goneId), 2);

    Boxes.Answer = orvanta::IDYES;
    QTest::mouseClick(child<QPushButton>(dlg, "BitBtn3"), Qt::LeftButton);
    // Answering Yes removes the output and its statistics at once. Cancel afterwards restores
    // neither.
    cancel(dlg);
    ASSERT_EQ(Player.BOutputs->Count(), 1);
    EXPECT_EQ(Player.BOutputs->Items(0)->EncoderID, keptId);
    EXPECT_EQ(outputs(dlg)->topLevelItemCount(), 1);
    EXPECT_EQ(rows(goneId), 0);
    EXPECT_EQ(rows(keptId), 1);

    QSqlDatabase::database(QStringLiteral("raw")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    services->StopStats();
    orvanta::RemoveBroadcastServices();
}

TEST_F(BroadcastPagesTest, HttpTargetsChangeAtOnceAndStayOnCancel)
{
    Player.HTTPReq->Add()->URL = QStringLiteral("http://first.example/np");
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showSettingsPage(dlg, 8);
    auto *list = child<QListWidget>(dlg, "lvHTTPRequests");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);

    // The editor opens modally, so its handler is registered before the click on BitBtn4 that
    // opens it. The handler types the address and presses OK.
    orvanta::test::whenModal<TFrmHttpRequest>([](TFrmHttpRequest &ATarget) {
        ATarget.edHttpUrl->setFocus();
        QTest::keyClicks(ATarget.edHttpUrl, QStringLiteral("http://second.example/np?t=%title"));
        QTest::mouseClick(ATarget.btOK, Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(dlg, "BitBtn4"), Qt::LeftButton);
    ASSERT_EQ(Player.HTTPReq->Count(), 2);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("http://second.example/np?t=%title"));

    // Unticking the first target disables it at once.
    list->setFocus();
    list->setCurrentRow(0);
    // Space toggles the current row's tick. The target's Enabled changes without waiting for OK.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(Player.HTTPReq->Items(0)->Enabled);
    EXPECT_TRUE(Player.HTTPReq->Items(1)->Enabled);
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_log_files"));

    // Deleting asks first.
    list->setCurrentRow(1);
    Boxes.Answer = orvanta::IDYES;
    QTest::mouseClick(child<QPushButton>(dlg, "BitBtn6"), Qt::LeftButton);
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_EQ(Boxes.Texts[0], QStringLiteral("Are you sure you want to delete selected HTTP request?"));
    // Cancel keeps both the deletion of the second target and the disabled first target.
    cancel(dlg);
    ASSERT_EQ(Player.HTTPReq->Count(), 1);
    EXPECT_EQ(Player.HTTPReq->Items(0)->URL, QStringLiteral("http://first.example/np"));
    EXPECT_FALSE(Player.HTTPReq->Items(0)->Enabled);
}

TEST_F(BroadcastPagesTest, VideoPageShowsThePluginOrNamesThePackages)
{
    checkVideoPage();
}

namespace {

// A suite of its own, run with a libVLC that cannot load.
class VideoPageWithoutLibVlc : public BroadcastPagesTest
{
};

} // namespace

TEST_F(VideoPageWithoutLibVlc, NamesThePackagesToInstall)
{
    // The check fails unless the environment keeps libVLC from loading for this suite.
    ASSERT_FALSE(IsVideoPluginInstalled());
    checkVideoPage();
}

TEST_F(BroadcastPagesTest, EachPageIsGrabbed)
{
    Player.BroadcastTitleUpdateType = 1;
    addOutput("radio.example:8000/live", 0, 128, true);
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showSettingsPage(dlg, 6);
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_silence"));
    // Inner child 0 of the broadcast page is inner page 1, the metadata panel. Title update type 1
    // is set first so that the grab shows the period box.
    showSettingsPage(dlg, 7, 0);
    ASSERT_EQ(dlg.CurrentInnerPage(), 1);
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_broadcast_metadata"));
    cancel(dlg);
}

namespace {

// The main window with the program's broadcasting: services, outputs reporting to the player's window.
class SettingsBroadcastThroughMainWindow : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        // Broadcasting is ended and the services are removed before the main window fixture tears
        // down. Until then the broadcast layer may still report into Messages.
        DoneBroadcasting();
        orvanta::RemoveBroadcastServices();
        MainWindowFixture::TearDown();
    }
    // Outlives the test body: the broadcast layer may still report (a disconnect) until TearDown ends it.
    QStringList Messages;
};

} // namespace

TEST_F(SettingsBroadcastThroughMainWindow, AnOutputAddedInTheEditorConnectsAndShowsActive)
{
    streamtest::IcecastServer icecast;
    ORVANTA_REQUIRE_SERVICE(icecast.start(), icecast.error());
    openShownWindow({1000, 560});
    // Sub-dialogs are routed to the main form, which opens the settings window at the given
    // category and child.
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    orvanta::InstallBroadcastServices();
    // Broadcast messages collect in Messages, so a failed connection can print them.
    InitBroadcasting(PlayerIni, [this](const QString &AText) { Messages << AText; }, DataFolder, DataFolder,
                     [] { return false; }, Dm->OVWndHandle());
    // Broadcasting starts off, so the click on cbBroadcast in the dialog turns it on.
    PlayerIni->bEnableBroadcast = false;
    const QString server = QStringLiteral("127.0.0.1:%1/settings").arg(icecast.port());

    // Added in the editor, ticked while "Broadcasting enabled" is ticked: it starts at once; OK keeps it.
    bool added = false;
    // The handler runs once the settings dialog opens modally from the menu action. Inside it, a
    // second handler fills the output editor that BitBtn1 opens.
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        showSettingsPage(d, 7);
        orvanta::test::whenModal<TEncoderEditFrm>([&](TEncoderEditFrm &e) {
            e.ed_server->setFocus();
            QTest::keyClicks(e.ed_server, server);
            e.ed_Password->setFocus();
            QTest::keyClicks(e.ed_Password, QStringLiteral("srcpass"));
            e.cb_Bitrate->setCurrentIndex(e.cb_Bitrate->findText(QStringLiteral("64")));
            QTest::mouseClick(e.Button1, Qt::LeftButton);
        });
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        auto *list = d.findChild<QTreeWidget *>(QStringLiteral("lvEncoders"));
        // The row is checked inside the handler, while the dialog is still open, and only the
        // outcome is kept for the assertion after trigger returns.
        added = list->topLevelItemCount() == 1 &&
                list->topLevelItem(0)->text(1) == QStringLiteral("1. MP3 64k (%1)").arg(server);
        clickIndicator(d.findChild<QCheckBox *>(QStringLiteral("cbBroadcast")));
        tickRow(list, 0);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    ASSERT_TRUE(added);
    ASSERT_EQ(PlayerIni->BOutputs->Count(), 1);
    EXPECT_TRUE(PlayerIni->bEnableBroadcast);
    EXPECT_TRUE(PlayerIni->BOutputs->Items(0)->bEnabled);
    // Icecast gets up to 15 s to see the source mount "/settings". On failure the broadcast
    // messages are printed.
    EXPECT_TRUE(icecast.waitMount("/settings", 15000)) << Messages.join(u'\n').toStdString();

    // Shown again: its status turns "active" in green on the timer.
    QString status;
    QColor colour;
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        showSettingsPage(d, 7);
        auto *list = d.findChild<QTreeWidget *>(QStringLiteral("lvEncoders"));
        // The status is read and the dialog is cancelled inside the handler. The assertions come
        // after trigger returns, once the modal dialog has closed.
        orvanta::test::settleUntil([&] { return list->topLevelItem(0)->text(2) == QLatin1String("active"); }, 10000);
        status = list->topLevelItem(0)->text(2);
        colour = list->topLevelItem(0)->foreground(2).color();
        orvanta::test::saveScreenshots(d, QStringLiteral("settings_broadcast_connected"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    EXPECT_EQ(status, QStringLiteral("active")) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(colour, QColor(0, 128, 0));
}
