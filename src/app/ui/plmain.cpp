/*
 * Builds the lifecycle part of the main window. The constructor creates the watchdog timer, the
 * help shortcut and the Help menu. It registers handlers for the cross-process window messages and
 * for the player module's close and restore requests, and it loads a profile when none is set. The
 * first show initialises the player and defers the rest of start-up to a zero-delay timer. Closing
 * marks shutdown, waits for library work and ends the guard process, then uninstalls the page and
 * deinitialises the player.
 */
#include "app/ui/plmain.h"

#include "app/events/main_wndproc.h"
#include "app/guard/ov_guard.h"
#include "app/startup/ov_init.h"
#include "app/startup/single_playlist_page.h"
#include "app/ui/app_events_ui.h"
#include "app/ui/frm_about.h"
#include "app/ui/frm_sendbugreports.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/mz_forms.h"
#include "core/util/shutdown_flag.h"
#include "core/util/startup_log.h"
#include "library/build/library_builders.h"
#include "player/core/dm_player.h"
#include "player/core/guard_process.h"
#include "player/core/player_globals.h"
#include "player/resume/ov_autoexec.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

TForm1::TForm1(orvanta::TMainWndProc *AWndProc, const QStringList &AArgs, QWidget *AParent)
    : QMainWindow(AParent), FWndProc(AWndProc), FArgs(AArgs)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvanta"));
    resize(800, 600);
    SetMainForm(this);

    WatchdogTimer = new QTimer(this);
    WatchdogTimer->setObjectName(QStringLiteral("WatchdogTimer"));
    // The watchdog timer's interval is 600000 ms, ten minutes.
    WatchdogTimer->setInterval(600000);
    connect(WatchdogTimer, &QTimer::timeout, this, &TForm1::WatchdogTimerTimer);

    ApplicationEvents1 = new orvanta::TApplicationEvents(this);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ApplicationEvents1->ApplicationEvents1Help(); });

    QMenu *menu = menuBar()->addMenu(QStringLiteral("Help"));
    QAction *send = menu->addAction(QStringLiteral("Send Bug Reports"));
    send->setObjectName(QStringLiteral("SendBugReports1"));
    connect(send, &QAction::triggered, this, [this] { ShowSendBugReports(this); });
    QAction *about = menu->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, [this] { ShowAboutDialog(this); });

    if (FWndProc) {
        FWndProc->Attach(this);
        FWndProc->SetHandler(orvanta::WM_ACTIVATE_INSTANCE, [this](qint64, qint64) { WMActivateInstance(); });
        // A session-end query makes the player module exit the program; nothing happens when the
        // module does not exist.
        FWndProc->SetHandler(orvanta::WM_QUERYENDSESSION, [](qint64, qint64) {
            if (dmPlayer)
                dmPlayer->ExitProgram();
        });
        FWndProc->SetHandler(orvanta::WM_LEFT_PANEL_RESIZED,
                             [this](qint64, qint64) { ApplicationEvents1->LeftPanelResized(); });
    }
    if (dmPlayer) {
        dmPlayer->OnCloseMainWindow = [this] { close(); };
        dmPlayer->OnRestoreMainWindow = [this] { WMActivateInstance(); };
    }
    // The current profile's name; its playlist copy is the main player's playlist until the pages exist.
    if (ProfileFileName.isEmpty())
        LoadLastProfileName();
    // A profile set elsewhere is kept. Only a missing one is read here, owned by FProfile, and it
    // gets one playlist tab when it has none.
    if (!Profile) {
        FProfile = std::make_unique<TProfileStd>();
        if (QFileInfo::exists(ProfileFileName))
            FProfile->Read(ProfileFileName);
        if (FProfile->PlaylistTabs->Count() == 0)
            FProfile->PlaylistTabs->Add();
        Profile = FProfile.get();
    }
    FPage = std::make_unique<TSinglePlaylistPage>();
    FPage->Install(ProfileFileName);
}

TForm1::~TForm1()
{
    // These callbacks capture this window, so they are cleared before the window goes.
    if (dmPlayer) {
        dmPlayer->OnCloseMainWindow = nullptr;
        dmPlayer->OnRestoreMainWindow = nullptr;
    }
    FPage.reset();
    // The global is reset only when it points at this window's own profile, not at one set
    // elsewhere.
    if (Profile == FProfile.get())
        Profile = nullptr;
    SetMainForm(nullptr);
}

void TForm1::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    // This runs once; later shows, such as a restore from minimised, repeat nothing.
    if (FShown)
        return;
    FShown = true;
    if (dmPlayer)
        dmPlayer->Init();
    ApplicationEvents1->Initialized = true;
    // The deferred part of the start-up runs after the first showing has been handled.
    QTimer::singleShot(0, this, [this] {
        ApplicationEvents1->FinishInitDone = true;
        StartWatchdog();
        RunAutoexec([this] { DoResumePlayback(); });
        WriteStartupLog(QStringLiteral("All done"));
        CloseStartupLog();
    });
}

void TForm1::closeEvent(QCloseEvent *AEvent)
{
    // Readers and builders skip their remaining work from here on; no builder outlives the database.
    MainWindowDeinitialised = true;
    // The flag is set first so builders stop early and this wait stays short; the page and the
    // player are taken down only after it.
    WaitForLibraryUpdates();
    TerminateGuardProcess();
    if (FPage)
        FPage->Uninstall();
    if (dmPlayer)
        dmPlayer->Deinit();
    QMainWindow::closeEvent(AEvent);
}

void TForm1::StartWatchdog()
{
    ::StartWatchdog(FArgs, WatchdogTimer, [this] { DoResumePlayback(); });
}

void TForm1::WatchdogTimerTimer()
{
    WatchdogSave(GetPlayerForm());
}

void TForm1::WMActivateInstance()
{
    if (isMinimized())
        showMinimized();
    // showNormal restores a minimised or maximised window to its normal size before the window is
    // raised and activated.
    showNormal();
    raise();
    activateWindow();
}

void TForm1::DoResumePlayback()
{
    ResumeFromLastFile();
}
