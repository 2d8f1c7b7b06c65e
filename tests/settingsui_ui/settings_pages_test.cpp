// The View, Controls, DTMF, API, Scheduler and Relay pages of the settings dialog offscreen: what OK stores for
// what the operator typed or clicked (and nothing for what he left), the DTMF delay line resized without a
// DTMF restart, the remote password generated, masked and required. Grabs of each page.

#include "loopback.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_ovstyle.h"
#include "modal_dialogs.h"
#include "main_window_fixture.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "remote/server/ov_remote.h"
#include "screenshots.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/dtmf/dtmf_detect.h"
#include "scheduler/engine/scheduler.h"
#include "settingsui/style/window_styles.h"
#include "settingsui/ui/frm_settings.h"
#include "sub_dialogs_util.h"
#include "test_env.h"

#include <QAction>
#include <QComboBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>

using sdtest::clickIndicator;
using sdtest::typeNumber;

namespace {

// A page's case: the stored values, what the operator does, what OK left.
struct TPageCase
{
    // Name labels the case in failure traces.
    const char *Name;
    // Stored sets the values before the dialog is made, so it opens on them.
    std::function<void()> Stored;
    // Operator acts on the shown page as a user would.
    std::function<void(TfrmSettings &)> Operator;
    // Expect checks the stored values, and may read the dialog's flags, after OK.
    std::function<void(const TfrmSettings &)> Expect;
};

class SettingsPagesTest : public sdtest::SettingsDialogFixture
{
protected:

    // Clicks the category of page APage in the tree.
    static void showPage(TfrmSettings &ADlg, int APage)
    {
        // Top-level items carry their page number in UserRole; the matching item is clicked at its
        // centre in the viewport, as a mouse would.
        auto *tree = ADlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() != APage)
                continue;
            // Scrolling first keeps the item's rectangle inside the viewport, so the click lands
            // on it.
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        }
        // When no item carries the page number nothing is clicked and this assertion fails.
        ASSERT_EQ(ADlg.CurrentPage(), APage);
    }
    // Clicks View's "Style" child.
    static void showStylePage(TfrmSettings &ADlg)
    {
        auto *tree = ADlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        // Style is the first child of the fifth top-level item; it shows as page 5 with inner page
        // 1.
        QTreeWidgetItem *style = tree->topLevelItem(4)->child(0);
        tree->scrollToItem(style);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(style).center());
        ASSERT_EQ(ADlg.CurrentPage(), 5);
        ASSERT_EQ(ADlg.CurrentInnerPage(), 1);
    }
    // Opens the dialog on the stored values of ACase, shows APage, lets the operator act and presses OK.
    static void runCase(const TPageCase &ACase, int APage, const std::function<void(const TfrmSettings &)> &AAlso = {})
    {
        SCOPED_TRACE(ACase.Name);
        // The stored values are set before the dialog is constructed, so the dialog shows them.
        ACase.Stored();
        TfrmSettings dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        showPage(dlg, APage);
        ACase.Operator(dlg);
        ok(dlg);
        // Accepted proves OK closed the dialog instead of stopping at a message.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        ACase.Expect(dlg);
        // AAlso lets a caller add checks, such as the DTMF restart flag.
        if (AAlso)
            AAlso(dlg);
    }
    static void ok(TfrmSettings &ADlg)
    {
        // Button1 is the dialog's OK button.
        QTest::mouseClick(ADlg.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    }
    template <typename T>
    static T *child(TfrmSettings &ADlg, const char *AName)
    {
        // A missing name records a failure naming it but returns null, so the calling case carries
        // on with later checks.
        T *w = ADlg.findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(w, nullptr) << AName;
        return w;
    }
};

bool isPassword(const QString &AText)
{
    // Exactly ten characters from the 62 letters and digits; the anchors refuse longer or shorter
    // text.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{10}$"));
    return re.match(AText).hasMatch();
}

} // namespace

