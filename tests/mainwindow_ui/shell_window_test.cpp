// The main window's shell menus offscreen: every command with and without its right, the administrator
// items, the help and folder openers, the update notice on the menu bar and the settings dialog's
// re-application with the microphone on; a grab of the window with the Settings menu's submenu.

#include "main_window_fixture.h"
#include "player_env.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/help_pages.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"
#include "player/mic/ov_mic.h"
#include "core/util/mz_utils_msgbox.h"
#include "controls/mz_button.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "screenshots.h"
#include "test_env.h"
#include "test_files.h"
#include "services/settingsui/settings_windows.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// The settings subsystem's windows, recorded.
class ShellToolWindows : public ISettingsWindows
{
public:
    // Registers this recorder as the program's settings windows when the fixture is built, before
    // SetUp opens the window, so every call from the menus lands here; the destructor clears the
    // registration so no global pointer outlives the fixture.
    ShellToolWindows() { orvanta::SetSettingsWindows(this); }
    ~ShellToolWindows() override { orvanta::SetSettingsWindows(nullptr); }
    // Records the dialog as "settings page.subpage", so ItemSel 5 and ItemSelSub 0 give "settings
    // 5.0" as the microphone case expects; the return value stands for the user's answer, Cancel
    // by default through SettingsOk.
    bool ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *) override
    {
        Shown << QStringLiteral("settings %1.%2").arg(ARun.ItemSel).arg(ARun.ItemSelSub);
        return SettingsOk;
    }
    void ShowCheckForUpdates(QObject *) override { Shown << QStringLiteral("updates"); }
    // Keeps the completion callback instead of calling it, so a test decides when the automatic
    // check finishes by calling Done itself.
    void StartAutoUpdateCheck(std::function<void()> ADone) override
    {
        Shown << QStringLiteral("auto check");
        Done = std::move(ADone);
    }
    // The update result and whether an update service exists are whatever the test put in Result
    // and Available; Available starts true.
    TUpdateCheckResult GetUpdateCheckResult() override { return Result; }
    bool UpdateCheckAvailable() override { return Available; }
    void ShowCrossfades(QObject *) override { Shown << QStringLiteral("crossfades"); }
    void ShowHotKeys(QObject *) override { Shown << QStringLiteral("hot keys"); }
    void ShowAutoIntroRules(QObject *) override { Shown << QStringLiteral("auto intro"); }
    void ShowMixdown(QObject *) override { Shown << QStringLiteral("mixdown"); }
    void ToggleNotesWindow() override { Shown << QStringLiteral("notes"); }
    void StartVisTimer() override { Shown << QStringLiteral("vis on"); }
    void StopVisTimer() override { Shown << QStringLiteral("vis off"); }

    // Every recorded call in the order it came, compared whole by the tests.
    QStringList Shown;
    bool SettingsOk = false;
    bool Available = true;
    TUpdateCheckResult Result;
    std::function<void()> Done;
};

class ShellWindow : public MainWindowFixture
{
protected:
    // Every message box is answered No, so confirmations such as Reset and Clear cache are
    // recorded without their action running; the save and open dialogs are replaced by recorders
    // that return an empty name, as if cancelled, so no file is written or read.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Boxes.Answer = orvanta::IDNO;
        OpenWindow(1000, 520);
        Form->ShellMenus->ShellEnv.SaveFile = [this](const orvanta::TShellFileDialog &D) {
            Dialogs << QStringLiteral("save ") + D.Filter;
            return QString();
        };
        Form->ShellMenus->ShellEnv.OpenFile = [this](const orvanta::TShellFileDialog &D) {
            Dialogs << QStringLiteral("open ") + D.Filter;
            return QString();
        };
        // The shell opener only records the address, so help pages, web pages and folders are
        // never really opened.
        Form->ShellMenus->OpenWithShell = [this](const QUrl &AUrl) { Opened << AUrl.toString(); };
    }
    // Every right but ARight; the rights asked are kept.
    void refuse(TUACPerm ARight)
    {
        // Allows every right except ARight and records only the rights asked with AShow set;
        // passing UACPermCount, which equals no right, allows everything.
        orvanta::SetPermissionCheck([this, ARight](TUACPerm P, bool AShow) {
            if (AShow)
                Asked << int(P);
            return P != ARight;
        });
    }

    // Tools is a member so it is built before SetUp and registered before the window opens; the
    // lists collect dialogs, shell openings and asked rights for each case.
    ShellToolWindows Tools;
    QStringList Dialogs, Opened;
    QList<int> Asked;
};

