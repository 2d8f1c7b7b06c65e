// Every key of every settings class checked against one table of expected defaults, in declaration order.
#include "settings_test_util.h"

#include "core/settings/com_baseini.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_ovstyle.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_systemini.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

#include <cmath>

namespace {

// One expected key: its name and its default in the text form keyText gives; numeric texts may
// differ in format and are then compared by value.
struct KeyDefault
{
    const char *key;
    const char *text; // "*": computed, checked by its own test
};

const KeyDefault kPlayerIniKeys[] = {
    {"bEnableBroadcast", "False"},
    {"BOutputs", "<>"},
    {"sStreamTitle", "Orvanta Stream"},
    {"sStreamUrl", "https://example.com/"},
    {"sStreamGenre", "Other"},
    {"sStreamDescription", ""},
    {"sBroadcastICQ", ""},
    {"sBroadcastAIM", ""},
    {"sBroadcastIRC", ""},
    {"StationLogo", ""},
    {"SendTrackArtwork", "False"},
    {"PlayIntro", "False"},
    {"IntroFile", ""},
    {"ReconnectImmediatelyFirstTime", "True"},
    {"InternalServerBufferSizeMs", "2000"},
    {"EncLame", "--cbr --flush -h"},
    {"EncAacp", "--he"},
    {"CustomEncoders", "<>"},
    {"NetBuffer", "5000"},
    {"NetReadTimeout", "10000"},
    {"StreamRestartAttempts", "2"},
    {"StreamRestartTimeoutMS", "2500"},
    {"StreamStallTimeout", "10000"},
    {"DisableTitleSync", "False"},
    {"Preload", "True"},
    {"PreloadTime", "5000"},
    {"PreloadNetworkOnly", "False"},
    {"MusicAttForVT", "-4"},
    {"MusicAttForVTFade", "600"},
    {"AutoIntroFadeIn", "150"},
    {"AutoIntroFadeOut", "200"},
    {"VTMargin", "0"},
    {"VTBed", ""},
    {"VTBedLevel", "-10"},
    {"Threshold", "0.0177828"},
    {"ThresholdEnd", "0.00707946"},
    {"ReplayGainType", "1"},
    {"ReplayGainPreampRG", "6"},
    {"ReplayGainPreampNoRG", "0"},
    {"VOExFileTypes", "True"},
    {"VOMinTrackRating", "0"},
    {"PrescanMP3", "False"},
    {"CountStartTimeFor", "450"},
    {"ArtworkExport", "False"},
    {"ArtworkSize", "350"},
    {"SmoothSeek", "True"},
    {"CrossfadeCurve", "csParabolaDown"},
    {"StrStreamHideURL", "Network Stream"},
    {"PauseFadeOut", "150"},
    {"MicPrebuffer", "0.09"},
    {"AskOnExit", "True"},
    {"ResampleQuality", "2"},
    {"VoiceTracksFolder", "\\VoiceTracks\\"},
    {"TimeZoneS", "0"},
    {"StoreScheduledTracks", "True"},
    {"StartMinimized", "False"},
    {"StartupDelay", "0"},
    {"EventDirFromFilename", "True"},
    {"DoNotActionWhenStoppedLegacy", "False"},
    {"UserTrayText", ""},
    {"DeleteEventShowName", "False"},
    {"ReportAPITimeout", "30"},
    {"SearchDelay", "300"},
    {"SearchMaxResults", "1000"},
    {"ProcessJingles", "True"},
    {"NotifyFilterEncoderErrors", "True"},
    {"VideoLog", "False"},
    {"AdditionalZoneOnTaskbar", "True"},
    {"UseEdgeBrowser", "True"},
    {"BroadcastOnConfirm", "False"},
    {"BroadcastOffConfirm", "True"},
    {"KeepBroadcastStateOnRestart", "True"},
    {"MarkPlayedFiles", "True"},
    {"PlaybackDebugLog", "False"},
    {"SweeperDebugLog", "False"},
    {"UseExplorerTree", "False"},
    {"AutostartCommandsEnabled", "False"},
    {"AutostartCommands", ""},
    {"RelayWaitSongToFinish", "False"},
    {"RelayMaxWaitSong", "180000"},
    {"RelayTitleFormat", "%relaytitle"},
    {"RelayPlaylistFadeout", "1000"},
    {"RelayPlaylistFadeIn", "1000"},
    {"RelayNextSongOnEnd", "False"},
    {"RelayFadeIn", "400"},
    {"RelaySilenceThreshold", "-65.0"},
    {"RelaySilenceDuration", "5000"},
    {"RelayStreamCheckSilence", "False"},
    {"RelayPlaylistVolume", "0"},
    {"DragNDropSort", "True"},
    {"TrackListSelectTimeout", "3000"},
    {"GetFileDeleteToRecycleBin", "True"},
    {"MutePlaybackOnPrelisten", "False"},
    {"MuteMonitorOnPrelisten", "False"},
    {"MutePlaybackOnPrelistenSecondary", "False"},
    {"OpenPlaylistChangeTabFilename", "True"},
    {"DoNotSendEmptyTitleWhenStopped", "False"},
    {"SmoothLevelGraph", "False"},
    {"ConfirmPlaylistDeleteAll", "False"},
    {"SearchAlwaysVisible", "False"},
    {"DoNotRepeatArtist", "False"},
    {"DoNotRepeatArtistTime", "0"},
    {"DoNotRepeatTrack", "False"},
    {"DoNotRepeatTrackTime", "0"},
    {"DoNotRepeatAlbum", "False"},
    {"DoNotRepeatAlbumTime", "0"},
    {"DoNotRepeatTrackTitle", "False"},
    {"DoNotRepeatTrackTitleTime", "0"},
    {"SeparateArtists", "False"},
    {"ArtistSeparator", "ft|ft.|feat|feat.|vs|vs.|&|and|with|,"},
    {"TrackListCheckLastPlayed", "False"},
    {"SwDoNotRepeatArtist", "False"},
    {"SwDoNotRepeatArtistTime", "0"},
    {"SwDoNotRepeatTrack", "True"},
    {"SwDoNotRepeatTrackTime", "360"},
    {"BroadcastSource", "0"},
    {"ShowOnAir", "False"},
    {"StartPlaybackOnConnect", "False"},
    {"BroadcastTitleUpdateType", "0"},
    {"BroadcastTitleUpdatePeriod", "30"},
    {"BroadcastTitleFormat", "%artist - %title"},
    {"MakeReport", "True"},
    {"sReportFolder", "\\Report\\"},
    {"bEnableExport", "True"},
    {"iExportFormat", "2"},
    {"XMLExportFileName", "\\nowplaying.txt"},
    {"ArtworkExportFileName", "\\artwork.png"},
    {"IncludeNextTrack", "False"},
    {"ShowTrackNumberInReport", "False"},
    {"StoreTrackInfoInReport", "True"},
    {"bShowVideoWindow", "True"},
    {"bVideoGoFullscreen", "False"},
    {"iVideoMonitorNum", "0"},
    {"bVideoWindowAlwaysTop", "False"},
    {"HideVideoWindowOnAudioTrack", "False"},
    {"UID", "*"},
    {"bFTPOn", "False"},
    {"sFTPServer", ""},
    {"sFTPUser", ""},
    {"sFTPPassword", ""},
    {"iFTPPort", "21"},
    {"bFTPPasv", "True"},
    {"sFTPDir", ""},
    {"FTPUseTLS", "0"},
    {"StreamArchiveOn", "False"},
    {"StreamArchiveMicOnly", "False"},
    {"SASampleRate", "22050"},
    {"SAEncoderCmdLine", "lame -r -x -s %SR -b 64 -a -m m - ::s"},
    {"SAPath", "*"},
    {"SASplitOn", "True"},
    {"SASplitInterval", "60"},
    {"SASource", "0"},
    {"HTTPReq", "<>"},
    {"HTTPRequestUserAgent", "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"},
    {"HTTPReqForRelay", "False"},
    {"bHTTPOn", "False"},
    {"sHTTPURL", ""},
    {"HttpEncoding", "0"},
    {"GenerationTimeout", "1800"},
    {"ProfileAutosave", "0"},
    {"UseLPF", "False"},
    {"LPFCutOffFreq", "15000"},
    {"UseHPF", "False"},
    {"HPFCutOffFreq", "0"},
    {"NowPlayingVis", "visSpectrum"},
    {"VisSource", "vsAudioMix"},
    {"DTMFSource", "0"},
    {"DTMFUrl", ""},
    {"DTMFPeriod", "5"},
    {"DTMFPeriodAfter", "5"},
    {"DTMFThreshold", "0.05"},
    {"DTMFDelay", "0"},
    {"DTMFChannelMode", "0"},
    {"DSPList", "<2>"},
    {"MicDSPList", "<>"},
    {"RemoteEnable", "False"},
    {"RemotePort", "9000"},
    {"RemotePassword", ""},
    {"EmailService", "esTBY"},
    {"EmailHost", ""},
    {"EmailUser", ""},
    {"EmailPassword", ""},
    {"EmailPort", "25"},
    {"EmailUseTLS", "False"},
    {"EmailSubject", "Notification"},
    {"EmailFrom", ""},
    {"EmailServiceKey", ""},
    {"StrTimeAnnouncement", "(Time Announcement)"},
    {"StrPlaylist", "(Playlist)"},
    {"StrTrackList", "(TrackList)"},
    {"StrNowPlayingEmpty", ""},
    {"StrTeaser", "(Teaser)"},
    {"VOFadeIn", "400"},
    {"VOMix", "500"},
    {"VOFadeOut", "300"},
    {"VOExcludeShort", "50000"},
    {"VOExcludeLong", "1200000"},
    {"SweeperDelta", "30000"},
    {"SweeperMinTime", "0"},
    {"TeaserLog", "False"},
    {"WeatherDataSource", "1"},
    {"OpenWeatherMapApiKey", ""},
    {"AccuWeatherApiKey", ""},
    {"WeatherValidPeriod", "12"},
    {"TTSTextFolder", "\\TTS\\"},
    {"SendDevices", ""},
    {"SerialPorts", ""},
    {"GetfileDeleteFolders", ""},
    {"WeatherXmlServiceUrl", "https://api.openweathermap.org/"},
    {"WeatherJsonServiceUrl", "https://dataservice.accuweather.com/"},
    {"WeatherProxyUrl", ""},
    {"AllowPlaylistSystemCommands", "False"},
    {"AllowRemoteSystemCommands", "False"},
    {"RemoteAllowedFolders", "%MUSIC%;\\Playlist\\;\\VoiceTracks\\"},
    {"DownloadFolder", "\\Temp\\Downloads\\"},
    {"DownloadMaxMB", "1024"},
    {"RemoteHostNames", ""},
};

// SystemIni keys; EQBands <12> and the twelve centre frequencies checked in the SystemIni test
// describe the same items.
const KeyDefault kSystemIniKeys[] = {
    {"AllowWinampPlugins", "False"},
    {"AllowVstPlugins", "False"},
    {"VSTFolder", "*"},
    {"BandsNum", "10"},
    {"EQBands", "<12>"},
    {"Bandwidth", "2.5"},
    {"EQRange", "10"},
    {"Priority", "2"},
    {"Lg", "False"},
    {"LangDir", "*"},
    {"OutputDevice", "<5>"},
    {"MixerFreq", "48000"},
    {"ProduceSilence", "False"},
    {"DisableMFCodecs", "True"},
    {"DeviceStallCheck", "False"},
    {"InputWasapiBufSize", "20"},
    {"InputAsioBufSize", "0"},
    {"Inputs", "<4>"},
    {"SeparateMicAndMusicDSP", "True"},
    {"MicMusicVol", "-15"},
    {"MicMusicFade", "400"},
    {"MicMusicFadeOut", "400"},
    {"MicPreamp", "0"},
    {"MicLocalMute", "False"},
    {"MicSidechain", "False"},
    {"MicSidechainThreshold", "-10.0"},
    {"MicSidechainAttack", "50"},
    {"MicSidechainRelease", "300"},
    {"MicSidechainFadeIn", "50"},
    {"MicSidechainFadeOut", "75"},
    {"MicUseBed", "False"},
    {"MicBedFN", ""},
    {"MicBedWhenNoMusicOnly", "True"},
    {"MicBedLevel", "0"},
    {"MicBedFadeIn", "400"},
    {"MicBedFadeOut", "200"},
    {"RequireLogin", "False"},
    {"DisableVisThread", "False"},
    {"FirstRun", "True"},
    {"InetStreamProxy", ""},
    {"BroadcastProxy", ""},
    {"Settings", ""},
    {"ScreenReaderMode", "False"},
    {"ScreenReaderVSTTextUI", "False"},
    {"DisableScreensaver", "True"},
    {"StreamUserAgent", "Orvanta"},
    {"AdditionalInfoStorage", "aiSQLite"},
    {"MySqlHost", ""},
    {"MySqlUser", ""},
    {"MySqlPass", ""},
    {"MySqlDatabase", "orvanta"},
    {"SQLitePathDedicated", "False"},
    {"IsWatchdog", "False"},
    {"EnableVideo", "True"},
    {"DisableTags", "False"},
    {"SkipCacheValidation", "False"},
    {"TagReadHelper", "False"},
    {"AnsiCodePage", "0"},
    {"UseAPEv2TagForFlac", "False"},
    {"ReadCoverArtFromFolder", "False"},
    {"WaveformPaintAlgo", "0"},
};

// ProfileStd keys. PlaylistTabs <2> and HotKeys <18> match the two captions and eighteen values
// checked in the ProfileStd test, and enc_outdir is built from DataFolder.
const KeyDefault kProfileStdKeys[] = {
    {"DoNotCrossfadeShortTracks", "False"},
    {"ShortTrackDuration", "45"},
    {"CutSilence", "True"},
    {"HideStreamURL", "True"},
    {"IncludeStreamNameInTitle", "False"},
    {"AutoRemoveStop", "False"},
    {"Break1", "False"},
    {"CartPanelSet", "<>"},
    {"CartPanelSetZ2", "<>"},
    {"CartPanelSetZ3", "<>"},
    {"CartPanelSetZD", "<>"},
    {"ExplorerPath", ""},
    {"MainFont", "Tahoma,-11,0,[]"},
    {"PlayingFont", "Tahoma,-11,0,[fsBold]"},
    {"PlayingBg", "536870911"},
    {"PlayedFont", "Tahoma,-11,0,[]"},
    {"PlayedBg", "536870911"},
    {"NotesFont", "Tahoma,-11,0,[]"},
    {"WindowFont", "Tahoma,-11,0,[]"},
    {"CountersFont", "Tahoma,-13,0,[fsBold]"},
    {"AuxFont", "Tahoma,-11,0,[]"},
    {"Gain", "0"},
    {"CrossfadeLastPreset", "Default"},
    {"AdditionalFX", ""},
    {"QOn", "False"},
    {"QInterval", "120"},
    {"QAction", "1"},
    {"QList", ""},
    {"QLoadAuxWhenEmpty", "True"},
    {"QThreshold", "0.000316228"},
    {"QShuffleAux", "False"},
    {"Col_Master", "<>"},
    {"Col_Schedule", "<>"},
    {"Col_FindResult", "<>"},
    {"Col_Explorer", "<>"},
    {"Col_Report", "<>"},
    {"PlaylistTabs", "<2>"},
    {"LastPlaylistTabIndex", "0"},
    {"BrowserHistory", ""},
    {"Zone2Tabs", "<>"},
    {"Zone2TabIndex", "0"},
    {"Zone3Tabs", "<>"},
    {"Zone3TabIndex", "0"},
    {"ZoneDTabs", "<>"},
    {"ZoneDTabIndex", "0"},
    {"HotKeys", "<18>"},
    {"Taskbar_btn", "True"},
    {"AutoAmpUsePrescan", "True"},
    {"VisOn", "True"},
    {"CenterList", "True"},
    {"ShowCurrentTrackInTI", "True"},
    {"SelectionFollowsPlayback", "False"},
    {"NotesReadTag", "True"},
    {"DisableRptOnNext", "False"},
    {"MuteLevel", "-30"},
    {"CloseBtn", "1"},
    {"AllowSort", "False"},
    {"AllowScheduleSort", "True"},
    {"ScheduleSortColumn", "-1"},
    {"ScheduleSortDirection", "0"},
    {"RearVolume", "100"},
    {"RearNextSec", "10"},
    {"CanChangeTrackPos", "True"},
    {"PlaylistBg", "16777215"},
    {"ClockFontColor", "0"},
    {"HourFontColor", "8421376"},
    {"WindowColor", "14803425"},
    {"SplitterColor", "13092807"},
    {"btnShuffle", "True"},
    {"btnRepeat", "True"},
    {"btnBreak", "True"},
    {"btnRepeatList", "True"},
    {"btnManual", "True"},
    {"AllowPrelistenMutePlaylist", "True"},
    {"ctrVolume", "True"},
    {"AutoSavePrf", "True"},
    {"Volume", "1000"},
    {"MutePressed", "False"},
    {"FormWidth", "1440"},
    {"FormHeight", "810"},
    {"FormTop", "-1"},
    {"FormLeft", "-1"},
    {"FormFullScreen", "False"},
    {"NPPanelProp0", "0.3"},
    {"NPPanelProp1", "0.3"},
    {"btRepeat", "False"},
    {"btBreak", "False"},
    {"btShuffle", "False"},
    {"btRepeatList", "False"},
    {"ScheduleFadeTime", "600"},
    {"OverlayFadeIn", "300"},
    {"OverlayFadeOut", "400"},
    {"MuteFadeTime", "1000"},
    {"ForceClock24h", "False"},
    {"MainWindowInfo", "0"},
    {"WeatherUnit", "0"},
    {"LastSearchIndex", "0"},
    {"LastSearchDirection", "1"},
    {"LastSearchBaseId", "0"},
    {"SearchReadAddInfo", "False"},
    {"SearchFolder", ""},
    {"ScheduleAnnounceTime", "10"},
    {"PanningPos", "0"},
    {"ShowLeftTab", "True"},
    {"ShowCenterPanel", "False"},
    {"ShowInformation", "True"},
    {"MicPushToTalk", "False"},
    {"LastTimeFolder", ""},
    {"PlaylistItemSpacing", "6"},
    {"SchedulerItemSpacing", "6"},
    {"SearchItemSpacing", "4"},
    {"PlaybackButtonStyle", ""},
    {"WindowStyle", ""},
    {"RememberPlaylistFilenames", "False"},
    {"CartWallSaveDir", ""},
    {"LeftTabIdx", "0"},
    {"FrameColor", "8421504"},
    {"LevelMeterMax", "0"},
    {"LevelMeterRMS", "False"},
    {"PrevTrackColor", "9948159"},
    {"CurTrackColor", "11796401"},
    {"NextTrackColor", "12645871"},
    {"PlaylistGrid", "False"},
    {"PlaylistGridHorz", "False"},
    {"ContinuousStartTime", "False"},
    {"CartWallFont", "Tahoma,-11,0,[]"},
    {"IconScalePercent", "110"},
    {"NextTrackAfterMicOff", "False"},
    {"NowPlayingBarTrackTitle", "0"},
    {"EncoderStatsIndividualEncodersChart", "False"},
    {"enc_command", ""},
    {"enc_outdir", "*"},
    {"enc_ext", ""},
    {"enc_prsname", ""},
    {"enc_prsindex", "0"},
    {"enc_showparamwnd", "True"},
    {"FileTypes", "<10>"},
    {"UrlHistory", ""},
    {"TitleHistory", ""},
    {"ScheduleState", "True"},
    {"SchedulerSuspended", "False"},
    {"SchedulerManual", "False"},
    {"Sz_Width", "440"},
    {"Sz_Height", "486"},
    {"Sz_HeightM", "-1"},
    {"CustomLogoPath", ""},
    {"FnPlaylistColType", "0"},
    {"PlaylistSavePath", ""},
    {"SettingsBackupPath", ""},
    {"TitleFormat", "%artist - %title"},
    {"ShowStatusBar", "True"},
    {"ShowToolBar", "True"},
    {"ToolbarJingleButtons", "True"},
    {"ToolbarModuleButtons", "True"},
    {"ToolbarZoneButtons", "True"},
    {"PlayButtonFunction", "0"},
    {"PlaylistDoubleClickFunction", "1"},
    {"OtherListsDoubleClickFunction", "1"},
    {"WorkZones", "1"},
    {"WorkZoneD", "False"},
    {"WorkZone2Size", "300"},
    {"WorkZone3Size", "200"},
    {"ExplorerSearchBar", "False"},
    {"TabsColor", "16777215"},
    {"TabsActivePlaylistColor", "536870911"},
    {"TabSize", "27"},
    {"ListsColor", "-16777211"},
    {"CurrentStyleName", ""},
    {"IconSetIdx", "0"},
    {"PlaylistIconSet", "1"},
    {"NowPlayingViewStyle", "0"},
    {"AutoJingles", "<>"},
    {"AutoJinglesEnabled", "True"},
    {"DoNotCrossfadeInManual", "False"},
    {"StopFadeDuration", "1000"},
    {"NextTrackFadeOut", "1500"},
    {"CPPlaylistFadeOut", "100"},
    {"CPPlaylistFadeIn", "1000"},
    {"CPFadeOut", "400"},
    {"CPFadeIn", "300"},
    {"CPPlaylistVol", "25"},
    {"CPGapKiller", "False"},
    {"CPDelayStart", "0"},
    {"DoNotStartEventsWhenMicOn", "False"},
    {"MuteMonitorWhenMicOn", "False"},
    {"SkipNextRunChecked", "False"},
    {"CartCustomColors", ""},
    {"FlashFinishingTrackMs", "0"},
    {"FlashFinishingExcludeMs", "0"},
    {"AuxPlaylistHistory", ""},
    {"PlaylistHistory", ""},
    {"SelectionColor", "16767660"},
    {"SelectionSystem", "True"},
    {"DonotStartEventsWhenPaused", "True"},
    {"ShowDuplicates", "False"},
    {"ShowNonexistent", "False"},
    {"TeaserLast", ""},
    {"ShowSchedulerGroups", "True"},
    {"ScheduleShowFilters", "False"},
    {"ScheduleFilterEnabledEvents", "False"},
    {"ScheduleFilterDays", ""},
    {"ScheduleMinGroups", ""},
    {"StatPeriodIndex", "0"},
    {"SavedDPI", "96"},
    {"AutoCheckUpdates", "True"},
    {"CustomColors", ""},
    {"SyncManualWithBreak", "False"},
    {"Jingles", "<10>"},
    {"JinglVolume", "100"},
    {"JVol", "25"},
    {"JingleFadeIn", "0"},
    {"JingleFadeOut", "0"},
};

// BaseIni keys; FnPlaylistColType and SavedDPI share names and defaults with the profile table,
// yet each class keeps and checks its own.
const KeyDefault kBaseIniKeys[] = {
    {"ListViewFont", "Segoe UI,-12,-16777208,[]"},
    {"ListColor", "-16777211"},
    {"ListColumns", "<>"},
    {"ItemSpacing", "0"},
    {"OverwriteCopy", "False"},
    {"LastVolume", "100"},
    {"LastBaseId", "-1"},
    {"LastDir", ""},
    {"IncludeAudio", "True"},
    {"IncludeVideo", "False"},
    {"SPPos", "1"},
    {"FnPlaylistColType", "0"},
    {"MarkEmptyTags", "True"},
    {"LastRptTestFolder", ""},
    {"AUFolders", ""},
    {"AUTime", "0.125"},
    {"AUDays", ""},
    {"AUNormalize", "False"},
    {"AUSilence", "False"},
    {"AUMix", "False"},
    {"AUBPM", "False"},
    {"MixThreshold", "-14.0"},
    {"TargetLufs", "-9.0"},
    {"NormalizeSkipNonZero", "True"},
    {"BpmSkip", "False"},
    {"SilenceSkipNonZero", "True"},
    {"MixSkipNonZero", "True"},
    {"BatchProcessChecked", "1111"},
    {"Style", ""},
    {"SavedDPI", "96"},
};

// Style keys repeat many profile names but not every value: PlayingFont, PlayedFont and
// CountersFont differ from the profile defaults, so neither table can be copied from the other.
const KeyDefault kOVStyleKeys[] = {
    {"PlaylistBg", "16777215"},
    {"PlaylistSelectionColor", "16767660"},
    {"SelectionSystem", "True"},
    {"MainFont", "Tahoma,-11,0,[]"},
    {"PlayingFont", "Tahoma,-11,536870911,[fsBold]"},
    {"PlayingBackground", "536870911"},
    {"PlayedFont", "Tahoma,-11,536870911,[]"},
    {"PlayedBackground", "536870911"},
    {"WindowColor", "14803425"},
    {"SplitterColor", "13092807"},
    {"WindowFont", "Tahoma,-11,0,[]"},
    {"AuxFont", "Tahoma,-11,0,[]"},
    {"CountersFont", "Tahoma,-11,0,[]"},
    {"CartWallFont", "Tahoma,-11,0,[]"},
    {"TabsColor", "16777215"},
    {"TabsActivePlaylistColor", "536870911"},
    {"ListsColor", "-16777211"},
    {"FrameColor", "8421504"},
    {"PlaybackButtonStyle", ""},
    {"WindowStyle", ""},
    {"PrevTrackColor", "9948159"},
    {"CurTrackColor", "11796401"},
    {"NextTrackColor", "12645871"},
    {"TabSize", "27"},
    {"IconSetIdx", "0"},
    {"PlaylistIconSet", "1"},
    {"SavedDPI", "96"},
};

// Per file type keys; Color and BackColor default to the same value as the profile's PlayingBg and
// PlayedBg.
const KeyDefault kPlFileTypeKeys[] = {
    {"Name", ""},
    {"Id", ""},
    {"Color", "536870911"},
    {"BackColor", "536870911"},
    {"Amp", "0"},
    {"Mix", "0"},
    {"FadeOut", "0"},
    {"FadeIn", "0"},
    {"IsMix", "False"},
    {"IsFadeOut", "False"},
    {"IsFadeIn", "False"},
    {"DoNotSendTitle", "False"},
    {"IncludeInReport", "True"},
    {"MixPointDetect", "False"},
    {"MixPointThreshold", "0.199526"},
    {"StartFadeoutOnMix", "False"},
    {"DoNotMix", "False"},
    {"OverrideMix", "0"},
    {"CustomTitleFormat", "False"},
    {"CustomTitleFormatStr", ""},
    {"VoiceTrack", "False"},
    {"UseBed", "False"},
    {"BedFilename", ""},
    {"BedLevel", "0"},
    {"SkipAfterScheduled", "False"},
    {"SkipAfterFileTypes", "False"},
    {"SkipFTList", ""},
    {"SkipBeforeFileTypes", "False"},
    {"SkipBeforeFTList", ""},
    {"DoNotUpdatePlaycount", "False"},
    {"IdentSearch", "0"},
    {"FileTypeFolders", ""},
};

// Per HTTP request keys; RequestType defaults to the text GET.
const KeyDefault kHTTPRequestKeys[] = {
    {"Enabled", "True"},
    {"URL", ""},
    {"HttpEncoding", "0"},
    {"RequestType", "GET"},
    {"NotifyPlayback", "True"},
    {"NotifyServer", "False"},
    {"NotifySilence", "False"},
    {"NotifyErrors", "False"},
};

// Output device keys. Input devices share the first nine names, but default Method to -1 instead
// of 0 and end with three keys of their own.
const KeyDefault kOutputDeviceKeys[] = {
    {"DevType", "odMixer"},
    {"Method", "0"},
    {"DeviceID", ""},
    {"DeviceName2", ""},
    {"Chan1", "0"},
    {"Chan2", "0"},
    {"Chan1Name", ""},
    {"Chan2Name", ""},
    {"EventDriven", "False"},
    {"SampleFreq", "48000"},
    {"Speakers", "0"},
    {"BufSize", "500"},
    {"Exclusive", "False"},
};

// Per playlist tab keys; the schedule sort and filter defaults equal the profile keys of the same
// names.
const KeyDefault kPlaylistTabKeys[] = {
    {"Caption", ""},
    {"TabType", "0"},
    {"FileName", ""},
    {"SearchIdx", "0"},
    {"SearchSortDir", "1"},
    {"LibraryId", "0"},
    {"Cols", "<>"},
    {"NonPlayable", "False"},
    {"PlaylistContents", ""},
    {"NotepadContents", ""},
    {"AuxOutput", "1"},
    {"AuxRepeat", "False"},
    {"AuxBreak", "True"},
    {"AuxVolume", "1000"},
    {"AuxAttMainPlaylist", "False"},
    {"AuxAttMainPlaylistLevel", "0"},
    {"Folder", ""},
    {"QueueMode", "False"},
    {"StatPeriodIndex", "0"},
    {"ScheduleSortColumn", "-1"},
    {"ScheduleSortDirection", "0"},
    {"ScheduleShowGroups", "True"},
    {"ScheduleShowFilters", "False"},
    {"ScheduleFilterEnabledEvents", "False"},
    {"ScheduleFilterDays", ""},
    {"ScheduleMinGroups", ""},
    {"Color", "536870911"},
    {"FontColor", "536870911"},
};

// Auto jingle keys; the two condition sets have identical defaults, and enum keys such as
// CondField and PosType are given by name.
const KeyDefault kAutoJingleKeys[] = {
    {"Enabled", "True"},
    {"Name", ""},
    {"Path", ""},
    {"Probability", "100"},
    {"Condition", "False"},
    {"CondField", "cfArtist"},
    {"CondRule", "crStarts"},
    {"CondText", ""},
    {"Condition2", "False"},
    {"CondField2", "cfArtist"},
    {"CondRule2", "crStarts"},
    {"CondText2", ""},
    {"TagsFilter", "False"},
    {"TagsList", ""},
    {"TagsType", "0"},
    {"SkipFileTypes", "False"},
    {"PosType", "ptEndAt"},
    {"PosValue", "0"},
    {"PosSpecial", "psFadeIn"},
    {"SkipAfterFileTypes", "False"},
    {"SkipFTList", ""},
};

const KeyDefault kCartPanelSetItemKeys[] = {
    {"CartItems", "<>"},
    {"Caption", ""},
    {"Cols", "0"},
    {"Rows", "0"},
    {"HotKeyBase", "0"},
    {"OneAtATime", "False"},
};

// A bare DSP item defaults to dspPlugin, unlike the two integrated items of PlayerIni's default
// DSPList.
const KeyDefault kDSPItemKeys[] = {
    {"T", "dspPlugin"},
    {"Params", ""},
    {"DispName", ""},
    {"PluginPath", ""},
    {"PluginType", "ptDSP"},
    {"State", "psOff"},
    {"IntDSPKind", "dspEqualizer"},
    {"PresetName", ""},
};

// Input device keys; Method starts at -1 here, where the output device table has 0.
const KeyDefault kInputDeviceKeys[] = {
    {"DevType", "odMixer"},
    {"Method", "-1"},
    {"DeviceID", ""},
    {"DeviceName2", ""},
    {"Chan1", "0"},
    {"Chan2", "0"},
    {"Chan1Name", ""},
    {"Chan2Name", ""},
    {"EventDriven", "False"},
    {"MixerSrc", "0"},
    {"Stereo", "False"},
    {"KeepAlive", "False"},
};

// Cart item keys; a new item has length 0, no loop and volume 100.
const KeyDefault kCartItemKeys[] = {
    {"Color", "12639424"}, {"FontColor", "0"}, {"FN", ""},         {"Title", ""},
    {"Len", "0"},          {"Loop", "False"},  {"Volume", "100"},
};

// Column keys; a new column is hidden, with Pos -1.
const KeyDefault kMyColumnKeys[] = {{"Width", "0"}, {"Pos", "-1"}, {"Visible", "False"}};

// The keys of an object in declaration order; the component name and tag of the settings roots are
// inherited from the component base and not listed in the tables.
QStringList keysOf(const QObject &obj)
{
    QStringList keys;
    const QMetaObject *mo = obj.metaObject();
    // Property indices cover the class and all its bases, base properties first, which is the
    // declaration order the tables follow.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Comparing enclosingMetaObject drops every property declared on QObject itself, such as
        // objectName, or on TComponent; properties of classes between TComponent and the tested
        // class stay.
        if (p.enclosingMetaObject() == &QObject::staticMetaObject || p.enclosingMetaObject() == &TComponent::staticMetaObject)
            continue;
        // Meta-property names are C strings, converted so the list compares with the expected keys
        // built from the tables.
        keys << QString::fromLatin1(p.name());
    }
    return keys;
}