TEST_F(SettingsPagesTest, OkStoresWhatTheOperatorChangedOnEachPage)
{
    // The scheduler and its commands give DTMF detection something to run on, used by the delay
    // case.
    orvanta::scheduler::TScheduler sched;
    orvanta::scheduler::TSchedulerCommands cmds(sched);
    struct Case
    {
        const char *Name;
        int Page;
        std::function<void()> Stored;
        std::function<void(TfrmSettings &)> Operator;
        std::function<void(const TfrmSettings &)> Expect;
        // The expected Run.NeedReinitDtmf after OK: true only for the source and channel mode
        // cases, false even for the delay, which is resized in place.
        bool ReinitDtmf;
    };
    const Case cases[] = {
        {"volume control off stores full volume", 10,
         [&] {
             Prof.ctrVolume = true;
             Prof.Volume = 400;
         },
         [&](TfrmSettings &d) { clickIndicator(child<QCheckBox>(d, "cbcvolume")); },
         [&](const TfrmSettings &) {
             EXPECT_FALSE(Prof.ctrVolume);
             // With volume control off, OK stores full volume 1000 instead of the stored 400.
             EXPECT_EQ(Prof.Volume, 1000);
         },
         false},
        {"a DTMF source outside the choices checks none and stays", 11, [&] { Player.DTMFSource = 7; },
         [&](TfrmSettings &d) {
             // A stored source of 7 matches no radio, so none is checked, and OK leaves 7 stored.
             for (QRadioButton *r : child<QGroupBox>(d, "lbDTMFSrc")->findChildren<QRadioButton *>())
                 EXPECT_FALSE(r->isChecked()) << r->text().toStdString();
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.DTMFSource, 7); }, false},
        {"clicking the URL source stores 1", 11, [&] { Player.DTMFSource = 0; },
         [&](TfrmSettings &d) {
             QRadioButton *url = child<QRadioButton>(d, "lbDTMFSrc1");
             QStyleOptionButton opt;
             opt.initFrom(url);
             // The click lands on the radio's indicator rectangle, found through the style, as a
             // mouse on the circle would.
             QTest::mouseClick(url, Qt::LeftButton, {},
                               url->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, url).center());
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.DTMFSource, 1); }, true},
        {"a DTMF delay of 3 s resizes the delay line", 11,
         [&] {
             Player.DTMFDelay = 2;
             // Detection is started first so a delay line exists to be resized.
             cmds.Dtmf().Start(0, QString());
         },
         [&](TfrmSettings &d) { typeNumber(child<QDoubleSpinBox>(d, "flDTMFDelay"), QStringLiteral("3")); },
         [&](const TfrmSettings &) {
             EXPECT_DOUBLE_EQ(Player.DTMFDelay, 3.0);
             // The line holds the delay in samples: 3 seconds at kRate samples per second.
             EXPECT_EQ(cmds.Dtmf().DelayLine().Length(), std::size_t(3 * orvanta::dtmf::kRate));
             // Stops the detection started for this case.
             cmds.Dtmf().Stop();
         },
         false},
        {"a new channel mode restarts DTMF detection", 11, [&] { Player.DTMFChannelMode = 0; },
         [&](TfrmSettings &d) {
             auto *c = child<QComboBox>(d, "cbDTMFChannelMode");
             c->setFocus();
             // One step down moves the channel mode from 0 to 1.
             QTest::keyClick(c, Qt::Key_Down);
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.DTMFChannelMode, 1); }, true},
        {"the API port", 12, [&] { Player.RemotePort = 9000; },
         [&](TfrmSettings &d) {
             auto *s = child<QSpinBox>(d, "uRemotePort");
             s->setFocus();
             // Selecting all first makes the typed digits replace the value rather than extend it.
             s->selectAll();
             QTest::keyClicks(s, QStringLiteral("9123"));
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.RemotePort, 9123); }, false},
        {"an overlay fade of 0.25 s is 250 ms", 13, [&] { Prof.OverlayFadeIn = 1000; },
         [&](TfrmSettings &d) { typeNumber(child<QDoubleSpinBox>(d, "uOverlayFadeIn"), QStringLiteral("0.25")); },
         [&](const TfrmSettings &) { EXPECT_EQ(Prof.OverlayFadeIn, 250); }, false},
        {"a sweeper deviation of 1500 ms shows 1 s and stays when untouched", 13,
         [&] {
             Player.SweeperDelta = 1500;
             Player.GenerationTimeout = 60;
         },
         [&](TfrmSettings &d) {
             // 1500 ms shows as 1 in a whole-second box; left untouched, the stored 1500 stays
             // instead of becoming 1000.
             EXPECT_EQ(child<QSpinBox>(d, "uSweeperDelta")->value(), 1);
             auto *s = child<QSpinBox>(d, "uGenerateTimeout");
             s->setFocus();
             s->selectAll();
             QTest::keyClicks(s, QStringLiteral("90"));
         },
         [&](const TfrmSettings &) {
             EXPECT_EQ(Player.SweeperDelta, 1500);
             EXPECT_EQ(Player.GenerationTimeout, 90);
         },
         false},
        {"relay fade and silence threshold", 14,
         [&] {
             Player.RelayFadeIn = 0;
             Player.RelaySilenceThreshold = -50;
         },
         [&](TfrmSettings &d) {
             typeNumber(child<QDoubleSpinBox>(d, "uRelayFadeIn"), QStringLiteral("1.5"));
             typeNumber(child<QDoubleSpinBox>(d, "uRelaySilenceThreshold"), QStringLiteral("-42.5"));
         },
         [&](const TfrmSettings &) {
             // 1.5 seconds is stored as 1500 ms; the threshold is stored in dB as typed.
             EXPECT_EQ(Player.RelayFadeIn, 1500);
             EXPECT_DOUBLE_EQ(Player.RelaySilenceThreshold, -42.5);
         },
         false},
    };
    // Each case becomes a page case and gets an extra check of the DTMF restart flag.
    for (const Case &c : cases)
        runCase({c.Name, c.Stored, c.Operator, c.Expect}, c.Page,
                [&c](const TfrmSettings &d) { EXPECT_EQ(d.Run.NeedReinitDtmf, c.ReinitDtmf); });
}