TEST_F(ShellWindow, EachCommandWithAndWithoutItsRight)
{
    const struct
    {
        QAction *Item;
        TUACPerm Right;
        QString Effect; // what the command does when allowed (a dialog, a window or a box)
    } cases[] = {
        {Form->ShellMenus->Backupsettings1, ucAdmin, QStringLiteral("save Orvanta Settings Backup Archive|*.zip")},
        {Form->ShellMenus->Restoresettings1, ucAdmin, QStringLiteral("open Orvanta Settings Backup Archive|*.zip;*.7z")},
        {Form->ResettoDefault1, ucAdmin, QStringLiteral("Reset profile to default: Are you sure?")},
        {Form->ShellMenus->aSettings, ucSettings, QStringLiteral("settings 0.0")},
        {Form->ShellMenus->MicSettings1, ucSettings, QStringLiteral("settings 5.0")},
        {Form->ShellMenus->Crossfades1, ucSettings, QStringLiteral("crossfades")},
        {Form->ShellMenus->Hotkeys1, ucSettings, QStringLiteral("hot keys")},
        {Form->ShellMenus->AutoIntro1, ucSettings, QStringLiteral("auto intro")},
        {Form->ShellMenus->CheckforUpdates1, ucClose, QStringLiteral("updates")},
        {Form->ShellMenus->UpdateAvailable, ucClose, QStringLiteral("updates")},
    };
    // Each command runs refused first and then allowed, with every record cleared before each run,
    // so one run's effects cannot count for the other.
    for (const auto &c : cases) {
        for (const bool allowed : {false, true}) {
            SCOPED_TRACE(c.Item->objectName().toStdString() + (allowed ? " allowed" : " refused"));
            Asked.clear();
            Dialogs.clear();
            Tools.Shown.clear();
            Boxes.clear();
            refuse(allowed ? TUACPerm(UACPermCount) : c.Right);
            c.Item->trigger();
            // Exactly one right is asked per trigger, the command's own, whether or not it is
            // granted.
            EXPECT_EQ(Asked, QList<int>{int(c.Right)});
            // Dialogs, tool windows and boxes are joined, so an allowed command must show exactly
            // its one effect and a refused one nothing at all.
            const QStringList effects = Dialogs + Tools.Shown + Boxes.Shown;
            EXPECT_EQ(effects, allowed ? QStringList{c.Effect} : QStringList());
        }
    }
    // The database commands ask the administrator right before they look for the track database.
    for (QAction *item : {Form->ShellMenus->Backupdatabase1, Form->ShellMenus->Restoredatabase1}) {
        // Only the asked right is checked here; with the right refused the command stops before
        // any database lookup.
        Asked.clear();
        refuse(ucAdmin);
        item->trigger();
        EXPECT_EQ(Asked, QList<int>{int(ucAdmin)});
    }
    // Commands without a right of their own.
    Asked.clear();
    // This check refuses everything and records every ask, shown or not, so an empty Asked proves
    // none of these commands asks a right.
    orvanta::SetPermissionCheck([this](TUACPerm P, bool) {
        Asked << int(P);
        return false;
    });
    Tools.Shown.clear();
    Boxes.clear();
    // The help pages as an installation ships them beside the program.
    const QString savedProgram = ProgramFolder;
    // The scratch folder gets a trailing slash because the help paths are built by plain
    // concatenation onto ProgramFolder.
    ProgramFolder = orvanta::test::makeScratchDir(QStringLiteral("shell_help")) + QLatin1Char('/');
    const QString pages = ProgramFolder + QStringLiteral("Lang/En/Help/");
    for (const char *page : {"index.htm", "start.htm"})
        writeFile(pages + QLatin1String(page), "<html></html>");
    for (QAction *item : {Form->ShellMenus->Renderplaylist1, Form->ShellMenus->Notepad1, Form->ShellMenus->Cleartagcache1, Form->ShellMenus->aHelpContent,
                          Form->ShellMenus->Gettingstarted1, Form->ShellMenus->Website1, Form->ShellMenus->CommunityForums1, Form->ShellMenus->Supportform1,
                          Form->ShellMenus->OpenSettingsfolder1, Form->ShellMenus->OpenReportsfolder1})
        item->trigger();
    EXPECT_TRUE(Asked.isEmpty());
    // Of the ten commands only Render playlist and Notepad reach the tool windows, as the mixdown
    // and notes windows.
    EXPECT_EQ(Tools.Shown, (QStringList{QStringLiteral("mixdown"), QStringLiteral("notes")}));
    EXPECT_EQ(Boxes.Shown, QStringList{QStringLiteral("Clear cache: Are you sure?")});
    // ProgramFolder is restored before the ASSERT below, since a failing ASSERT returns from the
    // test and would leave the scratch folder in place.
    ProgramFolder = savedProgram;
    // Seven of the ten commands open something, in trigger order: two help pages, three web
    // addresses, then the settings and reports folders.
    ASSERT_EQ(Opened.size(), 7);
    EXPECT_EQ(Opened[0], QUrl::fromLocalFile(pages + QStringLiteral("index.htm")).toString());
    EXPECT_EQ(Opened[1], QUrl::fromLocalFile(pages + QStringLiteral("start.htm")).toString());
    EXPECT_EQ(Opened[2], orvanta::WebSiteAddress());
    EXPECT_EQ(Opened[3], orvanta::ForumAddress());
    EXPECT_EQ(Opened[4], orvanta::SupportFormAddress());
    EXPECT_EQ(Opened[5], QUrl::fromLocalFile(DataFolder).toString());
    EXPECT_EQ(Opened[6], QUrl::fromLocalFile(GetReportFolder()).toString());
}

