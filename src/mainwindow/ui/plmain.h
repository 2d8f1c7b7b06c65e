#pragma once

// The main window, as far as its start-up, lifecycle and the player core use it: the controls they address
// by name, the profile and layout routines, the volume and mute routines, the player-event hook and the
// form's events (first showing, close query, close, destruction), which the start-up subsystem assigns.
// The on-air console, the playlist pages and the shell add to it. Main thread only.

#include "controls/mz_virtual_trees.h"
#include "core/items/basetype.h"
#include "core/settings/com_colors.h"
#include "mainwindow/main_volume.h"
#include "mainwindow/module_launch.h"
#include "mainwindow/window_rights.h"
#include "mainwindow/shell/shell_commands.h"
#include "mainwindow/shell/update_notice.h"
#include "mainwindow/onair/onair_rules.h"
#include "core/settings/profile_files.h"
#include "player/control/ov_mainplayer.h"

#include <QDateTime>
#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class IPlaylistFrame;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QFrame;
class QToolBar;
class TMzButton;
class TMzButton2;
class TMzLevelGraph2;
class TLevelMeterFeed;
class TMzProgressBar;
class TMzTrack;
class TNowPlayingBar;
class TOnAirKeyFilter;
class TTBar;
class TOverlayTabsView;
class TPlaylistItem;
class TProfileStd;
class TMzPageControl2;
class TPageSetHost;
class TPlaylistPageFrame;
class TPlaylistPageSet;
class TPlaylistPageView;
class TPlaylistTab;
class TTranslationUndo;
class TqvSmartTabs;
namespace orvanta::scheduler {
class TScheduler;
}
class TMainProfiles;
class TMainShellMenus;
class TMainStatusBar;
class TMainTransport;
class TMainOnAirPanel;
class TMainLeftPanel;
class QUrl;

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

    // The event log, the status bar, the relay strip and the broadcast commands.
    const std::unique_ptr<TMainStatusBar> MainStatus;
    // The transport row: transport, option, microphone and volume controls.
    const std::unique_ptr<TMainTransport> Transport;
    // The top panel: last, now-playing and next bars, counters, clock and the main timer.
    const std::unique_ptr<TMainOnAirPanel> OnAir;
    // The left panel: its pages, the file information and the effects panel.
    const std::unique_ptr<TMainLeftPanel> LeftPanel;
    // The File, Settings, Tools, Help and User menus' shell commands and the update check.
    const std::unique_ptr<TMainShellMenus> ShellMenus;
    // The profile the window loaded, its save, load, menus and auto-save.
    const std::unique_ptr<TMainProfiles> Profiles;

    // Controls.
    QWidget *Panel24;    // the client panel, hidden until the show stage ends
    QWidget *pnLoading;  // covers the client area until start-up is done
    QWidget *pnControl;
    QWidget *pnLog;
    QToolButton *tbBroadcastOn;
    QLabel *lbTracks;
    // Feeds both meters from the programme (owned by the window).
    TLevelMeterFeed *LevelFeed = nullptr;
    TOverlayTabsView *pcOverlay;
    QTabBar *qvSmartTabs5;
    TqvSmartTabs *qvSmartTabs1;
    TMzPageControl2 *pcPlaylist;
    // The list of the displayed playlist page; nullptr when another kind of page is shown.
    TPlaylistPageView *lvPlaylist = nullptr;
    QTimer *Timer6;
    QTimer *WatchdogTimer;

    QLabel *Label29; // "Playing time left: ..."
    // Jingles.
    QToolBar *ToolBar1;
    QToolButton *tbj[10];
    QAction *tbjAction[10];
    QAction *ToolButton25;
    QMenu *mnJingles;
    QAction *jin[10];
    QAction *N30; // "Assign..."
    QAction *Jinglebuttons1;

    // State.
    QRect WindowPos;
    bool FForceUpdateWeather = false;
    int FLastAutoPanelSizeWidth = -1;
    // Set when the key-down handler consumed a key, so that its character is swallowed.
    bool KeyHandled = false;
    // The translated hint of the first jingle button; its number placeholder takes the slot number.
    QString JingleHintFormat = QStringLiteral("Play jingle %d");

    // The window style and rectangle of the current profile file into WindowPos.
    void LoadWindowStyle();
    void TranslateForm();
    void FillLanguageMenu();
    void UpdateCaption();
    // The profile's "Show Duplicates" and "Show nonexistent files" onto the displayed playlist page.
    void ApplyMarkSwitches();
    void Set_Caption(const QString &S);
    // Hooks the main player's events and the controller's to the window (at the first showing).
    void ConnectPlayer();
    void ProcessDTMFExit(const QString &DE);
    void PlaylistStatsUpdated(const QString &AStats);
    // Hot keys and jingles. AKey: the stored key code; AShift: Shift, Ctrl and Alt held.
    void FormKeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    // AKey: the typed character; set to 0 when consumed.
    void FormKeyPress(QChar &AKey);
    void FormKeyUp(int AKey, Qt::KeyboardModifiers AShift, bool AAutoRepeat);
    bool HotKeyIsBlocked(int AKey) const;
    bool GetInWebBrowser() const;
    void PlayJingl(int AIndex);
    void CheckJingles();
    // The profile's hot keys, filled up to all actions with the defaults.
    QList<int> HotKeyValues() const;
    void CurPlaylistChanged(int AIndex);
    void DoPlaybackEvent(TPlaybackControl *AControl, TPlaybackNotifyType AEvent);
    void UpdateStreamArchiveButton();
    void UpdateTaskbarTab();
    void RightJustifyMenus();
    void LoadLogo();
    void OpenFromCommandLine(const QString &A1, const QString &A2);
    void UpdateDeviceControls();
    // Opens the settings window at a category; the settings windows are added later.
    void OpenSettingsWindow(int ACatIdx, int ACatSubIdx);
    void AutoPanelSize();
    void UpdateInterfaceFromProfile(bool AFull);
    void UpdateAdditionalWZState();
    void ConstrainLeftPanel();
    void ChangeZonesFont();
    void UpdateTabHeights();
    void FormResize();
    // The current user's rights applied to the window (after every login).
    void UpdateVisibleControlsUAC();

    // playlist pages
    // The current playlist's page (the first playlist page when none is current).
    TPlaylistPageFrame *PlaylistPage() const;
    TPlaylistPageSet *Pages() const { return FPages.get(); }
    TPageSetHost *PageHost() const { return FPageHost.get(); }
    QMenu *pmPlaylistControl = nullptr;
    QMenu *pmAddPlaylist = nullptr;
    QAction *Rename1 = nullptr;
    QAction *Delete1 = nullptr;
    QAction *SetActiveplaylist1 = nullptr;
    QAction *Nonplayableplaylist1 = nullptr;
    QAction *cbDelPlayedTracks = nullptr;
    QAction *BgColorDefault1 = nullptr;
    QAction *BgColorCustom1 = nullptr;
    QAction *FontColorDefault1 = nullptr;
    QAction *FontColorCustom1 = nullptr;
    QAction *LoadCart1 = nullptr;
    QAction *SaveCart1 = nullptr;
    QAction *Changegridsize1 = nullptr;
    QMenu *Hotkeymodifier1 = nullptr;
    QAction *Playonlyonecart1 = nullptr;
    void RebuildPlaylistPages();
    void AddPlaylistPage(int AIndex);
    bool SetActivePlaylistByCaption(const QString &ACaption);
    void MoveOrCopySelection(int ATarget, bool ACopy);
    // Fills a page list's "Move to" and "Copy to" submenus before its menu shows.
    void PreparePageMenu(TPlaylistPageView *AView);
    void RefreshPlaylistView();

    // IPlayerForm
    bool GetMicButtonState() override;
    void SetMicButtonState(bool AState) override;
    void AfterExecCmd(const TCommandLine &ACmd, QString &AErrMsg) override;
    void SchedulerStateChanged() override;
    void DoSaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate) override;
    void UpdateRelayTitle(const QString &ANewTitle) override;
    double GetGain() override;
    void SetGain(double AValue) override;

    // editing and playlist files
    // The Edit and Playlist menus (with Extra), the File menu's playlist commands and recent files.
    QMenu *mnEdit = nullptr;
    QMenu *mnPlaylist = nullptr;
    QMenu *mnExtra = nullptr;
    QAction *aEditCut, *aEditCopy, *aEditPaste, *aEditUndo, *aEditDel, *aEditDelAll, *aEditCrop, *N37;
    QAction *aNew, *aOpen, *aSave, *aSaveAs;
    QAction *RecentItems[9]; // "h1" .. "h9"
    QAction *N25, *Addfolder1, *AddURL1, *N65, *Addcommandbeta1, *Insertsilence1, *Addteaser1,
        *AddTimeannouncement1, *Addcomment1, *Insertvoicetrack1, *Recordvoicetrack1, *N77, *N47, *N58,
        *AddTexttoSpeech1, *AddDTMFGenerator1, *ShowDuplicates1, *ShowNonexistent, *N64, *N63, *Randomize1,
        *Resetplayedstate1, *cbCenterList;
    // The dialogs these commands open; tests replace them. OpenFiles: names chosen (empty = cancelled);
    // SaveFile: the name chosen (empty = cancelled); Folder and Text: false = cancelled; SpecialItem: the
    // special-item dialog of the menu item ACommand, AName and ATitle set on OK.
    struct TPlaylistDialogs
    {
        std::function<QStringList(const QString &AFilter, const QString &AFolder, bool AMulti)> OpenFiles;
        std::function<QString(const QString &AFilter, const QString &AFolder, const QString &AName)> SaveFile;
        std::function<bool(QString &AFolder)> Folder;
        std::function<bool(const QString &ACaption, QString &AText)> Text;
        std::function<bool(QAction *ACommand, QString &AName, QString &ATitle)> SpecialItem;
    };
    TPlaylistDialogs PlaylistDialogs;
    // Runs a Playlist-menu command that inserts a special item (the dialog, then the insertion).
    void InsertSpecialItem(QAction *ACommand);
    void AddFileClick();
    void AddFolderClick();
    void AddCommentClick();
    void InsertPlaylistClick(bool ATracks);
    void InsertVoiceTrackClick();
    void RecordVoiceTrackClick();
    void CopyToFolderClick();
    void RemoveFromDiskClick();
    void RandomizeClick();
    void ResetPlayedStateClick();
    void EditActionClick(QAction *AAction);
    void UpdateEditActions();
    // WM_APP+0x69 from the playlist generator or the library tool.
    void WMAddFiles(qint64 AWParam, qint64 ALParam);
    void aNewExecute();
    void aOpenExecute();
    bool SavePagePlaylist();
    bool SavePagePlaylistAs();
    void AddToRecentPlaylists(const QString &AFileName);
    void UpdateRecentPlaylistsMenu();
    void RecentPlaylistClick(int AEntry);
    // The tab of the displayed playlist page, or nullptr.
    TPlaylistTab *DisplayedPlaylistTab() const;
    void BuildEditMenus();
    void BuildPlaylistFileMenu();
    // "Reset to Default": the built-in profile replaces the current one and the program closes.
    QAction *ResettoDefault1 = nullptr;
    void ResettoDefault1Click();
    // services for other parts: executed commands, user rights, sibling programs and their launchers.
    // The hooks are set by the parts that own what they reach (scheduler, playlist pages, recent files).
    std::function<bool(const QString &AFileName)> OnLoadSchedule;             // "load <file>.sdl"
    std::function<QString(const QString &ACmd)> OnNotepadCommand;              // "load text ..."; the error
    std::function<bool(const QString &ACaption)> OnActivatePlaylistByCaption; // "playlist <caption>"
    std::function<void(const QString &AFileName)> OnAddRecentPlaylist;         // "load <file>.m3u"
    std::function<void(bool AAllowed)> OnSchedulerRight;                       // ucScheduler applied
    // Reads a file's tags and stored track information; true when stored information was read.
    std::function<bool(const QString &AFileName, TPlaylistEntry &AEntry)> ReadStoredTrackInfo;
    // The name of the window's message socket that sibling programs answer to; empty without one.
    QString SiblingWindowName;
    QToolButton *tbStreamArchive = nullptr;
    QAction *aModuleAds = nullptr;
    QAction *aModuleTuneVault = nullptr;
    QAction *aModuleLWeave = nullptr;
    QAction *aModuleLogLens = nullptr;
    // Builds the module menus, the relay label and the stream-archive button (window creation).
    void BuildServiceControls();
    void ApplyWindowRights(const TWindowRights &ARights);
    // Starts a sibling program (its right asked first); a missing program is reported to the operator.
    void LaunchModule(orvanta::TModule AModule);
    void LaunchCueBench(const QString &AFileName);
    // After the track editor: the tracks it changed are read again in every playlist frame.
    void UpdateTrackFromCueBench();
    // The playlist frames of the window's pages.
    QList<IPlaylistFrame *> PlaylistFrames() const;

    // Profiles
    // The scheduler whose events and switches belong to the profile (set by the start-up; may be missing).
    orvanta::scheduler::TScheduler *ProfileScheduler = nullptr;
    // The window's own entry points for the start-up, the settings and the command line; Profiles does the work.
    bool LoadProfile(const QString &FN, QString *AError = nullptr);
    void SaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate);
    // Look
    // The profile's look applied to the window: fonts, colours, sizes, tool bar, skins, logo, panels and
    // splitters, work zones. Also UpdateInterfaceFromProfile, ChangeZonesFont, UpdateTabHeights, LoadLogo,
    // UpdateTaskbarTab, UpdateDeviceControls, LoadWindowStyle, ConstrainLeftPanel, FormResize and
    // UpdateAdditionalWZState above.
    void ChangeMainWindowFont(bool AUpdateZones);
    void SetFormBackColor(TColor C);
    void ApplyToolbarLayout();
    void UpdateToolbarButtons();
    void LoadButtonStyles(bool AAlignOnly);
    // Double click (or right click) on the logo: a new picture, copied into the data folder.
    void imgLogoDblClick();
    // "Work zones" 1, 2, 3 (ATag) and "Additional".
    void miWz1Click(int ATag);
    void DZoneClick();
    // Shows the work zones of Profile->WorkZones; the zones beyond zone 1 come with the work-area frames.
    void ApplyWorkZones(bool AInit);
    // The resolution the look is scaled for (GetMainFormPPI).
    int LookPPI() const;
    // The clock bar and the logo of the top panel (the on-air panel places them).
    QWidget *BuildClockBar(QWidget *AParent);
    void BuildLogo(class QBoxLayout *ARow, QWidget *AParent);
    QWidget *Panel12 = nullptr;     // the logo panel
    QLabel *imgLogo = nullptr;
    QWidget *NowPlayingBar1 = nullptr; // the clock bar
    QWidget *Panel10 = nullptr;     // the divider under the top panel
    class TFlatSplitter *Splitter2 = nullptr; // left panel | work zones
    QTimer *tmrPlaybackAlign = nullptr;
    QMenu *mnWorkZones = nullptr;
    QAction *miWz[3] = {};
    QAction *DZone = nullptr;
    QToolButton *tbWz[3] = {};
    QToolButton *tbWzAdd = nullptr;
    // Work zones 2 and 3 (strips, pages, menus).
    class TWorkZoneStrips *ZoneStrips = nullptr;
    QAction *tbModuleSep = nullptr;
    // The name of the window style in use, for the crash report.
    QString ActiveStyleName;
    // Set once the window is fully built (the after-load stage).
    bool UIInitialized = false;
    // The picture-open dialog of the logo command (tests replace it); empty = cancelled.
    std::function<QString()> OpenLogoDialog;
    // Shows or hides the "Additional" window (the work-area frames set it).
    std::function<void(bool AShow)> OnShowAdditionalZone;
    // The work zones: rebuilt and restored once a loaded profile is current, stored before a profile is written.
    std::function<void()> OnZonesLoaded;
    std::function<void()> OnZonesSaving;
    // Another top-level window whose keys reach the hot keys as the window's own (the "Additional" window).
    std::function<bool(QWidget *AWindow)> PreviewsKeysOf;
    // The scheduler's Manual box shown or hidden (the scheduler's start-up sets it).
    std::function<void(bool AVisible)> OnSchedulerManualVisible;
    // The tool bar's icon set: 0 the first, 1 the second, -1 none chosen.
    int ToolbarIconSet = -1;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildJingles();
    // playlist pages
    void BuildPlaylistPages(QWidget *AParent);
    void PreparePlaylistControlMenu();
    std::unique_ptr<TPageSetHost> FPageHost;
    std::unique_ptr<TPlaylistPageSet> FPages;
    TOnAirKeyFilter *FKeyFilter = nullptr;
    // Look
    void BuildLook();
    class QSpacerItem *FLogoGap = nullptr;
    QWidget *FTransport = nullptr; // the transport buttons, laid out by the skin
    int FPlaylistRowHeight = 0;
    void ApplyPlaylistRowHeight();

    // Language and captions