TEST_F(SettingsPagesTest, GenerateGivesTenOfTheSixtyTwoAndThePasswordStaysMasked)
{
    // The stored password is shown masked when the API page opens.
    Player.RemotePassword = QStringLiteral("secret");
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showPage(dlg, 12);
    auto *edit = child<QLineEdit>(dlg, "edRemotePassword");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->text(), QStringLiteral("secret"));
    QSet<QString> seen;
    // Twenty clicks must each give a valid password and, between them, more than one value;
    // nothing is stored before OK.
    for (int i = 0; i < 20; ++i) {
        QTest::mouseClick(child<QPushButton>(dlg, "btRemoteGenerate"), Qt::LeftButton);
        EXPECT_TRUE(isPassword(edit->text())) << edit->text().toStdString();
        seen.insert(edit->text());
    }
    EXPECT_GT(seen.size(), 1);
    EXPECT_EQ(Player.RemotePassword, QStringLiteral("secret"));
    auto *show = child<QCheckBox>(dlg, "chRemoteShowPass");
    // The checkbox toggles the edit between shown and masked text.
    clickIndicator(show);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    clickIndicator(show);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The last generated text is what OK must store.
    const QString generated = edit->text();
    ok(dlg);
    EXPECT_EQ(Player.RemotePassword, generated);
}