bool sameNumber(const QString &expected, const QString &actual)
{
    bool ok1 = false, ok2 = false;
    const double e = expected.toDouble(&ok1);
    const double a = actual.toDouble(&ok2);
    // Both texts must parse; the tolerance is relative, 1e-5 times the larger of 1 and the
    // expected magnitude. Example: 0.0177828 against 0.017782794 differs by about 6e-9 and passes,
    // -65.0 against -65 passes, and True against False fails because neither parses.
    return ok1 && ok2 && std::abs(e - a) <= 1e-5 * std::max(1.0, std::abs(e));
}

// N is deduced from the table array, so each table is passed as it stands.
template <size_t N>
void checkDefaults(const QObject &obj, const KeyDefault (&table)[N])
{
    QStringList expectedKeys;
    for (const KeyDefault &k : table)
        expectedKeys << QString::fromLatin1(k.key);
    // One list comparison catches missing, extra, renamed and reordered keys together and prints
    // both lists with the class name.
    EXPECT_EQ(keysOf(obj), expectedKeys) << obj.metaObject()->className();
    for (const KeyDefault &k : table) {
        const QString expected = QString::fromUtf8(k.text);
        // Keys marked * still count in the key list above; only their value is skipped here.
        if (expected == QLatin1String("*"))
            continue;
        // keyText gives the key's current value in the table's text notation.
        const QString actual = orvanta::test::keyText(obj, k.key);
        // Exact text first, then a numeric match, so differences in number formatting alone do not
        // fail.
        if (actual == expected || sameNumber(expected, actual))
            continue;
        // ADD_FAILURE records without stopping, so one run lists every wrong default with its
        // class and key.
        ADD_FAILURE() << obj.metaObject()->className() << "." << k.key << ": expected \"" << expected.toStdString()
                      << "\", got \"" << actual.toStdString() << "\"";
    }
}

