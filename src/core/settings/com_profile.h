/*
 * Declares the station profile, a QObject whose persisted state is its Qt properties, plus
 * TProfileStd, which adds the jingle slots. Nested settings such as fonts, column sets, tab
 * collections, cart panel sets, file types, hot keys and automatic intros are objects the profile
 * owns through their Qt parent, exposed as CONSTANT pointer properties so a load fills them in
 * place. Scalar settings are MEMBER properties whose defaults sit in the initializers, with the
 * screen-dependent ones set by the constructor. TProfile inherits both the property base
 * TProfileSettings and orvanta::TSettingsFile, which does the file reading and writing behind Read
 * and Save. Each TColor property is named in the IdentKeys class info.
 */
#pragma once

#include "core/settings/basetype_settings.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_font.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/settings_file.h"

// A station profile, "Profile/<name>.prf" in the data folder: the look and layout of the main window,
// transport behaviour, file types, cart walls, automatic intros, hot keys and remembered view states.
// The history and group lists compare case-insensitively (Qt::CaseInsensitive in every lookup).
class TProfile : public TProfileSettings, public orvanta::TSettingsFile
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys",
                "PlayingBg:TColor,PlayedBg:TColor,PlaylistBg:TColor,ClockFontColor:TColor,HourFontColor:TColor,WindowColor:TColor,SplitterColor:TColor,FrameColor:TColor,PrevTrackColor:TColor,CurTrackColor:TColor,NextTrackColor:TColor,TabsColor:TColor,TabsActivePlaylistColor:TColor,ListsColor:TColor,SelectionColor:TColor")
    Q_CLASSINFO("DefaultedKeys", "ScheduleShowFilters,ScheduleFilterEnabledEvents")
    Q_PROPERTY(TCartPanelSet * CartPanelSet MEMBER CartPanelSet CONSTANT)
    Q_PROPERTY(TCartPanelSet * CartPanelSetZ2 MEMBER CartPanelSetZ2 CONSTANT)
    Q_PROPERTY(TCartPanelSet * CartPanelSetZ3 MEMBER CartPanelSetZ3 CONSTANT)
    Q_PROPERTY(TCartPanelSet * CartPanelSetZD MEMBER CartPanelSetZD CONSTANT)
    Q_PROPERTY(QString ExplorerPath MEMBER ExplorerPath)
    Q_PROPERTY(TFont * MainFont MEMBER MainFont CONSTANT)
    Q_PROPERTY(TFont * PlayingFont MEMBER PlayingFont CONSTANT)
    Q_PROPERTY(TColor PlayingBg MEMBER PlayingBg)
    Q_PROPERTY(TFont * PlayedFont MEMBER PlayedFont CONSTANT)
    Q_PROPERTY(TColor PlayedBg MEMBER PlayedBg)
    Q_PROPERTY(TFont * NotesFont MEMBER NotesFont CONSTANT)
    Q_PROPERTY(TFont * WindowFont MEMBER WindowFont CONSTANT)
    Q_PROPERTY(TFont * CountersFont MEMBER CountersFont CONSTANT)
    Q_PROPERTY(TFont * AuxFont MEMBER AuxFont CONSTANT)
    Q_PROPERTY(int Gain MEMBER Gain)
    Q_PROPERTY(QString CrossfadeLastPreset MEMBER CrossfadeLastPreset)
    Q_PROPERTY(QString AdditionalFX MEMBER AdditionalFX)
    Q_PROPERTY(bool QOn MEMBER QOn)
    Q_PROPERTY(int QInterval MEMBER QInterval)
    Q_PROPERTY(int QAction MEMBER QAction)
    Q_PROPERTY(QString QList MEMBER QList)
    Q_PROPERTY(bool QLoadAuxWhenEmpty MEMBER QLoadAuxWhenEmpty)
    Q_PROPERTY(double QThreshold MEMBER QThreshold)
    Q_PROPERTY(bool QShuffleAux MEMBER QShuffleAux)
    Q_PROPERTY(TMyColumns * Col_Master MEMBER Col_Master CONSTANT)
    Q_PROPERTY(TMyColumns * Col_Schedule MEMBER Col_Schedule CONSTANT)
    Q_PROPERTY(TMyColumns * Col_FindResult MEMBER Col_FindResult CONSTANT)
    Q_PROPERTY(TMyColumns * Col_Explorer MEMBER Col_Explorer CONSTANT)
    Q_PROPERTY(TMyColumns * Col_Report MEMBER Col_Report CONSTANT)
    Q_PROPERTY(TPlaylistTabs * PlaylistTabs MEMBER PlaylistTabs CONSTANT)
    Q_PROPERTY(int LastPlaylistTabIndex MEMBER LastPlaylistTabIndex)
    Q_PROPERTY(QString BrowserHistory MEMBER BrowserHistory)
    Q_PROPERTY(TPlaylistTabs * Zone2Tabs MEMBER Zone2Tabs CONSTANT)
    Q_PROPERTY(int Zone2TabIndex MEMBER Zone2TabIndex)
    Q_PROPERTY(TPlaylistTabs * Zone3Tabs MEMBER Zone3Tabs CONSTANT)
    Q_PROPERTY(int Zone3TabIndex MEMBER Zone3TabIndex)
    Q_PROPERTY(TPlaylistTabs * ZoneDTabs MEMBER ZoneDTabs CONSTANT)
    Q_PROPERTY(int ZoneDTabIndex MEMBER ZoneDTabIndex)
    Q_PROPERTY(TIntegerArr * HotKeys MEMBER HotKeys CONSTANT)
    Q_PROPERTY(bool Taskbar_btn MEMBER Taskbar_btn)
    Q_PROPERTY(bool AutoAmpUsePrescan MEMBER AutoAmpUsePrescan)
    Q_PROPERTY(bool VisOn MEMBER VisOn)
    Q_PROPERTY(bool CenterList MEMBER CenterList)
    Q_PROPERTY(bool ShowCurrentTrackInTI MEMBER ShowCurrentTrackInTI)
    Q_PROPERTY(bool SelectionFollowsPlayback MEMBER SelectionFollowsPlayback)
    Q_PROPERTY(bool NotesReadTag MEMBER NotesReadTag)
    Q_PROPERTY(bool DisableRptOnNext MEMBER DisableRptOnNext)
    Q_PROPERTY(int MuteLevel MEMBER MuteLevel)
    Q_PROPERTY(int CloseBtn MEMBER CloseBtn)
    Q_PROPERTY(bool AllowSort MEMBER AllowSort)
    Q_PROPERTY(bool AllowScheduleSort MEMBER AllowScheduleSort)
    Q_PROPERTY(int ScheduleSortColumn MEMBER ScheduleSortColumn)
    Q_PROPERTY(int ScheduleSortDirection MEMBER ScheduleSortDirection)
    Q_PROPERTY(int RearVolume MEMBER RearVolume)
    Q_PROPERTY(int RearNextSec MEMBER RearNextSec)
    Q_PROPERTY(bool CanChangeTrackPos MEMBER CanChangeTrackPos)
    Q_PROPERTY(TColor PlaylistBg MEMBER PlaylistBg)
    Q_PROPERTY(TColor ClockFontColor MEMBER ClockFontColor)
    Q_PROPERTY(TColor HourFontColor MEMBER HourFontColor)
    Q_PROPERTY(TColor WindowColor MEMBER WindowColor)
    Q_PROPERTY(TColor SplitterColor MEMBER SplitterColor)
    Q_PROPERTY(bool btnShuffle MEMBER btnShuffle)
    Q_PROPERTY(bool btnRepeat MEMBER btnRepeat)
    Q_PROPERTY(bool btnBreak MEMBER btnBreak)
    Q_PROPERTY(bool btnRepeatList MEMBER btnRepeatList)
    Q_PROPERTY(bool btnManual MEMBER btnManual)
    Q_PROPERTY(bool AllowPrelistenMutePlaylist MEMBER AllowPrelistenMutePlaylist)
    Q_PROPERTY(bool ctrVolume MEMBER ctrVolume)
    Q_PROPERTY(bool AutoSavePrf MEMBER AutoSavePrf)
    Q_PROPERTY(int Volume MEMBER Volume)
    Q_PROPERTY(bool MutePressed MEMBER MutePressed)
    Q_PROPERTY(int FormWidth MEMBER FormWidth)
    Q_PROPERTY(int FormHeight MEMBER FormHeight)
    Q_PROPERTY(int FormTop MEMBER FormTop)
    Q_PROPERTY(int FormLeft MEMBER FormLeft)
    Q_PROPERTY(bool FormFullScreen MEMBER FormFullScreen)
    Q_PROPERTY(double NPPanelProp0 MEMBER NPPanelProp0)
    Q_PROPERTY(double NPPanelProp1 MEMBER NPPanelProp1)
    Q_PROPERTY(bool btRepeat MEMBER btRepeat)
    Q_PROPERTY(bool btBreak MEMBER btBreak)
    Q_PROPERTY(bool btShuffle MEMBER btShuffle)
    Q_PROPERTY(bool btRepeatList MEMBER btRepeatList)
    Q_PROPERTY(int ScheduleFadeTime MEMBER ScheduleFadeTime)
    Q_PROPERTY(int OverlayFadeIn MEMBER OverlayFadeIn)
    Q_PROPERTY(int OverlayFadeOut MEMBER OverlayFadeOut)
    Q_PROPERTY(int MuteFadeTime MEMBER MuteFadeTime)
    Q_PROPERTY(bool ForceClock24h MEMBER ForceClock24h)
    Q_PROPERTY(int MainWindowInfo MEMBER MainWindowInfo)
    Q_PROPERTY(int WeatherUnit MEMBER WeatherUnit)
    Q_PROPERTY(int LastSearchIndex MEMBER LastSearchIndex)
    Q_PROPERTY(int LastSearchDirection MEMBER LastSearchDirection)
    Q_PROPERTY(int LastSearchBaseId MEMBER LastSearchBaseId)
    Q_PROPERTY(bool SearchReadAddInfo MEMBER SearchReadAddInfo)
    Q_PROPERTY(QString SearchFolder MEMBER SearchFolder)
    Q_PROPERTY(int ScheduleAnnounceTime MEMBER ScheduleAnnounceTime)
    Q_PROPERTY(int PanningPos MEMBER PanningPos)
    Q_PROPERTY(bool ShowLeftTab MEMBER ShowLeftTab)
    Q_PROPERTY(bool ShowCenterPanel MEMBER ShowCenterPanel)
    Q_PROPERTY(bool ShowInformation MEMBER ShowInformation)
    Q_PROPERTY(bool MicPushToTalk MEMBER MicPushToTalk)
    Q_PROPERTY(QString LastTimeFolder MEMBER LastTimeFolder)
    Q_PROPERTY(int PlaylistItemSpacing MEMBER PlaylistItemSpacing)
    Q_PROPERTY(int SchedulerItemSpacing MEMBER SchedulerItemSpacing)
    Q_PROPERTY(int SearchItemSpacing MEMBER SearchItemSpacing)
    Q_PROPERTY(QString PlaybackButtonStyle MEMBER PlaybackButtonStyle)
    Q_PROPERTY(QString WindowStyle MEMBER WindowStyle)
    Q_PROPERTY(bool RememberPlaylistFilenames MEMBER RememberPlaylistFilenames)
    Q_PROPERTY(QString CartWallSaveDir MEMBER CartWallSaveDir)
    Q_PROPERTY(int LeftTabIdx MEMBER LeftTabIdx)
    Q_PROPERTY(TColor FrameColor MEMBER FrameColor)
    Q_PROPERTY(int LevelMeterMax MEMBER LevelMeterMax)
    Q_PROPERTY(bool LevelMeterRMS MEMBER LevelMeterRMS)
    Q_PROPERTY(TColor PrevTrackColor MEMBER PrevTrackColor)
    Q_PROPERTY(TColor CurTrackColor MEMBER CurTrackColor)
    Q_PROPERTY(TColor NextTrackColor MEMBER NextTrackColor)
    Q_PROPERTY(bool PlaylistGrid MEMBER PlaylistGrid)
    Q_PROPERTY(bool PlaylistGridHorz MEMBER PlaylistGridHorz)
    Q_PROPERTY(bool ContinuousStartTime MEMBER ContinuousStartTime)
    Q_PROPERTY(TFont * CartWallFont MEMBER CartWallFont CONSTANT)
    Q_PROPERTY(int IconScalePercent MEMBER IconScalePercent)
    Q_PROPERTY(bool NextTrackAfterMicOff MEMBER NextTrackAfterMicOff)
    Q_PROPERTY(int NowPlayingBarTrackTitle MEMBER NowPlayingBarTrackTitle)
    Q_PROPERTY(bool EncoderStatsIndividualEncodersChart MEMBER EncoderStatsIndividualEncodersChart)
    Q_PROPERTY(QString enc_command MEMBER enc_command)
    Q_PROPERTY(QString enc_outdir MEMBER enc_outdir)
    Q_PROPERTY(QString enc_ext MEMBER enc_ext)
    Q_PROPERTY(QString enc_prsname MEMBER enc_prsname)
    Q_PROPERTY(int enc_prsindex MEMBER enc_prsindex)
    Q_PROPERTY(bool enc_showparamwnd MEMBER enc_showparamwnd)
    Q_PROPERTY(TFileTypesArray * FileTypes MEMBER FileTypes CONSTANT)
    Q_PROPERTY(QString UrlHistory MEMBER UrlHistory)
    Q_PROPERTY(QString TitleHistory MEMBER TitleHistory)
    Q_PROPERTY(bool ScheduleState MEMBER ScheduleState)
    Q_PROPERTY(bool SchedulerSuspended MEMBER SchedulerSuspended)
    Q_PROPERTY(bool SchedulerManual MEMBER SchedulerManual)
    Q_PROPERTY(int Sz_Width MEMBER Sz_Width)
    Q_PROPERTY(int Sz_Height MEMBER Sz_Height)
    Q_PROPERTY(int Sz_HeightM MEMBER Sz_HeightM)
    Q_PROPERTY(QString CustomLogoPath MEMBER CustomLogoPath)
    Q_PROPERTY(int FnPlaylistColType MEMBER FnPlaylistColType)
    Q_PROPERTY(QString PlaylistSavePath MEMBER PlaylistSavePath)
    Q_PROPERTY(QString SettingsBackupPath MEMBER SettingsBackupPath)
    Q_PROPERTY(QString TitleFormat MEMBER TitleFormat)
    Q_PROPERTY(bool ShowStatusBar MEMBER ShowStatusBar)
    Q_PROPERTY(bool ShowToolBar MEMBER ShowToolBar)
    Q_PROPERTY(bool ToolbarJingleButtons MEMBER ToolbarJingleButtons)
    Q_PROPERTY(bool ToolbarModuleButtons MEMBER ToolbarModuleButtons)
    Q_PROPERTY(bool ToolbarZoneButtons MEMBER ToolbarZoneButtons)
    Q_PROPERTY(int PlayButtonFunction MEMBER PlayButtonFunction)
    Q_PROPERTY(int PlaylistDoubleClickFunction MEMBER PlaylistDoubleClickFunction)
    Q_PROPERTY(int OtherListsDoubleClickFunction MEMBER OtherListsDoubleClickFunction)
    Q_PROPERTY(int WorkZones MEMBER WorkZones)
    Q_PROPERTY(bool WorkZoneD MEMBER WorkZoneD)
    Q_PROPERTY(int WorkZone2Size MEMBER WorkZone2Size)
    Q_PROPERTY(int WorkZone3Size MEMBER WorkZone3Size)
    Q_PROPERTY(bool ExplorerSearchBar MEMBER ExplorerSearchBar)
    Q_PROPERTY(TColor TabsColor MEMBER TabsColor)
    Q_PROPERTY(TColor TabsActivePlaylistColor MEMBER TabsActivePlaylistColor)
    Q_PROPERTY(int TabSize MEMBER TabSize)
    Q_PROPERTY(TColor ListsColor MEMBER ListsColor)
    Q_PROPERTY(QString CurrentStyleName MEMBER CurrentStyleName)
    Q_PROPERTY(int IconSetIdx MEMBER IconSetIdx)
    Q_PROPERTY(int PlaylistIconSet MEMBER PlaylistIconSet)
    Q_PROPERTY(int NowPlayingViewStyle MEMBER NowPlayingViewStyle)
    Q_PROPERTY(TAutoJingles * AutoJingles MEMBER AutoJingles CONSTANT)
    Q_PROPERTY(bool AutoJinglesEnabled MEMBER AutoJinglesEnabled)
    Q_PROPERTY(bool DoNotCrossfadeInManual MEMBER DoNotCrossfadeInManual)
    Q_PROPERTY(int StopFadeDuration MEMBER StopFadeDuration)
    Q_PROPERTY(int NextTrackFadeOut MEMBER NextTrackFadeOut)
    Q_PROPERTY(int CPPlaylistFadeOut MEMBER CPPlaylistFadeOut)
    Q_PROPERTY(int CPPlaylistFadeIn MEMBER CPPlaylistFadeIn)
    Q_PROPERTY(int CPFadeOut MEMBER CPFadeOut)
    Q_PROPERTY(int CPFadeIn MEMBER CPFadeIn)
    Q_PROPERTY(int CPPlaylistVol MEMBER CPPlaylistVol)
    Q_PROPERTY(bool CPGapKiller MEMBER CPGapKiller)
    Q_PROPERTY(int CPDelayStart MEMBER CPDelayStart)
    Q_PROPERTY(bool DoNotStartEventsWhenMicOn MEMBER DoNotStartEventsWhenMicOn)
    Q_PROPERTY(bool MuteMonitorWhenMicOn MEMBER MuteMonitorWhenMicOn)
    Q_PROPERTY(bool SkipNextRunChecked MEMBER SkipNextRunChecked)
    Q_PROPERTY(QString CartCustomColors MEMBER CartCustomColors)
    Q_PROPERTY(int FlashFinishingTrackMs MEMBER FlashFinishingTrackMs)
    Q_PROPERTY(int FlashFinishingExcludeMs MEMBER FlashFinishingExcludeMs)
    Q_PROPERTY(QStringList AuxPlaylistHistory MEMBER AuxPlaylistHistory)
    Q_PROPERTY(QStringList PlaylistHistory MEMBER PlaylistHistory)
    Q_PROPERTY(TColor SelectionColor MEMBER SelectionColor)
    Q_PROPERTY(bool SelectionSystem MEMBER SelectionSystem)
    Q_PROPERTY(bool DonotStartEventsWhenPaused MEMBER DonotStartEventsWhenPaused)
    Q_PROPERTY(bool ShowDuplicates MEMBER ShowDuplicates)
    Q_PROPERTY(bool ShowNonexistent MEMBER ShowNonexistent)
    Q_PROPERTY(QString TeaserLast MEMBER TeaserLast)
    Q_PROPERTY(bool ShowSchedulerGroups MEMBER ShowSchedulerGroups)
    Q_PROPERTY(bool ScheduleShowFilters MEMBER ScheduleShowFilters)
    Q_PROPERTY(bool ScheduleFilterEnabledEvents MEMBER ScheduleFilterEnabledEvents)
    Q_PROPERTY(QString ScheduleFilterDays MEMBER ScheduleFilterDays)
    Q_PROPERTY(QStringList ScheduleMinGroups MEMBER ScheduleMinGroups)
    Q_PROPERTY(int StatPeriodIndex MEMBER StatPeriodIndex)
    Q_PROPERTY(int SavedDPI MEMBER SavedDPI)
    Q_PROPERTY(bool AutoCheckUpdates MEMBER AutoCheckUpdates)
    Q_PROPERTY(QStringList CustomColors MEMBER CustomColors)
    Q_PROPERTY(bool SyncManualWithBreak MEMBER SyncManualWithBreak)
