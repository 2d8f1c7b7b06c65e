// The settings dialog offscreen: the opener's category selects its page, the tree switches pages by mouse,
// OK writes what the operator changed (and nothing else), the start-up command file and the autostart
// entry; opened through the main window's Settings menu. Grabs of each page.

#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_settingsglobals.h"
#include "main_window_fixture.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "screenshots.h"
#include "settingsui/dialog/settings_checks.h"
#include "settingsui/dialog/startup_files.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "sub_dialogs_util.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using sdtest::clickIndicator;
using sdtest::typeNumber;

namespace settingsdlgtest {

// Scrolls first so that the item's rectangle lies inside the viewport; the click at its centre
// then selects the item as a user's click would.
void clickNode(QTreeWidget *ATree, QTreeWidgetItem *AItem)
{
    ATree->scrollToItem(AItem);
    QTest::mouseClick(ATree->viewport(), Qt::LeftButton, {}, ATree->visualItemRect(AItem).center());
}

// Returns <missing> for a file that cannot be opened, so a comparison fails with a readable value
// rather than an empty one.
QString ReadAll(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

} // namespace settingsdlgtest

using namespace settingsdlgtest;

namespace {

class SettingsDialogTest : public sdtest::SettingsDialogFixture
{
protected:
    // Index of the first type whose identifier is blank, or -1 when there is none, as the
    // blank-identifier test relies on.
    int FirstBlankFileTypeIdOf() { return FirstBlankFileTypeId(*Prof.FileTypes); }
};

} // namespace

TEST_F(SettingsDialogTest, OpenerCategoryAndTreeClicksShowTheirPages)
{
    // Run.ItemSel and ItemSelSub choose the opening category and its child; 2 and 1 open page 2
    // with inner page 2, the Fading section.
    TfrmSettings dlg;
    dlg.Run.ItemSel = 2;
    dlg.Run.ItemSelSub = 1;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.CurrentPage(), 2);
    EXPECT_EQ(dlg.CurrentInnerPage(), 2);
    EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("GroupBox8"))->text(), QStringLiteral("Playback - Fading"));

    auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    struct Shot
    {
        int Top, Child;
        int Page, Inner;
        const char *Name;
    };
    // Tree positions and page numbers differ past the third top-level item: item 3 opens page 4
    // and item 13 opens page 14. Children of item 2 open inner page child + 1.
    const Shot shots[] = {{0, -1, 0, 0, "settings_general"},       {2, -1, 2, 0, "settings_playback_devices"},
                          {2, 0, 2, 1, "settings_playback_misc"},  {2, 1, 2, 2, "settings_playback_fading"},
                          {3, -1, 4, 0, "settings_recording"},     {13, -1, 14, 0, "settings_relay_placeholder"}};
    for (const Shot &s : shots) {
        QTreeWidgetItem *top = tree->topLevelItem(s.Top);
        clickNode(tree, s.Child < 0 ? top : top->child(s.Child));
        EXPECT_EQ(dlg.CurrentPage(), s.Page) << s.Name;
        EXPECT_EQ(dlg.CurrentInnerPage(), s.Inner) << s.Name;
        orvanta::test::saveScreenshots(dlg, QString::fromLatin1(s.Name));
    }
}

