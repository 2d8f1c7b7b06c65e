#pragma once

// The main window's shell menus: File's exit, View's full screen, the Settings menu with the settings and
// database backup and restore, the Tools menu, the Help menu with the help, the maker's pages and the
// update check, the User menu, the left panel's views, and the re-application of the settings after the
// settings dialog. Its menus and actions live in the window's tree. Main thread only.

#include "mainwindow/shell/shell_commands.h"
#include "mainwindow/shell/update_notice.h"
#include "mainwindow/window_rights.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class QUrl;
class TForm1;

class TMainShellMenus : public QObject
{
    Q_OBJECT
public:
    explicit TMainShellMenus(TForm1 &AForm);
    ~TMainShellMenus() override;

    QMenu *mnFile = nullptr;
    QAction *N20 = nullptr; // File > Exit
    QAction *Fullscreen1 = nullptr;
    QAction *SendBugReports1 = nullptr;
    QAction *About1 = nullptr;
    QMenu *mnUser = nullptr; // "User": its title names the current user
    QAction *Lock1 = nullptr;
    QAction *Changeuser1 = nullptr;
    QAction *Manageusers1 = nullptr;
    QMenu *mnSettings = nullptr;
    QMenu *mnTools = nullptr;
    QMenu *mnBackupRestore = nullptr; // "Settings backup and restore" (administrators)
    QAction *aSettings = nullptr, *Crossfades1 = nullptr, *Hotkeys1 = nullptr, *Backupsettings1 = nullptr,
            *Restoresettings1 = nullptr, *Backupdatabase1 = nullptr, *Restoredatabase1 = nullptr,
            *OpenSettingsfolder1 = nullptr, *OpenReportsfolder1 = nullptr, *MicSettings1 = nullptr,
            *Cleartagcache1 = nullptr, *Renderplaylist1 = nullptr, *AutoIntro1 = nullptr, *Songrequests1 = nullptr,
            *Notepad1 = nullptr, *ShowVideoWindow1 = nullptr, *aHelpContent = nullptr, *Gettingstarted1 = nullptr,
            *Website1 = nullptr, *CommunityForums1 = nullptr, *Supportform1 = nullptr, *CheckforUpdates1 = nullptr,
            *AutoCheckUpdates1 = nullptr;
    QAction *LeftPanelViews[4] = {}; // "File Explorer", "Search", "Schedule", "FX" (F1..F4)
    QAction *UpdateAvailable = nullptr; // the notice on the menu bar
    QTimer *tmrUpdateChecker = nullptr;
    // The file dialogs, the rights check and the window's enabled state of the shell commands, and the
    // desktop's opener of files, folders and addresses; tests replace them.
    orvanta::TShellEnv ShellEnv;
    std::function<void(const QUrl &AUrl)> OpenWithShell;
    // The window colour (true) or the transport pictures (false) applied again after the settings dialog
    // (the look's routines; tests watch the steps through it).
    std::function<void(bool ABackColor)> OnShellLookStep;

    // The menu bar's first menu; the playlist file commands go into it before the exit.
    void BuildFileMenu();
    // File's "Exit", last of the File menu.
    void AddExit();
    // View's "Full Screen".
    void AddFullScreen(QMenu *AView);
    // The Help and User menus, the last of the bar.
    void BuildHelpAndUserMenus();
    // The Tools menu, left of Help.
    QMenu *BuildToolsMenu();
    // The "Settings" menu, made by whichever of its builders runs first.
    QMenu *SettingsMenu();
    // The shell's commands in the menus (after the window's controls exist).
    void BuildShellMenus();
    void OpenSettingsWindow(int ACatIdx, int ACatSubIdx);
    // The shipped help page of a help file and topic through OpenWithShell; the operator is told when none
    // is shipped.
    void OpenHelpPage(const QString &AHelp);
    void CheckForUpdatesClick();
    // The update check's completion: shows the notice when a newer version is offered.
    void UpdateCheckDone();
    // After a profile load: the update check's mark and timer follow the profile.
    void ShellProfileLoaded();
    void ShowLeftPanelView(int ATag);
    void ApplyShellRights(const TWindowRights &ARights);
    orvanta::TUpdateNotice *UpdateNotice() const;
    // "Lock": the login dialog that only a login closes; "Switch user...": one that can be cancelled;
    // "Manage users...": the accounts dialog for administrators.
    void Lock1Click();
    void Changeuser1Click();
    void Manageusers1Click();

private:
    void BuildUserMenu();

    TForm1 &FForm;
    std::unique_ptr<orvanta::TUpdateNotice> FUpdateNotice;
};