public:
    // Length of the default hot-key table in the .cpp, which is declared with this size: a value
    // below the 18 listed defaults fails to compile, a larger one makes the extra positions
    // default to 0.
    static constexpr int kHotKeyCount = 18;

    // Invokable with a defaulted parent so the meta-object system can construct it; the body sets
    // every default that is not a constant initializer.
    Q_INVOKABLE explicit TProfile(QObject *parent = nullptr);

    // Builds the path from the name alone; the file need not exist.
    static QString FileNameOf(const QString &profileName);

    // Loads FN (restored from its ".bak" when missing or empty), then rescales the fonts and pads the hot
    // keys. A file that cannot be loaded leaves the defaults and is reported in the result.
    orvanta::SettingsReadState Read(const QString &FN);
    // Rescales the fonts, records the resolution and writes FN (and its ".bak" when asked). Errors go to the
    // settings error reporter.
    bool Save(const QString &FN, bool ACreateBackup);

    // Converts all eight fonts from SavedDPI to the main form's current resolution, then stores
    // that resolution in SavedDPI, so a second call at the same resolution scales nothing.
    void RescaleFonts();
    // Appends hot keys with the defaults of their positions until there are 18.
    void PadHotKeys();
    // Copies fonts, colours and the button and icon style of the named style from the data folder; a missing
    // or unreadable style changes nothing.
    void LoadStyle(const QString &StyleName);
    // Appends the second range of default file types; the constructor appends the first range
    // itself just before calling this.
    void AddDefaultFileTypes();

    // The stored folder, else the data folder's "Presets/Cart" (created when missing).
    QString GetCartWallSaveDir() const;

    // Each set is owned through its Qt parent and the pointer never changes, so a load writes into
    // the same object.
    TCartPanelSet *const CartPanelSet = new TCartPanelSet(this);
    TCartPanelSet *const CartPanelSetZ2 = new TCartPanelSet(this);
    TCartPanelSet *const CartPanelSetZ3 = new TCartPanelSet(this);
    TCartPanelSet *const CartPanelSetZD = new TCartPanelSet(this);
    QString ExplorerPath;
    // The base font: the constructor copies it into six other fonts, and LoadStyle replaces it
    // with the style's.
    TFont *const MainFont = new TFont(this);
    // Copied from MainFont and made bold by the constructor.
    TFont *const PlayingFont = new TFont(this);
    TColor PlayingBg = clNone;
    TFont *const PlayedFont = new TFont(this);
    TColor PlayedBg = clNone;
    // Copied from MainFont by the constructor; LoadStyle leaves it unchanged.
    TFont *const NotesFont = new TFont(this);
    TFont *const WindowFont = new TFont(this);
    // Copied from MainFont, then given height -13 and bold by the constructor.
    TFont *const CountersFont = new TFont(this);
    TFont *const AuxFont = new TFont(this);
    int Gain = 0;
    QString CrossfadeLastPreset = QStringLiteral("Default");
    QString AdditionalFX;
    bool QOn = false;
    int QInterval = 120;
    int QAction = 1;
    QString QList;
    bool QLoadAuxWhenEmpty = true;
    double QThreshold = 0.000316227766016838; // -70 dB, as many digits as the file keeps
    bool QShuffleAux = false;
    TMyColumns *const Col_Master = new TMyColumns(this);
    TMyColumns *const Col_Schedule = new TMyColumns(this);
    TMyColumns *const Col_FindResult = new TMyColumns(this);
    TMyColumns *const Col_Explorer = new TMyColumns(this);
    TMyColumns *const Col_Report = new TMyColumns(this);
    // The only tab collection the constructor fills, with "Playlist 1" and "Playlist 2";
    // Zone2Tabs, Zone3Tabs and ZoneDTabs start empty.
    TPlaylistTabs *const PlaylistTabs = new TPlaylistTabs(this);
    int LastPlaylistTabIndex = 0;
    QString BrowserHistory;
    TPlaylistTabs *const Zone2Tabs = new TPlaylistTabs(this);
    int Zone2TabIndex = 0;
    TPlaylistTabs *const Zone3Tabs = new TPlaylistTabs(this);
    int Zone3TabIndex = 0;
    TPlaylistTabs *const ZoneDTabs = new TPlaylistTabs(this);
    int ZoneDTabIndex = 0;
    // Positional list of key values; after the constructor or Read it holds at least 18 entries,
    // shorter stored lists being topped up from the default table.
    TIntegerArr *const HotKeys = new TIntegerArr(this);
    bool Taskbar_btn = true;
    bool AutoAmpUsePrescan = true;
    bool VisOn = true;
    bool CenterList = true;
    bool ShowCurrentTrackInTI = true;
    bool SelectionFollowsPlayback = false;
    bool NotesReadTag = true;
    bool DisableRptOnNext = false;
    int MuteLevel = -30;
    int CloseBtn = 1;
    bool AllowSort = false;
    bool AllowScheduleSort = true;
    // The profile keeps its own schedule sort, filter and statistics settings besides those each
    // TPlaylistTab stores, with the same defaults.
    int ScheduleSortColumn = -1;
    int ScheduleSortDirection = 0;
    int RearVolume = 100;
    int RearNextSec = 10;
    bool CanChangeTrackPos = true;
    // LoadStyle overwrites this, WindowColor, SplitterColor, FrameColor, TabsColor, ListsColor and
    // both track backgrounds from the style; the other colours keep their values.
    TColor PlaylistBg = clWhite;
    TColor ClockFontColor = 0;
    TColor HourFontColor = 0x808000;
    TColor WindowColor = 0xE1E1E1;
    TColor SplitterColor = 0xC7C7C7;
    bool btnShuffle = true;
    bool btnRepeat = true;
    bool btnBreak = true;
    bool btnRepeatList = true;
    bool btnManual = true;
    bool AllowPrelistenMutePlaylist = true;
    bool ctrVolume = true;
    bool AutoSavePrf = true;
    int Volume = 1000;
    bool MutePressed = false;
    // Zero here; the constructor replaces both with three quarters of the screen, at least 800 by
    // 634.
    int FormWidth = 0;
    int FormHeight = 0;
    int FormTop = -1;
    int FormLeft = -1;
    bool FormFullScreen = false;
    double NPPanelProp0 = 0.3;
    double NPPanelProp1 = 0.3;
    bool btRepeat = false;
    bool btBreak = false;
    bool btShuffle = false;
    bool btRepeatList = false;
    int ScheduleFadeTime = 600;
    int OverlayFadeIn = 300;
    int OverlayFadeOut = 400;
    int MuteFadeTime = 1000;
    bool ForceClock24h = false;
    int MainWindowInfo = 0;
    int WeatherUnit = 0;
    int LastSearchIndex = 0;
    int LastSearchDirection = 1;
    int LastSearchBaseId = 0;
    bool SearchReadAddInfo = false;
    QString SearchFolder;
    int ScheduleAnnounceTime = 10;
    int PanningPos = 0;
    bool ShowLeftTab = true;
    bool ShowCenterPanel = false;
    bool ShowInformation = true;
    bool MicPushToTalk = false;
    QString LastTimeFolder;
    int PlaylistItemSpacing = 6;
    int SchedulerItemSpacing = 6;
    int SearchItemSpacing = 4;
    // Empty until LoadStyle copies the style's button style; the same call sets WindowStyle to
    // "Windows".
    QString PlaybackButtonStyle;
    QString WindowStyle;
    bool RememberPlaylistFilenames = false;
    // Empty: the data folder's "Presets/Cart" (GetCartWallSaveDir).
    QString CartWallSaveDir;
    int LeftTabIdx = 0;
    TColor FrameColor = 0x808080;
    int LevelMeterMax = 0;
    bool LevelMeterRMS = false;
    TColor PrevTrackColor = 0x97CBFF;
    TColor CurTrackColor = 0xB3FFB1;
    TColor NextTrackColor = 0xC0F5EF;
    bool PlaylistGrid = false;
    bool PlaylistGridHorz = false;
    bool ContinuousStartTime = false;
    // The constructor copies WindowFont into it last; LoadStyle leaves it unchanged, but
    // RescaleFonts scales it with the others.
    TFont *const CartWallFont = new TFont(this);
    int IconScalePercent = 110;
    bool NextTrackAfterMicOff = false;
    int NowPlayingBarTrackTitle = 0;
    bool EncoderStatsIndividualEncodersChart = false;
    QString enc_command;
    // Set by the constructor to the data folder's "Temp/Encoder".
    QString enc_outdir;
    QString enc_ext;
    QString enc_prsname;
    int enc_prsindex = 0;
    bool enc_showparamwnd = true;
    // Filled by the constructor with two ranges of defaults, the second through
    // AddDefaultFileTypes.
    TFileTypesArray *const FileTypes = new TFileTypesArray(this);
    QString UrlHistory;
    QString TitleHistory;
    bool ScheduleState = true;
    bool SchedulerSuspended = false;
    bool SchedulerManual = false;
    // Sz_Width and Sz_Height are replaced by the constructor (440 scaled for the DPI and 60
    // percent of FormHeight); Sz_HeightM keeps its -1.
    int Sz_Width = 0;
    int Sz_Height = 0;
    int Sz_HeightM = -1;
    QString CustomLogoPath;
    int FnPlaylistColType = 0;
    QString PlaylistSavePath;
    QString SettingsBackupPath;
    QString TitleFormat = QStringLiteral("%artist - %title");
    bool ShowStatusBar = true;
    bool ShowToolBar = true;
    bool ToolbarJingleButtons = true;
    bool ToolbarModuleButtons = true;
    bool ToolbarZoneButtons = true;
    int PlayButtonFunction = 0;
    int PlaylistDoubleClickFunction = 1;
    int OtherListsDoubleClickFunction = 1;
    int WorkZones = 1;
    bool WorkZoneD = false;
    // Both are replaced by the constructor with 300 and 200 passed through scaleToDPI.
    int WorkZone2Size = 0;
    int WorkZone3Size = 0;
    bool ExplorerSearchBar = false;
    TColor TabsColor = clWhite;
    TColor TabsActivePlaylistColor = clNone;
    int TabSize = 27;
    TColor ListsColor = clWindow;
    // Set to "Flat" by the constructor only on first run; LoadStyle itself does not change it.
    QString CurrentStyleName;
    // Both icon settings are overwritten by LoadStyle from the style.
    int IconSetIdx = 0;
    int PlaylistIconSet = 1;
    int NowPlayingViewStyle = 0;
    // Starts empty; the constructor adds no entries.
    TAutoJingles *const AutoJingles = new TAutoJingles(this);
    bool AutoJinglesEnabled = true;
    bool DoNotCrossfadeInManual = false;
    int StopFadeDuration = 1000;
    int NextTrackFadeOut = 1500;
    int CPPlaylistFadeOut = 100;
    int CPPlaylistFadeIn = 1000;
    int CPFadeOut = 400;
    int CPFadeIn = 300;
    int CPPlaylistVol = 25;
    bool CPGapKiller = false;
    int CPDelayStart = 0;
    bool DoNotStartEventsWhenMicOn = false;
    bool MuteMonitorWhenMicOn = false;
    bool SkipNextRunChecked = false;
    QString CartCustomColors;
    int FlashFinishingTrackMs = 0;
    int FlashFinishingExcludeMs = 0;
    QStringList AuxPlaylistHistory;
    QStringList PlaylistHistory;
    TColor SelectionColor = 0xFFDAAC;
    bool SelectionSystem = true;
    bool DonotStartEventsWhenPaused = true;
    bool ShowDuplicates = false;
    bool ShowNonexistent = false;
    QString TeaserLast;
    bool ShowSchedulerGroups = true;
    bool ScheduleShowFilters = false;
    bool ScheduleFilterEnabledEvents = false;
    QString ScheduleFilterDays;
    QStringList ScheduleMinGroups;
    int StatPeriodIndex = 0;
    // Resolution the font sizes refer to: 96 for the constructor's defaults, the style's value
    // after LoadStyle, the file's value straight after the load, and the main form's PPI after
    // RescaleFonts, Read or Save.
    int SavedDPI = 96;
    bool AutoCheckUpdates = true;
    QStringList CustomColors;
    bool SyncManualWithBreak = false;
};

// The current profile: TProfile with the ten jingle slots.
class TProfileStd : public TProfile
{
    Q_OBJECT
    Q_PROPERTY(TStringArr * Jingles MEMBER Jingles CONSTANT)
    Q_PROPERTY(int JinglVolume MEMBER JinglVolume)
    Q_PROPERTY(int JVol MEMBER JVol)
    Q_PROPERTY(int JingleFadeIn MEMBER JingleFadeIn)
    Q_PROPERTY(int JingleFadeOut MEMBER JingleFadeOut)
public:
    // Number of Jingles entries the constructor adds.
    static constexpr int kJingleSlots = 10;

    // Runs TProfile's constructor, then adds the jingle slots, so Jingles holds ten empty entries
    // before any load.
    Q_INVOKABLE explicit TProfileStd(QObject *parent = nullptr);

    // Owned through its Qt parent; a CONSTANT property, so a load fills the existing entries' list
    // in place.
    TStringArr *const Jingles = new TStringArr(this);
    int JinglVolume = 100;
    int JVol = 25;
    int JingleFadeIn = 0;
    int JingleFadeOut = 0;
};