TEST_F(SettingsDialogTest, OkWritesOnlyTouchedValuesAndTheStartupFiles)
{
    // NextTrackFadeOut is never touched in the dialog and must come back as 1234. A threshold of 0
    // is raised to 0.0001 as soon as the dialog loads, and it stays so after OK.
    Prof.StopFadeDuration = 1000;
    Prof.NextTrackFadeOut = 1234;
    Player.Threshold = 0;
    Sys.OutputDevice->Items(3)->DevType = TSoundDevice::odRegular;
    // The start-up command file holds startplaylist between two other commands; the dialog reads
    // it to tick cbStartPlay.
    QFile f(QDir(DataFolder).filePath(QStringLiteral("autoexec.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("volume 40\nstartplaylist\nmic on\n");
    f.close();

    TfrmSettings dlg;
    dlg.Run.ItemSel = 4; // Playback, Fading
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_DOUBLE_EQ(Player.Threshold, 0.0001);
    EXPECT_TRUE(dlg.findChild<QCheckBox *>(QStringLiteral("cbStartPlay"))->isChecked());
    // 2.01 s typed into the seconds field is stored as 2010 ms.
    typeNumber(dlg.findChild<QDoubleSpinBox *>(QStringLiteral("uStopFadeOut")), QStringLiteral("2.01"));
    auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    clickNode(tree, tree->topLevelItem(2));
    // Toggling chJinMixer disables btJinDev straight away.
    clickIndicator(dlg.findChild<QCheckBox *>(QStringLiteral("chJinMixer")));
    EXPECT_FALSE(dlg.findChild<QPushButton *>(QStringLiteral("btJinDev"))->isEnabled());
    clickNode(tree, tree->topLevelItem(0));
    // Both boxes end up checked (set directly: a click on one unchecks the other).
    dlg.findChild<QCheckBox *>(QStringLiteral("cbResumePlay"))->setChecked(true);
    clickIndicator(dlg.findChild<QCheckBox *>(QStringLiteral("cbAutostart")));
    // StartupDelay is set on the player settings directly; OK writes it into the autostart entry
    // as --delay=9.
    Player.StartupDelay = 9;
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Prof.StopFadeDuration, 2010);
    EXPECT_EQ(Prof.NextTrackFadeOut, 1234);
    EXPECT_DOUBLE_EQ(Player.Threshold, 0.0001);
    // Slot 3 was set to odRegular before the dialog opened and reads odNotUsed after OK.
    EXPECT_EQ(Sys.OutputDevice->Items(3)->DevType, TSoundDevice::odNotUsed);
    // The rewritten file keeps the other commands in their order, drops startplaylist and adds
    // resumeplaylist at the end.
    EXPECT_EQ(ReadAll(QDir(DataFolder).filePath(QStringLiteral("autoexec.ini"))),
              QStringLiteral("volume 40\nmic on\nresumeplaylist\n"));
    const QString entry = ReadAll(AutostartFileName(QDir(FConfig).filePath(QStringLiteral("autostart")), InstallationUID));
    EXPECT_TRUE(entry.contains(QStringLiteral("\" --delay=9\n"))) << entry.toStdString();

    // Unticked: the entry goes.
    TfrmSettings again;
    // A fresh dialog reads the autostart entry back as ticked. Unticking it and pressing OK
    // removes the entry, while the fade duration written earlier stays at 2010.
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto *autostart = again.findChild<QCheckBox *>(QStringLiteral("cbAutostart"));
    EXPECT_TRUE(autostart->isChecked());
    clickIndicator(autostart);
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_FALSE(AutostartEnabled(QDir(FConfig).filePath(QStringLiteral("autostart")), InstallationUID));
    EXPECT_EQ(Prof.StopFadeDuration, 2010);
}

TEST_F(SettingsDialogTest, CancelWritesNothing)
{
    // Cancel must leave both the profile value and the data folder untouched; no command file may
    // appear.
    Prof.StopFadeDuration = 1000;
    TfrmSettings dlg;
    dlg.Run.ItemSel = 4;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    typeNumber(dlg.findChild<QDoubleSpinBox *>(QStringLiteral("uStopFadeOut")), QStringLiteral("3"));
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Prof.StopFadeDuration, 1000);
    EXPECT_FALSE(QFile::exists(QDir(DataFolder).filePath(QStringLiteral("autoexec.ini"))));
}

TEST_F(SettingsDialogTest, ABlankFileTypeIdBlocksOkBeforeAnyWrite)
{
    // Nine default types are added only when the profile has none, so the check below starts with
    // no blank identifier.
    if (Prof.FileTypes->Count() == 0)
        AppendDefaultFileTypes(*Prof.FileTypes, 0, 9);
    ASSERT_EQ(FirstBlankFileTypeIdOf(), -1);
    Prof.FileTypes->Items(4)->Id = QStringLiteral("   ");
    Prof.StopFadeDuration = 1000;
    TfrmSettings dlg;
    dlg.Run.ItemSel = 4;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    typeNumber(dlg.findChild<QDoubleSpinBox *>(QStringLiteral("uStopFadeOut")), QStringLiteral("3"));
    // OK finds the blank identifier before writing anything. The dialog stays open on page 1 after
    // one message, the fade duration is still 1000, and no command file exists.
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Boxes.Texts, QStringList{LangStrings[48]});
    EXPECT_EQ(dlg.CurrentPage(), 1);
    EXPECT_EQ(Prof.StopFadeDuration, 1000);
    EXPECT_FALSE(QFile::exists(QDir(DataFolder).filePath(QStringLiteral("autoexec.ini"))));

    // With the identifier filled in directly on the type, the same dialog accepts and writes the 3
    // s typed earlier as 3000 ms.
    Prof.FileTypes->Items(4)->Id = QStringLiteral(":FType04");
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Prof.StopFadeDuration, 3000);
}