// Fixture shared by every defaults test so each starts from the same scratch data folder.
class SettingsDefaults : public ::testing::Test
{
protected:
    // DataFolder is global; setting it before each test makes defaults built from it, such as
    // SAPath and enc_outdir, predictable.
    void SetUp() override { DataFolder = orvanta::test::useScratchDataFolder(QStringLiteral("defaults")); }
};

TEST_F(SettingsDefaults, PlayerIni)
{
    // UID and SAPath are * in the table and are checked here instead.
    TPlayerIni ini;
    checkDefaults(ini, kPlayerIniKeys);
    // Only UID's range, 0 to 99999, is fixed.
    EXPECT_GE(ini.UID, 0);
    EXPECT_LT(ini.UID, 100000);
    // The %y%m%d_%t part stays literal in the stored default.
    EXPECT_EQ(ini.SAPath, DataFolder + QStringLiteral("Stream Archive/%y%m%d_%t"));
    // ASSERT ends the test if the count is wrong, before Items(1) could be read past the end.
    ASSERT_EQ(ini.DSPList->Count(), 2);
    EXPECT_EQ(ini.DSPList->Items(0)->DispName, QStringLiteral("Equalizer"));
    EXPECT_EQ(ini.DSPList->Items(1)->IntDSPKind, TDSPItemC::dspCompressor);
    // Both default items are integrated and switched off, the first named Equalizer and the second
    // a compressor.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ini.DSPList->Items(i)->T, TDSPItemC::dspIntegrated);
        EXPECT_EQ(ini.DSPList->Items(i)->State, TDSPItemC::psOff);
    }
}