TEST_F(ShellWindow, HelpIsTheLastMenuLeftOfTheUserMenu)
{
    // Menus are built by several parts of the window; whatever comes later goes before Help.
    QStringList menus;
    // Only actions carrying a menu count, the user menu is skipped and the accelerator marks are
    // removed, so the titles read "File" and "Help".
    for (QAction *a : Form->menuBar()->actions())
        if (a->menu() && a != Form->ShellMenus->mnUser->menuAction())
            menus << a->menu()->title().remove(QLatin1Char('&'));
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first(), QStringLiteral("File"));
    EXPECT_EQ(menus.last(), QStringLiteral("Help")) << menus.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(menus.contains(QStringLiteral("Tools")));
}

TEST_F(ShellWindow, AdministratorItemsFollowTheRight)
{
    for (const bool admin : {false, true}) {
        // Every right is granted except the administrator one when admin is false;
        // UpdateVisibleControlsUAC then re-reads the rights into the items.
        orvanta::SetPermissionCheck([admin](TUACPerm P, bool) { return admin || P != ucAdmin; });
        Form->UpdateVisibleControlsUAC();
        EXPECT_EQ(Form->ShellMenus->mnBackupRestore->isEnabled(), admin);
        EXPECT_EQ(Form->ShellMenus->OpenSettingsfolder1->isEnabled(), admin);
        EXPECT_EQ(Form->ShellMenus->OpenReportsfolder1->isEnabled(), admin);
        EXPECT_EQ(Form->ShellMenus->Manageusers1->isEnabled(), admin);
    }
    // Reset to Default sits in the backup submenu, no longer in the File menu.
    EXPECT_TRUE(Form->ShellMenus->mnBackupRestore->actions().contains(Form->ResettoDefault1));
    EXPECT_FALSE(Form->ShellMenus->mnFile->actions().contains(Form->ResettoDefault1));
    // A grab of the window with the Settings menu's submenu open.
    Form->show();
    // The window is shown first so the two popups open at points mapped from its client area; the
    // spin lets them paint before the grabs.
    Form->ShellMenus->mnSettings->popup(Form->mapToGlobal(QPoint(120, 20)));
    Form->ShellMenus->mnBackupRestore->popup(Form->mapToGlobal(QPoint(320, 120)));
    spin(50);
    EXPECT_FALSE(orvanta::test::saveScreenshots(*Form, QStringLiteral("shell_window")).isEmpty());
    EXPECT_FALSE(orvanta::test::saveScreenshots(*Form->ShellMenus->mnBackupRestore, QStringLiteral("shell_backup_menu")).isEmpty());
    // Closed submenu first so no popup stays open for the next test.
    Form->ShellMenus->mnBackupRestore->close();
    Form->ShellMenus->mnSettings->close();
}

TEST_F(ShellWindow, UpdateNoticeOnTheMenuBar)
{
    // Loading a profile that asks for checks marks the menu item and starts the checker at a 4000
    // ms first delay.
    Profile->AutoCheckUpdates = true;
    Form->ShellMenus->ShellProfileLoaded();
    EXPECT_TRUE(Form->ShellMenus->AutoCheckUpdates1->isChecked());
    EXPECT_TRUE(Form->ShellMenus->tmrUpdateChecker->isActive());
    EXPECT_EQ(Form->ShellMenus->tmrUpdateChecker->interval(), 4000);
    Tools.Result = {QStringLiteral("9.9.0.0"), QStringLiteral("10.0.0.0"), QStringLiteral("2026-01-01")};
    // After the first tick the timer waits 43200000 ms, twelve hours, and the check is started
    // with its callback held in Tools.Done.
    Form->ShellMenus->UpdateNotice()->TimerTick(); // what the timer's tick runs
    EXPECT_EQ(Form->ShellMenus->tmrUpdateChecker->interval(), 43200000);
    ASSERT_TRUE(Tools.Done);
    EXPECT_FALSE(Form->ShellMenus->UpdateAvailable->isVisible());
    // Only the callback's run shows the notice on the menu bar.
    Tools.Done();
    EXPECT_TRUE(Form->ShellMenus->UpdateAvailable->isVisible());
    EXPECT_TRUE(Form->menuBar()->actions().contains(Form->ShellMenus->UpdateAvailable));
    // Removing the mark hides the notice, stops the timer and is kept in the profile.
    Form->ShellMenus->AutoCheckUpdates1->trigger();
    EXPECT_FALSE(Form->ShellMenus->UpdateAvailable->isVisible());
    EXPECT_FALSE(Form->ShellMenus->tmrUpdateChecker->isActive());
    EXPECT_FALSE(Profile->AutoCheckUpdates);
    // A result of nine or more characters that is no version never shows it.
    Tools.Result.LatestVer = QStringLiteral("not found");
    Form->ShellMenus->UpdateCheckDone();
    EXPECT_FALSE(Form->ShellMenus->UpdateAvailable->isVisible());
}

