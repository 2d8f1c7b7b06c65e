#pragma once

// The main window, as far as its start-up, lifecycle and the player core use it: the controls they address
// by name, the profile and layout routines, the volume and mute routines, the player-event hook and the
// form's events (first showing, close query, close, destruction), which the start-up subsystem assigns.
// The on-air console, the playlist pages and the shell add to it. Main thread only.

#include "core/items/basetype.h"
#include "mainwindow/main_volume.h"
#include "player/control/ov_mainplayer.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TMzLevelGraph2;
class TMzProgressBar;
class TMzTrack;
class TNowPlayingBar;
class TOverlayTabsView;
class TProfileStd;
class TSinglePlaylistPage;

class TForm1 : public QMainWindow, public IPlayerForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *AParent = nullptr);
    ~TForm1() override;

    // The form's events. OnShow runs at every showing until it clears itself. OnCloseQuery may refuse the
    // close; OnClose may keep the window open (AAllow false). OnDestroy runs first in the destructor.
    std::function<void()> OnShow;
    std::function<void(bool &ACanClose)> OnCloseQuery;
    std::function<void(bool &AAllow)> OnClose;
    std::function<void()> OnDestroy;
    std::function<void()> OnResize;

    // Controls.
    QWidget *Panel24;    // the client panel, hidden until the show stage ends
    QWidget *pnLoading;  // covers the client area until start-up is done
    QWidget *pnControl;
    QWidget *pnLeft;
    QWidget *pnFileInfo;
    QWidget *pnDSP;
    QWidget *pnLog;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet4;
    TMzTrack *tbVol;
    QToolButton *btMute;
    QToolButton *tbBroadcastOn;
    QLabel *lbTracks;
    QLabel *lbProfile;
    TNowPlayingBar *NPBar;
    TMzProgressBar *pbIntro;
    TMzLevelGraph2 *MzLevelGraph21;
    TMzLevelGraph2 *MzLevelGraph22;
    TOverlayTabsView *pcOverlay;
    QTabBar *qvSmartTabs5;
    QTabBar *qvSmartTabs1;
    QWidget *pcPlaylist;
    QListWidget *lvPlaylist;
    QTreeWidget *lvReport;
    QMenu *mnFile;
    QAction *N20;          // File > Exit
    QAction *mAutoSavePrf; // "Profile auto-save"
    QAction *Fullscreen1;
    QAction *SendBugReports1;
    QAction *About1;
    QMenu *mnUser = nullptr; // "User": its title names the current user
    QAction *Lock1 = nullptr;
    QAction *Changeuser1 = nullptr;
    QAction *Manageusers1 = nullptr;
    QTimer *maintimer;
    QTimer *tmrSliders;
    QTimer *ScheduleEventFlash;
    QTimer *tmrRelayStatus;
    QTimer *Timer6;
    QTimer *tmrProfileSaver;
    QTimer *WatchdogTimer;

    // State.
    QRect WindowPos;
    bool FPrelistenMute = false;
    bool FPrelistenMuteMonitor = false;
    bool FMuting = false;
    int FProfileLoadCount = 0;
    bool FForceUpdateWeather = false;
    int FLastAutoPanelSizeWidth = -1;

    // The window style and rectangle of the current profile file into WindowPos.
    void LoadWindowStyle();
    // Loads the profile FN (a missing file gives the defaults), posts WM_APP+0xD1 to the window after the
    // layout and before the page's playlist.
    void LoadProfile(const QString &FN);
    void SaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate);
    void FillProfileMenus();
    void TranslateForm();
    void FillLanguageMenu();
    void UpdateCaption();
    void Set_Caption(const QString &S);
    void UpdateTimeLabels();
    void tbVolPosChange();
    void UpdateMonitorVolume();
    bool GetPrelistenMute() const { return FPrelistenMute; }
    bool GetPrelistenMuteMonitor() const { return FPrelistenMuteMonitor; }
    void TogglePrelistenMute();
    void TogglePrelistenMuteMonitor();
    void CustomSliderChanged(double AValue);
    void StatsUpdated(const QString &AText);
    void CurPlaylistChanged(int AIndex);
    void DoPlaybackEvent(TPlaybackControl *AControl, TPlaybackNotifyType AEvent);
    void UpdateStreamArchiveButton();
    void UpdateTaskbarTab();
    void RightJustifyMenus();
    void LoadLogo();
    void OpenFromCommandLine(const QString &A1, const QString &A2);
    void UpdateDeviceControls();
    void ShowIntroBar(int AIntroMs);
    // Opens the settings window at a category; the settings windows are added later.
    void OpenSettingsWindow(int ACatIdx, int ACatSubIdx);
    void UpdatePTTLabels();
    void UpdateMicButtonDisplay();
    void AutoPanelSize();
    void UpdateInterfaceFromProfile(bool AFull);
    void UpdateAdditionalWZState();
    void ConstrainLeftPanel();
    void ChangeZonesFont();
    void UpdateTabHeights();
    void FormResize();
    // The current user's rights applied to the window (after every login).
    void UpdateVisibleControlsUAC();
    // "Lock": the login dialog that only a login closes; "Switch user...": one that can be cancelled;
    // "Manage users...": the accounts dialog for administrators.
    void Lock1Click();
    void Changeuser1Click();
    void Manageusers1Click();

    // The page the main player plays while the window has one playlist page.
    TSinglePlaylistPage *PlaylistPage() const { return FPage.get(); }
    // The profile the window loaded (the global Profile); nullptr before LoadProfile.
    TProfileStd *CurrentProfile() const { return FProfile.get(); }
    // Frees the current profile, clearing the global first.
    void FreeProfile();

    // IPlayerForm
    bool GetMicButtonState() override;
    void SetMicButtonState(bool AState) override;
    void AfterExecCmd(const QString &Cmd, int Idx, QString &AErrMsg) override;
    void SchedulerStateChanged() override;
    void DoSaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate) override;
    void UpdateRelayTitle(const QString &ANewTitle) override;
    double GetGain() override;
    void SetGain(double AValue) override;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildUserMenu();
    void RefreshPlaylistView();
    TMuteState Mutes() const;
    void ApplyVolume(int ASlot);

    std::unique_ptr<TProfileStd> FProfile;
    std::unique_ptr<TSinglePlaylistPage> FPage;
    bool FSliderChangeSuppressed = false;
    bool FMicOn = false;
    double FGain = 0;
};

// The window's base caption ("Orvanta (version)"), made by the show stage.
extern QString BaseCaption;
// Full paths of the profiles listed in the profile menus.
extern QStringList ProfileFiles;