TEST_F(SettingsDefaults, SystemIni)
{
    TSystemIni ini;
    checkDefaults(ini, kSystemIniKeys);
    // One expected centre frequency per EQBands item, in order.
    const int freqs[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000, 18000, 20000};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ini.EQBands->Items(i)->CenterFreq, freqs[i]);
}

TEST_F(SettingsDefaults, ProfileStd)
{
    TProfileStd p;
    checkDefaults(p, kProfileStdKeys);
    // enc_outdir is * in the table; its default sits under the scratch DataFolder.
    EXPECT_EQ(p.enc_outdir, DataFolder + QStringLiteral("Temp/Encoder"));
    EXPECT_EQ(p.PlaylistTabs->Items(0)->Caption, QStringLiteral("Playlist 1"));
    EXPECT_EQ(p.PlaylistTabs->Items(1)->Caption, QStringLiteral("Playlist 2"));
    // One expected value per HotKeys item, in order; the index is printed on failure.
    const int hotKeys[] = {0, 80, 83, 78, 66, 82, 77, 84, 32, 13, 188, 190, 1, 1, 119, 117, 88, -68};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(p.HotKeys->Items(i)->Value, hotKeys[i]) << i;
}

TEST_F(SettingsDefaults, BaseIniAndStyle)
{
    // Temporaries are enough, as checkDefaults takes a const reference that stays valid for the
    // whole call.
    checkDefaults(TBaseIni(), kBaseIniKeys);
    checkDefaults(TOVStyle(), kOVStyleKeys);
}