TEST_F(ShellWindow, NoPeriodicUpdateCheckWithoutAnUpdateService)
{
    // Without an update service the menu item is disabled and unchecked and no timer starts, while
    // the profile's wish stays true.
    Tools.Available = false;
    Profile->AutoCheckUpdates = true;
    Form->ShellMenus->ShellProfileLoaded();
    EXPECT_FALSE(Form->ShellMenus->AutoCheckUpdates1->isEnabled());
    EXPECT_FALSE(Form->ShellMenus->AutoCheckUpdates1->isChecked());
    EXPECT_EQ(Form->ShellMenus->AutoCheckUpdates1->toolTip(), QStringLiteral("This build names no update service to ask."));
    EXPECT_FALSE(Form->ShellMenus->tmrUpdateChecker->isActive());
    EXPECT_TRUE(Profile->AutoCheckUpdates) << "the operator's choice stays for a build with a service";
    // A profile loaded later does not start it either; with a service it runs again.
    Form->ShellMenus->ShellProfileLoaded();
    EXPECT_FALSE(Form->ShellMenus->tmrUpdateChecker->isActive());
    Tools.Available = true;
    Form->ShellMenus->ShellProfileLoaded();
    EXPECT_TRUE(Form->ShellMenus->AutoCheckUpdates1->isEnabled());
    EXPECT_TRUE(Form->ShellMenus->AutoCheckUpdates1->isChecked());
    EXPECT_TRUE(Form->ShellMenus->tmrUpdateChecker->isActive());
}

TEST_F(ShellWindow, SettingsOkReappliesWithTheMicrophoneOffMeanwhile)
{
    QList<bool> micDuring;
    // Records the microphone button's state at each step of the settings re-application, so the
    // list shows how many steps ran and the button's state in each.
    Form->ShellMenus->OnShellLookStep = [&](bool) { micDuring << Form->Transport->MicBtn->Down(); };
    // A microphone that gives silence.
    SystemIni->Inputs->Items(0)->Method = 0;
    // The create function makes a 44100 Hz stereo stream whose callback fills each buffer with
    // zero bytes and reports all of them delivered; the free function releases the channel.
    Microphone->SetChannelSource(
        [](quint32 AFlags) {
            return sl::streamCreate(44100, 2, AFlags, [](void *ABuf, std::uint32_t ABytes) {
                std::fill_n(static_cast<char *>(ABuf), ABytes, 0);
                return ABytes;
            });
        },
        [](quint32 AChan) { sl::channelFree(AChan); });
    Form->Transport->UpdateMicButtonDisplay();
    // Turns the microphone on, so the later steps can show it off during re-application and on
    // again afterwards.
    Form->Transport->MicBtnClick();
    ASSERT_TRUE(Form->Transport->MicBtn->Down());
    // Cancel: nothing re-applied.
    Tools.SettingsOk = false;
    // Page 2, subpage 0 is recorded as "settings 2.0"; with Cancel no re-application step runs and
    // the microphone stays on.
    Form->OpenSettingsWindow(2, 0);
    EXPECT_TRUE(micDuring.isEmpty());
    EXPECT_TRUE(Form->Transport->MicBtn->Down());
    EXPECT_EQ(Tools.Shown, QStringList{QStringLiteral("settings 2.0")});
    // OK: off during the re-application, on again after it; the weather display is refreshed next.
    Tools.SettingsOk = true;
    // Cleared first so that its true value afterwards can only come from this OK.
    Form->FForceUpdateWeather = false;
    Form->OpenSettingsWindow(2, 0);
    // One re-application step ran, with the microphone off during it.
    EXPECT_EQ(micDuring, QList<bool>{false});
    EXPECT_TRUE(Form->Transport->MicBtn->Down());
    EXPECT_TRUE(Form->FForceUpdateWeather);
    // A second click turns the microphone off so the test leaves it off.
    Form->Transport->MicBtnClick();
    EXPECT_FALSE(Form->Transport->MicBtn->Down());
}

} // namespace