TEST_F(SettingsPagesTest, EnablingTheInterfaceWithoutAPasswordIsRefusedAndOffersOne)
{
    // Interface off and no password, so ticking enable leaves a password required.
    Player.RemoteEnable = false;
    Player.RemotePassword.clear();
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showPage(dlg, 12);
    clickIndicator(child<QCheckBox>(dlg, "chAPIEnable"));

    // Declined: nothing stored, the dialog stays on the API page.
    Boxes.Answer = orvanta::IDNO;
    ok(dlg);
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].contains(QStringLiteral("Generate"))) << Boxes.Texts[0].toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.CurrentPage(), 12);
    EXPECT_FALSE(Player.RemoteEnable);
    EXPECT_TRUE(child<QLineEdit>(dlg, "edRemotePassword")->text().isEmpty());

    // Accepted: a password is put in and shown; the next OK stores both.
    Boxes.Answer = orvanta::IDYES;
    ok(dlg);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(Player.RemoteEnable);
    auto *edit = child<QLineEdit>(dlg, "edRemotePassword");
    EXPECT_TRUE(isPassword(edit->text()));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    ok(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(Player.RemoteEnable);
    EXPECT_EQ(Player.RemotePassword, edit->text());
}

TEST_F(SettingsPagesTest, WeatherKeysShowOnSettingsAndEachPageIsGrabbed)
{
    // A stored password is present while the pages are grabbed.
    Player.RemotePassword = QStringLiteral("abc");
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const struct
    {
        int Page;
        const char *Name;
    } shots[] = {{10, "settings_controls"}, {11, "settings_dtmf"}, {12, "settings_api"}, {14, "settings_relay"}};
    for (const auto &s : shots) {
        showPage(dlg, s.Page);
        orvanta::test::saveScreenshots(dlg, QString::fromLatin1(s.Name));
    }
    showPage(dlg, 13);
    auto *key = child<QLineEdit>(dlg, "edOwmApiKey");
    // The weather keys stay hidden until btWeatherSettings is clicked; a second click hides them
    // again.
    EXPECT_FALSE(key->isVisible());
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_scheduler"));
    QTest::mouseClick(child<QPushButton>(dlg, "btWeatherSettings"), Qt::LeftButton);
    EXPECT_TRUE(key->isVisible());
    EXPECT_TRUE(child<QLineEdit>(dlg, "edAccuKey")->isVisible());
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_scheduler_weather_keys"));
    QTest::mouseClick(child<QPushButton>(dlg, "btWeatherSettings"), Qt::LeftButton);
    EXPECT_FALSE(key->isVisible());
}