TEST_F(SettingsDefaults, CollectionItems)
{
    // Collection item classes are built on their own, outside any collection, so these are the
    // per-item defaults.
    checkDefaults(TPlFileType(), kPlFileTypeKeys);
    checkDefaults(THTTPRequest(), kHTTPRequestKeys);
    checkDefaults(TOutputDevice(), kOutputDeviceKeys);
    checkDefaults(TInputDevice(), kInputDeviceKeys);
    checkDefaults(TPlaylistTab(), kPlaylistTabKeys);
    checkDefaults(TAutoJingle(), kAutoJingleKeys);
    checkDefaults(TCartItem(), kCartItemKeys);
    checkDefaults(TCartPanelSetItem(), kCartPanelSetItemKeys);
    checkDefaults(TDSPItemC(), kDSPItemKeys);
    checkDefaults(TMyColumn(), kMyColumnKeys);
}

// The advanced-settings table and the remote interface read and write keys by name.
TEST_F(SettingsDefaults, KeysAreReachableByName)
{
    // Local instances, so the writes below change nothing that other tests see.
    TPlayerIni player;
    TSystemIni system;
    TProfileStd profile;
    TBaseIni base;
    // Only the four settings roots are walked; every property, inherited ones included, must be
    // readable.
    for (QObject *obj : std::initializer_list<QObject *>{&player, &system, &profile, &base}) {
        const QMetaObject *mo = obj->metaObject();
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            EXPECT_TRUE(p.isReadable()) << p.name();
            // Object-pointer properties hold nested objects such as DSPList.
            const bool object = p.metaType().flags() & QMetaType::PointerToQObject;
            // EXPECT_NE on two bools requires exactly one to hold: object properties are read-only
            // and every other key writable, so a missing setter or a writable pointer both fail.
            EXPECT_NE(p.isWritable(), object) << mo->className() << "." << p.name();
        }
    }
    // setProperty with an enum's name as text sets the enum value; it returns false if the
    // property is missing or the value cannot be converted, so ASSERT stops there.
    ASSERT_TRUE(player.setProperty("CrossfadeCurve", QStringLiteral("csParabolaUp")));
    EXPECT_EQ(player.CrossfadeCurve, csParabolaUp);
    // The same name form as the aiSQLite default in the SystemIni table.
    ASSERT_TRUE(system.setProperty("AdditionalInfoStorage", QStringLiteral("aiMySQL")));
    EXPECT_EQ(system.AdditionalInfoStorage, aiMySQL);
    // Plain int keys take an int QVariant.
    ASSERT_TRUE(player.setProperty("RemotePort", 9100));
    EXPECT_EQ(player.RemotePort, 9100);
    // String keys take a QString and keep it unchanged.
    ASSERT_TRUE(profile.setProperty("TitleFormat", QStringLiteral("%title")));
    EXPECT_EQ(profile.TitleFormat, QStringLiteral("%title"));
    // keyText gives an int key as decimal text, here the Priority default 2.
    EXPECT_EQ(orvanta::test::keyText(system, "Priority"), QStringLiteral("2"));
}

} // namespace