public:
    QMenu *mLangList = nullptr; // View > "Language": a radio item per language folder
    QLabel *User1 = nullptr;    // hidden: carries the translated word of the "User" menu
    // A language item: stores the language, saves the system settings and posts the retranslation.
    void Language1Click(QAction *AItem);
    // The posted retranslation: the window translates itself again.
    void WMRetranslate();
    // The View item "Schedule" without "&" ("Scheduler" while the window has no such item).
    QString ScheduleItemCaption() const;
    // A panel of StatusBar1; nullptr for an index it does not have.
    QLabel *StatusPanel(int AIndex) const;

private:
    void BuildLanguageControls();
    // Texts copied from their translated twins and key names appended (after the section passes).
    void ApplyComposedTexts();
    void TranslateLogColumns(const QString &ALangFile);
    TTranslationUndo *FTranslationUndo = nullptr; // owned by the window
    QStringList FDesignLogColumns;

    // View
public:
    QMenu *mnView = nullptr;
    QMenu *mToolbar2 = nullptr; // View > "Tool bar"
    QAction *mToolbar1 = nullptr, *Modulebuttons1 = nullptr, *Zonebuttons1 = nullptr, *Statusbar2 = nullptr,
            *Centerpanel1 = nullptr, *NPFull1 = nullptr, *NPMin1 = nullptr, *NPHide1 = nullptr,
            *ColorsandFonts1 = nullptr, *ScreenReaderMode1 = nullptr, *N27 = nullptr;
    void mToolbar1Click();
    void Statusbar2Click();
    void Centerpanel1Click();
    void Modulebuttons1Click();
    void Zonebuttons1Click();
    // The three "Top panel" items; their Tag is the style.
    void NPFull1Click(QAction *AItem);
    void ApplyNowPlayingStyle(int AStyle);
    void SaveTopPanelRatios();
    void Fullscreen1Click();
    void ColorsandFonts1Click();
    void ScreenReaderMode1Click();
    void N27Click();
    void MarkPlayingPlaylistTab();

private:
    void BuildViewMenu();
    void SetTopPanelStyleCheck(int AStyle);
    int FTopPanelStyle = 0;
};

// The window's base caption ("Orvanta (version)"), made by the show stage.
extern QString BaseCaption;