TEST_F(SettingsPagesTest, ViewSettingsKeepOddStoredValuesOrMendThem)
{
    // No answers the restart question, so the dialog closes on OK.
    Boxes.Answer = orvanta::IDNO; // the restart question
    using Case = TPageCase;
    const Case cases[] = {
        {"weather info 2 shows unchecked and becomes 0", [&] { Prof.MainWindowInfo = 2; },
         [&](TfrmSettings &d) { EXPECT_FALSE(child<QCheckBox>(d, "chShowWeather")->isChecked()); },
         [&](const TfrmSettings &) { EXPECT_EQ(Prof.MainWindowInfo, 0); }},
        {"a time zone outside the list is its own entry and stays", [&] { Player.TimeZoneS = QStringLiteral("+12:45"); },
         [&](TfrmSettings &d) { EXPECT_EQ(child<QComboBox>(d, "cbTimeZone")->currentText(), QStringLiteral("+12:45")); },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.TimeZoneS, QStringLiteral("+12:45")); }},
        {"a time zone chosen by keyboard is stored as its text", [&] { Player.TimeZoneS = QStringLiteral("+5:30"); },
         [&](TfrmSettings &d) {
             // From "+5:30" one step down selects "+5:45", stored as its text.
             auto *c = child<QComboBox>(d, "cbTimeZone");
             c->setFocus();
             QTest::keyClick(c, Qt::Key_Down);
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Player.TimeZoneS, QStringLiteral("+5:45")); }},
        {"horizontal grid lines only with grid lines; the title format flags a reload",
         [&] {
             Prof.PlaylistGrid = false;
             Prof.PlaylistGridHorz = false;
             Prof.TitleFormat = QStringLiteral("%artist - %title");
         },
         [&](TfrmSettings &d) {
             // Horizontal grid lines are disabled until grid lines are ticked.
             auto *horz = child<QCheckBox>(d, "chPlaylistGridHorizontal");
             EXPECT_FALSE(horz->isEnabled());
             clickIndicator(child<QCheckBox>(d, "chPlaylistGrid"));
             ASSERT_TRUE(horz->isEnabled());
             clickIndicator(horz);
             auto *e = child<QLineEdit>(d, "edPlaylistTitleFormat");
             e->setFocus();
             e->selectAll();
             QTest::keyClicks(e, QStringLiteral("%title"));
         },
         [&](const TfrmSettings &d) {
             EXPECT_TRUE(Prof.PlaylistGrid);
             EXPECT_TRUE(Prof.PlaylistGridHorz);
             EXPECT_EQ(Prof.TitleFormat, QStringLiteral("%title"));
             // A new title format flags a playlist reload, not a restart.
             EXPECT_TRUE(d.Run.PlaylistTitleFormatChanged);
             EXPECT_FALSE(d.NeedRestart);
         }},
        {"the explorer tree needs a restart", [&] { Player.UseExplorerTree = false; },
         [&](TfrmSettings &d) { clickIndicator(child<QCheckBox>(d, "chFileExplorerTree")); },
         [&](const TfrmSettings &d) {
             EXPECT_TRUE(Player.UseExplorerTree);
             EXPECT_TRUE(d.NeedRestart);
         }},
    };
    // All cases run on page 5, the View page.
    for (const Case &c : cases)
        runCase(c, 5);
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showPage(dlg, 5);
    // A freshly opened View page shows its own inner page 0, not Style.
    EXPECT_EQ(dlg.CurrentInnerPage(), 0);
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_view"));
}

TEST_F(SettingsPagesTest, StylePageShowsKnownChoicesForOddStoredValues)
{
    Boxes.Answer = orvanta::IDNO; // the restart question
    using Case = TPageCase;
    const Case cases[] = {
        {"an unknown theme shows the system style and stays when untouched",
         [&] { Prof.WindowStyle = QStringLiteral("Nonexistent"); },
         [&](TfrmSettings &d) {
             // An unknown stored style shows "Windows" in the box; untouched, OK keeps the stored
             // name and asks no restart.
             EXPECT_EQ(child<QComboBox>(d, "cbControlsStyle")->currentText(), QStringLiteral("Windows"));
         },
         [&](const TfrmSettings &d) {
             EXPECT_EQ(Prof.WindowStyle, QStringLiteral("Nonexistent"));
             EXPECT_FALSE(d.NeedRestart);
         }},
        {"another theme needs a restart", [&] { Prof.WindowStyle = QStringLiteral("Windows"); },
         [&](TfrmSettings &d) {
             auto *c = child<QComboBox>(d, "cbControlsStyle");
             c->setFocus();
             QTest::keyClick(c, Qt::Key_Down);
         },
         [&](const TfrmSettings &d) {
             // One step down selects the next listed style, stored by name, and a restart is
             // flagged.
             EXPECT_EQ(Prof.WindowStyle, UIStyleNames().value(1));
             EXPECT_TRUE(d.NeedRestart);
         }},
        {"133 % selects 100 %; 125 % chosen is stored as 125", [&] { Prof.IconScalePercent = 133; },
         [&](TfrmSettings &d) {
             // 133 is not a choice, so 100% is selected; two steps down reach 125%, stored as 125.
             auto *c = child<QComboBox>(d, "cbIconSize");
             EXPECT_EQ(c->currentText(), QStringLiteral("100%"));
             c->setFocus();
             QTest::keyClick(c, Qt::Key_Down);
             QTest::keyClick(c, Qt::Key_Down);
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Prof.IconScalePercent, 125); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Stored();
        TfrmSettings dlg;
        // Run.ItemSel and ItemSelSub are preset to the Style page before showing; showStylePage
        // still clicks it and checks.
        dlg.Run.ItemSel = 5;
        dlg.Run.ItemSelSub = 1;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        showStylePage(dlg);
        c.Operator(dlg);
        orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_view_style"));
        ok(dlg);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        c.Expect(dlg);
    }
}

TEST_F(SettingsPagesTest, OnAirVisualizationIsStoredAsItsMode)
{
    Player.NowPlayingVis = visNone;
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showPage(dlg, 5);
    auto *c = child<QComboBox>(dlg, "cbNPVis");
    c->setFocus();
    // Two steps down from none select the spectrum mode.
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Down);
    ok(dlg);
    EXPECT_EQ(Player.NowPlayingVis, visSpectrum);
}