TEST_F(SettingsDialogTest, MainOutputBetweenRealAndNoneAsksForARestartThroughTheGuard)
{
    // A stand-in guard beside the program records its arguments.
    const QString oldFolder = ProgramFolder;
    const QString folder = orvanta::test::makeScratchDir(QStringLiteral("prog")) + QLatin1Char('/');
    ProgramFolder = folder;
    const QString record = folder + QStringLiteral("args.txt");
    {
        QFile guard(folder + QStringLiteral("orvanta_guard"));
        ASSERT_TRUE(guard.open(QIODevice::WriteOnly));
        // The script writes its arguments one per line to a .part file and then renames it, so
        // once the record exists it is complete.
        guard.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
        guard.close();
        guard.setPermissions(guard.permissions() | QFileDevice::ExeOwner);
    }
    // Slots 0 and 1 start with method -1. Slot 0 is reset to -1 before each dialog and set to 1
    // after it opens, so OK sees the main output change from none to a real device.
    for (int slot : {0, 1})
        Sys.OutputDevice->Items(slot)->Method = -1;
    struct Case
    {
        int Answer;
        bool Started;
    };
    for (const Case &c : {Case{orvanta::IDNO, false}, Case{orvanta::IDYES, true}}) {
        QFile::remove(record);
        Boxes.Texts.clear();
        Boxes.Answer = c.Answer;
        Sys.OutputDevice->Items(0)->Method = -1;
        TfrmSettings dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // What the output device dialog leaves in the device object: a real device.
        Sys.OutputDevice->Items(0)->Method = 1;
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        EXPECT_EQ(Boxes.Texts, QStringList{LangStrings[33]});
        // Answering No must start nothing within 300 ms. Yes must start the guard within 5 s, and
        // the guard receives --restart, this process's id and the program path.
        EXPECT_EQ(orvanta::test::settleUntil([&] { return QFile::exists(record); }, c.Started ? 5000 : 300), c.Started);
    }
    EXPECT_EQ(ReadAll(record), QStringLiteral("--restart\n%1\n%2\n")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QCoreApplication::applicationFilePath()));
    // ProgramFolder is restored and ExitMode set back to 0 before the test ends.
    ProgramFolder = oldFolder;
    ExitMode = 0;
}

namespace {
class SettingsDialogThroughMainWindow : public MainWindowFixture
{
};
} // namespace

TEST_F(SettingsDialogThroughMainWindow, SettingsMenuOpensTheDialogAndOkReachesTheProfile)
{
    openShownWindow({1000, 560});
    // The sub-dialogs object routes settings requests to the main window's OpenSettingsWindow,
    // with the category and child passed through.
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    Profile->StopFadeDuration = 1000;
    bool seen = false;
    // The menu opens the dialog on page 0. The handler goes to Playback, Fading through the tree,
    // types 2.35 s and presses OK, which reaches the profile as 2350 ms.
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        seen = true;
        EXPECT_EQ(d.CurrentPage(), 0);
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        clickNode(tree, tree->topLevelItem(2)->child(1));
        typeNumber(d.findChild<QDoubleSpinBox *>(QStringLiteral("uStopFadeOut")), QStringLiteral("2.35"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Profile->StopFadeDuration, 2350);
}