TEST_F(SettingsPagesTest, NamedStylesAreSavedAndDeletedInsideTheStyleFolderOnly)
{
    // The playing background equals the playlist's, so the saved style stores it as none.
    Prof.PlaylistBg = 0x123456;
    Prof.PlayingBg = 0x123456;
    Prof.PlayedBg = 0x00FF00;
    Prof.TabSize = 33;
    Prof.WindowStyle = QStringLiteral("Windows");
    const QString folder = DataFolder + QStringLiteral("Style/");
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    showStylePage(dlg);
    auto *list = child<QComboBox>(dlg, "cbStyle");
    // Before any save the style list is empty.
    EXPECT_EQ(list->count(), 0); // no Style folder yet
    const auto save = [&](const QString &AName) {
        // The handler fills in the name and presses OK when the name prompt opens from
        // btSaveOVStyle.
        orvanta::test::whenModal<TRenameFrm>([AName](TRenameFrm &AInput) {
            AInput.findChild<QLineEdit *>(QStringLiteral("edString"))->setText(AName);
            QTest::mouseClick(AInput.btOK(), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(dlg, "btSaveOVStyle"), Qt::LeftButton);
    };
    const struct
    {
        const char *Name;
        bool Saved;
    } saves[] = {{"dark", false}, {"BLACK", false}, {"../outside", false}, {".hidden", false}, {"Evening", true}};
    for (const auto &s : saves) {
        SCOPED_TRACE(s.Name);
        const int boxes = Boxes.Texts.size();
        save(QString::fromLatin1(s.Name));
        // Each refusal shows exactly one message; a save shows none.
        EXPECT_EQ(Boxes.Texts.size(), boxes + (s.Saved ? 0 : 1));
        EXPECT_EQ(QFile::exists(folder + QString::fromLatin1(s.Name) + QStringLiteral(".ovstyle")), s.Saved);
    }
    EXPECT_TRUE(Boxes.Texts.first().contains(QStringLiteral("reserved")));
    // The refused path wrote nothing outside the Style folder.
    EXPECT_FALSE(QFile::exists(DataFolder + QStringLiteral("outside.ovstyle")));
    EXPECT_EQ(list->currentText(), QStringLiteral("Evening"));

    // Loads back equal; a playing background equal to the playlist's is stored as none.
    TOVStyle back(DataFolder);
    // Reads the saved style back by name from the data folder.
    ASSERT_TRUE(back.Read(QStringLiteral("Evening")));
    EXPECT_EQ(back.PlaylistBg, TColor(0x123456));
    EXPECT_EQ(back.PlayingBackground, TColor(clNone));
    EXPECT_EQ(back.PlayedBackground, TColor(0x00FF00));
    EXPECT_EQ(back.TabSize, 33);
    EXPECT_EQ(back.WindowStyle, QStringLiteral("Windows"));
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_view_style_files"));

    // A reserved file found in the folder is not deleted, in any letter case.
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("Evening.ovstyle"), folder + QStringLiteral("light.ovstyle")));
    TfrmSettings again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto *list2 = child<QComboBox>(again, "cbStyle");
    EXPECT_EQ(list2->count(), 2);
    list2->setCurrentIndex(list2->findText(QStringLiteral("light")));
    // BitBtn10 deletes the selected style; the reserved one stays with a message, while Evening is
    // deleted and the list drops to one entry.
    QTest::mouseClick(child<QPushButton>(again, "BitBtn10"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("light.ovstyle")));
    EXPECT_TRUE(Boxes.Texts.last().contains(QStringLiteral("reserved")));
    list2->setCurrentIndex(list2->findText(QStringLiteral("Evening")));
    QTest::mouseClick(child<QPushButton>(again, "BitBtn10"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Evening.ovstyle")));
    EXPECT_EQ(list2->count(), 1);
}

namespace {

class SettingsApiThroughMainWindow : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The server is stopped and the bind override cleared before the main window is torn down.
        StopRemoteServer();
        orvanta::remote::SetRemoteBindOverride(QString(), -1);
        MainWindowFixture::TearDown();
    }
};

int freePort()
{
    return (orvanta::test::freeLoopbackPort());
}

// The body of GET http://127.0.0.1:APort/?AQuery; empty when nothing answers.
QByteArray httpGet(int APort, const QString &AQuery)
{
    QNetworkAccessManager net;
    // A fresh network manager sends the request to the loopback address.
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/?%2").arg(APort).arg(AQuery))));
    // Waits until the reply finishes, with a limit of 10000; an unanswered request reads as an
    // empty body.
    orvanta::test::settleUntil([reply] { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->readAll();
    // The reply is deleted here, before the manager leaves scope.
    delete reply;
    return body;
}

} // namespace

TEST_F(SettingsApiThroughMainWindow, NewPortAndPasswordReachTheRunningServerAtOk)
{
    openShownWindow({1000, 560});
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    const int oldPort = freePort();
    const int newPort = freePort();
    // Two distinct free ports, so answers on each can be told apart.
    ASSERT_TRUE(oldPort > 0 && newPort > 0 && oldPort != newPort);
    // The server binds to the loopback address, where httpGet sends its requests.
    orvanta::remote::SetRemoteBindOverride(QStringLiteral("127.0.0.1"), -1);
    PlayerIni->RemoteEnable = true;
    PlayerIni->RemotePort = oldPort;
    PlayerIni->RemotePassword = QStringLiteral("oldpass123");
    StartRemoteServer();
    const QByteArray wrong("E001: Wrong password");
    // Before the dialog, the old port and password must get an answer.
    ASSERT_FALSE(httpGet(oldPort, QStringLiteral("pass=oldpass123&action=echo&v=x")).isEmpty());

    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        // The API page, number 12, is selected by making its tree item current.
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 12)
                tree->setCurrentItem(tree->topLevelItem(i));
        auto *port = d.findChild<QSpinBox *>(QStringLiteral("uRemotePort"));
        port->setFocus();
        port->selectAll();
        // Selecting all first makes the typed number replace the old port.
        QTest::keyClicks(port, QString::number(newPort));
        auto *pass = d.findChild<QLineEdit *>(QStringLiteral("edRemotePassword"));
        pass->setFocus();
        pass->selectAll();
        QTest::keyClicks(pass, QStringLiteral("newpass456"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    EXPECT_EQ(PlayerIni->RemotePort, newPort);

    // After OK the running server must answer on the new port with the new password.
    const QByteArray answer = httpGet(newPort, QStringLiteral("pass=newpass456&action=echo&v=x"));
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_NE(answer, wrong);
    // The old password is refused with the E001 text, and the old port no longer answers.
    EXPECT_EQ(httpGet(newPort, QStringLiteral("pass=oldpass123&action=echo&v=x")), wrong);
    EXPECT_TRUE(httpGet(oldPort, QStringLiteral("pass=newpass456&action=echo&v=x")).isEmpty());
}
