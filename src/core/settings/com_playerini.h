/*
 * Declares the player settings object that is stored in player.ini. Each Q_PROPERTY names one
 * stored value, and the field initializers below are the values the object starts with. The class
 * is both the settings and their file: the TSettingsFile base is built over this same object, and
 * Read and Save only forward to it. HTTPReq, DSPList and MicDSPList are child objects owned
 * through the Qt parent. They are exposed as CONSTANT pointer properties, so each property always
 * yields the same object. TrackListSelectTimeout alone goes through a setter, which clamps every
 * value written through the property system.
 */
#pragma once

#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/settings_file.h"

// The player settings, "player.ini" in the data folder.
class TPlayerIni : public TPlayerSettings, public orvanta::TSettingsFile
{
    Q_OBJECT
    // Written only when switched on, so files of other programs' readers keep their key set.
    Q_CLASSINFO("DefaultedKeys", "AllowPlaylistSystemCommands,AllowRemoteSystemCommands,SendDevices,SerialPorts,"
                                  "GetfileDeleteFolders,WeatherXmlServiceUrl,WeatherJsonServiceUrl,WeatherProxyUrl,"
                                  "DownloadFolder,DownloadMaxMB,RemoteHostNames")
    Q_CLASSINFO("SecretKeys",
                "sFTPPassword,RemotePassword,EmailPassword,EmailServiceKey,OpenWeatherMapApiKey,AccuWeatherApiKey")
    Q_PROPERTY(int PauseFadeOut MEMBER PauseFadeOut)
    Q_PROPERTY(double MicPrebuffer MEMBER MicPrebuffer)
    Q_PROPERTY(bool AskOnExit MEMBER AskOnExit)
    Q_PROPERTY(int ResampleQuality MEMBER ResampleQuality)
    Q_PROPERTY(QString VoiceTracksFolder MEMBER VoiceTracksFolder)
    Q_PROPERTY(QString TimeZoneS MEMBER TimeZoneS)
    Q_PROPERTY(bool StoreScheduledTracks MEMBER StoreScheduledTracks)
    Q_PROPERTY(bool StartMinimized MEMBER StartMinimized)
    Q_PROPERTY(int StartupDelay MEMBER StartupDelay)
    Q_PROPERTY(bool EventDirFromFilename MEMBER EventDirFromFilename)
    Q_PROPERTY(bool DoNotActionWhenStoppedLegacy MEMBER DoNotActionWhenStoppedLegacy)
    Q_PROPERTY(QString UserTrayText MEMBER UserTrayText)
    Q_PROPERTY(bool DeleteEventShowName MEMBER DeleteEventShowName)
    Q_PROPERTY(int ReportAPITimeout MEMBER ReportAPITimeout)
    Q_PROPERTY(int SearchDelay MEMBER SearchDelay)
    Q_PROPERTY(int SearchMaxResults MEMBER SearchMaxResults)
    Q_PROPERTY(bool ProcessJingles MEMBER ProcessJingles)
    Q_PROPERTY(bool NotifyFilterEncoderErrors MEMBER NotifyFilterEncoderErrors)
    Q_PROPERTY(bool VideoLog MEMBER VideoLog)
    Q_PROPERTY(bool AdditionalZoneOnTaskbar MEMBER AdditionalZoneOnTaskbar)
    Q_PROPERTY(bool UseEdgeBrowser MEMBER UseEdgeBrowser)
    Q_PROPERTY(bool BroadcastOnConfirm MEMBER BroadcastOnConfirm)
    Q_PROPERTY(bool BroadcastOffConfirm MEMBER BroadcastOffConfirm)
    Q_PROPERTY(bool KeepBroadcastStateOnRestart MEMBER KeepBroadcastStateOnRestart)
    Q_PROPERTY(bool MarkPlayedFiles MEMBER MarkPlayedFiles)
    Q_PROPERTY(bool PlaybackDebugLog MEMBER PlaybackDebugLog)
    Q_PROPERTY(bool SweeperDebugLog MEMBER SweeperDebugLog)
    Q_PROPERTY(bool UseExplorerTree MEMBER UseExplorerTree)
    Q_PROPERTY(bool AutostartCommandsEnabled MEMBER AutostartCommandsEnabled)
    Q_PROPERTY(QStringList AutostartCommands MEMBER AutostartCommands)
    Q_PROPERTY(bool RelayWaitSongToFinish MEMBER RelayWaitSongToFinish)
    Q_PROPERTY(int RelayMaxWaitSong MEMBER RelayMaxWaitSong)
    Q_PROPERTY(QString RelayTitleFormat MEMBER RelayTitleFormat)
    Q_PROPERTY(int RelayPlaylistFadeout MEMBER RelayPlaylistFadeout)
    Q_PROPERTY(int RelayPlaylistFadeIn MEMBER RelayPlaylistFadeIn)
    Q_PROPERTY(bool RelayNextSongOnEnd MEMBER RelayNextSongOnEnd)
    Q_PROPERTY(int RelayFadeIn MEMBER RelayFadeIn)
    Q_PROPERTY(double RelaySilenceThreshold MEMBER RelaySilenceThreshold)
    Q_PROPERTY(int RelaySilenceDuration MEMBER RelaySilenceDuration)
    Q_PROPERTY(bool RelayStreamCheckSilence MEMBER RelayStreamCheckSilence)
    Q_PROPERTY(int RelayPlaylistVolume MEMBER RelayPlaylistVolume)
    Q_PROPERTY(bool DragNDropSort MEMBER DragNDropSort)
    Q_PROPERTY(int TrackListSelectTimeout READ GetTrackListSelectTimeout WRITE SetTrackListSelectTimeout)
    Q_PROPERTY(bool GetFileDeleteToRecycleBin MEMBER GetFileDeleteToRecycleBin)
    Q_PROPERTY(bool MutePlaybackOnPrelisten MEMBER MutePlaybackOnPrelisten)
    Q_PROPERTY(bool MuteMonitorOnPrelisten MEMBER MuteMonitorOnPrelisten)
    Q_PROPERTY(bool MutePlaybackOnPrelistenSecondary MEMBER MutePlaybackOnPrelistenSecondary)
    Q_PROPERTY(bool OpenPlaylistChangeTabFilename MEMBER OpenPlaylistChangeTabFilename)
    Q_PROPERTY(bool DoNotSendEmptyTitleWhenStopped MEMBER DoNotSendEmptyTitleWhenStopped)
    Q_PROPERTY(bool SmoothLevelGraph MEMBER SmoothLevelGraph)
    Q_PROPERTY(bool ConfirmPlaylistDeleteAll MEMBER ConfirmPlaylistDeleteAll)
    Q_PROPERTY(bool SearchAlwaysVisible MEMBER SearchAlwaysVisible)
    Q_PROPERTY(bool DoNotRepeatArtist MEMBER DoNotRepeatArtist)
    Q_PROPERTY(int DoNotRepeatArtistTime MEMBER DoNotRepeatArtistTime)
    Q_PROPERTY(bool DoNotRepeatTrack MEMBER DoNotRepeatTrack)
    Q_PROPERTY(int DoNotRepeatTrackTime MEMBER DoNotRepeatTrackTime)
    Q_PROPERTY(bool DoNotRepeatAlbum MEMBER DoNotRepeatAlbum)
    Q_PROPERTY(int DoNotRepeatAlbumTime MEMBER DoNotRepeatAlbumTime)
    Q_PROPERTY(bool DoNotRepeatTrackTitle MEMBER DoNotRepeatTrackTitle)
    Q_PROPERTY(int DoNotRepeatTrackTitleTime MEMBER DoNotRepeatTrackTitleTime)
    Q_PROPERTY(bool SeparateArtists MEMBER SeparateArtists)
    Q_PROPERTY(QStringList ArtistSeparator MEMBER ArtistSeparator)
    Q_PROPERTY(bool TrackListCheckLastPlayed MEMBER TrackListCheckLastPlayed)
    Q_PROPERTY(bool SwDoNotRepeatArtist MEMBER SwDoNotRepeatArtist)
    Q_PROPERTY(int SwDoNotRepeatArtistTime MEMBER SwDoNotRepeatArtistTime)
    Q_PROPERTY(bool SwDoNotRepeatTrack MEMBER SwDoNotRepeatTrack)
    Q_PROPERTY(int SwDoNotRepeatTrackTime MEMBER SwDoNotRepeatTrackTime)
    Q_PROPERTY(int BroadcastSource MEMBER BroadcastSource)
    Q_PROPERTY(bool ShowOnAir MEMBER ShowOnAir)
    Q_PROPERTY(bool StartPlaybackOnConnect MEMBER StartPlaybackOnConnect)
    Q_PROPERTY(int BroadcastTitleUpdateType MEMBER BroadcastTitleUpdateType)
    Q_PROPERTY(int BroadcastTitleUpdatePeriod MEMBER BroadcastTitleUpdatePeriod)
    Q_PROPERTY(QString BroadcastTitleFormat MEMBER BroadcastTitleFormat)
    Q_PROPERTY(bool MakeReport MEMBER MakeReport)
    Q_PROPERTY(QString sReportFolder MEMBER sReportFolder)
    Q_PROPERTY(bool bEnableExport MEMBER bEnableExport)
    Q_PROPERTY(int iExportFormat MEMBER iExportFormat)
    Q_PROPERTY(QString XMLExportFileName MEMBER XMLExportFileName)
    Q_PROPERTY(QString ArtworkExportFileName MEMBER ArtworkExportFileName)
    Q_PROPERTY(bool IncludeNextTrack MEMBER IncludeNextTrack)
    Q_PROPERTY(bool ShowTrackNumberInReport MEMBER ShowTrackNumberInReport)
    Q_PROPERTY(bool StoreTrackInfoInReport MEMBER StoreTrackInfoInReport)
    Q_PROPERTY(bool bShowVideoWindow MEMBER bShowVideoWindow)
    Q_PROPERTY(bool bVideoGoFullscreen MEMBER bVideoGoFullscreen)
    Q_PROPERTY(int iVideoMonitorNum MEMBER iVideoMonitorNum)
    Q_PROPERTY(bool bVideoWindowAlwaysTop MEMBER bVideoWindowAlwaysTop)
    Q_PROPERTY(bool HideVideoWindowOnAudioTrack MEMBER HideVideoWindowOnAudioTrack)
    Q_PROPERTY(int UID MEMBER UID)
    Q_PROPERTY(bool bFTPOn MEMBER bFTPOn)
    Q_PROPERTY(QString sFTPServer MEMBER sFTPServer)
    Q_PROPERTY(QString sFTPUser MEMBER sFTPUser)
    Q_PROPERTY(QString sFTPPassword MEMBER sFTPPassword)
    Q_PROPERTY(int iFTPPort MEMBER iFTPPort)
    Q_PROPERTY(bool bFTPPasv MEMBER bFTPPasv)
    Q_PROPERTY(QString sFTPDir MEMBER sFTPDir)
    Q_PROPERTY(int FTPUseTLS MEMBER FTPUseTLS)
    Q_PROPERTY(bool StreamArchiveOn MEMBER StreamArchiveOn)
    Q_PROPERTY(bool StreamArchiveMicOnly MEMBER StreamArchiveMicOnly)
    Q_PROPERTY(int SASampleRate MEMBER SASampleRate)
    Q_PROPERTY(QString SAEncoderCmdLine MEMBER SAEncoderCmdLine)
    Q_PROPERTY(QString SAPath MEMBER SAPath)
    Q_PROPERTY(bool SASplitOn MEMBER SASplitOn)
    Q_PROPERTY(int SASplitInterval MEMBER SASplitInterval)
    Q_PROPERTY(int SASource MEMBER SASource)
    Q_PROPERTY(THTTPRequests * HTTPReq MEMBER HTTPReq CONSTANT)
    Q_PROPERTY(QString HTTPRequestUserAgent MEMBER HTTPRequestUserAgent)
    Q_PROPERTY(bool HTTPReqForRelay MEMBER HTTPReqForRelay)
    Q_PROPERTY(bool bHTTPOn MEMBER bHTTPOn)
    Q_PROPERTY(QString sHTTPURL MEMBER sHTTPURL)
    Q_PROPERTY(int HttpEncoding MEMBER HttpEncoding)
    Q_PROPERTY(int GenerationTimeout MEMBER GenerationTimeout)
    Q_PROPERTY(int ProfileAutosave MEMBER ProfileAutosave)
    Q_PROPERTY(bool UseLPF MEMBER UseLPF)
    Q_PROPERTY(int LPFCutOffFreq MEMBER LPFCutOffFreq)
    Q_PROPERTY(bool UseHPF MEMBER UseHPF)
    Q_PROPERTY(int HPFCutOffFreq MEMBER HPFCutOffFreq)
    Q_PROPERTY(BaseType::TNPVisMode NowPlayingVis MEMBER NowPlayingVis)
    Q_PROPERTY(BaseType::TNPVisSource VisSource MEMBER VisSource)
    Q_PROPERTY(int DTMFSource MEMBER DTMFSource)
    Q_PROPERTY(QString DTMFUrl MEMBER DTMFUrl)
    Q_PROPERTY(int DTMFPeriod MEMBER DTMFPeriod)
    Q_PROPERTY(int DTMFPeriodAfter MEMBER DTMFPeriodAfter)
    Q_PROPERTY(double DTMFThreshold MEMBER DTMFThreshold)
    Q_PROPERTY(double DTMFDelay MEMBER DTMFDelay)
    Q_PROPERTY(int DTMFChannelMode MEMBER DTMFChannelMode)
    Q_PROPERTY(TDSPItemsC * DSPList MEMBER DSPList CONSTANT)
    Q_PROPERTY(TDSPItemsC * MicDSPList MEMBER MicDSPList CONSTANT)
    Q_PROPERTY(bool RemoteEnable MEMBER RemoteEnable)
    Q_PROPERTY(int RemotePort MEMBER RemotePort)
    Q_PROPERTY(QString RemotePassword MEMBER RemotePassword)
    Q_PROPERTY(BaseType::TEmailServiceType EmailService MEMBER EmailService)
    Q_PROPERTY(QString EmailHost MEMBER EmailHost)
    Q_PROPERTY(QString EmailUser MEMBER EmailUser)
    Q_PROPERTY(QString EmailPassword MEMBER EmailPassword)
    Q_PROPERTY(int EmailPort MEMBER EmailPort)
    Q_PROPERTY(bool EmailUseTLS MEMBER EmailUseTLS)
    Q_PROPERTY(QString EmailSubject MEMBER EmailSubject)
    Q_PROPERTY(QString EmailFrom MEMBER EmailFrom)
    Q_PROPERTY(QString EmailServiceKey MEMBER EmailServiceKey)
    Q_PROPERTY(QString StrTimeAnnouncement MEMBER StrTimeAnnouncement)
    Q_PROPERTY(QString StrPlaylist MEMBER StrPlaylist)
    Q_PROPERTY(QString StrTrackList MEMBER StrTrackList)
    Q_PROPERTY(QString StrNowPlayingEmpty MEMBER StrNowPlayingEmpty)
    Q_PROPERTY(QString StrTeaser MEMBER StrTeaser)
    Q_PROPERTY(int VOFadeIn MEMBER VOFadeIn)
    Q_PROPERTY(int VOMix MEMBER VOMix)
    Q_PROPERTY(int VOFadeOut MEMBER VOFadeOut)
    Q_PROPERTY(int VOExcludeShort MEMBER VOExcludeShort)
    Q_PROPERTY(int VOExcludeLong MEMBER VOExcludeLong)
    Q_PROPERTY(int SweeperDelta MEMBER SweeperDelta)
    Q_PROPERTY(int SweeperMinTime MEMBER SweeperMinTime)
    Q_PROPERTY(bool TeaserLog MEMBER TeaserLog)
    Q_PROPERTY(int WeatherDataSource MEMBER WeatherDataSource)
    Q_PROPERTY(QString OpenWeatherMapApiKey MEMBER OpenWeatherMapApiKey)
    Q_PROPERTY(QString AccuWeatherApiKey MEMBER AccuWeatherApiKey)
    Q_PROPERTY(int WeatherValidPeriod MEMBER WeatherValidPeriod)
    Q_PROPERTY(QString TTSTextFolder MEMBER TTSTextFolder)
    Q_PROPERTY(QStringList SendDevices MEMBER SendDevices)
    Q_PROPERTY(QStringList SerialPorts MEMBER SerialPorts)
    Q_PROPERTY(QStringList GetfileDeleteFolders MEMBER GetfileDeleteFolders)
    Q_PROPERTY(QString WeatherXmlServiceUrl MEMBER WeatherXmlServiceUrl)
    Q_PROPERTY(QString WeatherJsonServiceUrl MEMBER WeatherJsonServiceUrl)
    Q_PROPERTY(QString WeatherProxyUrl MEMBER WeatherProxyUrl)
    Q_PROPERTY(bool AllowPlaylistSystemCommands MEMBER AllowPlaylistSystemCommands)
    Q_PROPERTY(bool AllowRemoteSystemCommands MEMBER AllowRemoteSystemCommands)
    Q_PROPERTY(QString RemoteAllowedFolders MEMBER RemoteAllowedFolders)
    Q_PROPERTY(QString DownloadFolder MEMBER DownloadFolder)
    Q_PROPERTY(int DownloadMaxMB MEMBER DownloadMaxMB)
    Q_PROPERTY(QString RemoteHostNames MEMBER RemoteHostNames)
public:
    // Defaults; draws a new UID (a saved one replaces it on Read).
    Q_INVOKABLE explicit TPlayerIni(QObject *parent = nullptr);

    // Built from DataFolder on each call, so it follows DataFolder's current value; the file kind
    // in com_playerini.cpp keeps a pointer to this function, not a fixed path.
    static QString DefaultFileName();

    // Reads the data folder's player.ini, or fileName when given.
    void Read(const QString &fileName = QString());
    // Writes the file and its ".bak", readable by the owner only; errors go to the settings error reporter.
    bool Save(const QString &fileName = QString()) const;

    // The read side of the TrackListSelectTimeout property; it returns the stored value, which is
    // 3000 until the setter changes it.
    int GetTrackListSelectTimeout() const { return FTrackListSelectTimeout; }
    // A negative value becomes 750, one above 30000 becomes 30000.
    void SetTrackListSelectTimeout(int Value);

    // From here on, each public field is the storage behind the MEMBER property of the same name,
    // so writing a field directly changes the stored setting with no checks.
    int PauseFadeOut = 150;
    double MicPrebuffer = 0.09;
    bool AskOnExit = true;
    int ResampleQuality = 2;
    // Written in the "\Name\" form that the comments below describe for data-folder folders;
    // sReportFolder, TTSTextFolder and DownloadFolder use the same form.
    QString VoiceTracksFolder = QStringLiteral("\\VoiceTracks\\");
    // Held as text, not a number; the default is the one-character string "0", not an empty
    // string.
    QString TimeZoneS = QStringLiteral("0");
    bool StoreScheduledTracks = true;
    bool StartMinimized = false;
    int StartupDelay = 0;
    bool EventDirFromFilename = true;
    bool DoNotActionWhenStoppedLegacy = false;
    QString UserTrayText;
    bool DeleteEventShowName = false;
    int ReportAPITimeout = 30;
    int SearchDelay = 300;
    // SearchDelay and SearchMaxResults default to 300 and 1000.
    int SearchMaxResults = 1000;
    bool ProcessJingles = true;
    bool NotifyFilterEncoderErrors = true;
    bool VideoLog = false;
    bool AdditionalZoneOnTaskbar = true;
    bool UseEdgeBrowser = true;
    bool BroadcastOnConfirm = false;
    bool BroadcastOffConfirm = true;
    bool KeepBroadcastStateOnRestart = true;
    bool MarkPlayedFiles = true;
    bool PlaybackDebugLog = false;
    bool SweeperDebugLog = false;
    bool UseExplorerTree = false;
    // AutostartCommands starts empty and the flag starts off, so nothing is listed until both are
    // set.
    bool AutostartCommandsEnabled = false;
    QStringList AutostartCommands;
    bool RelayWaitSongToFinish = false;
    int RelayMaxWaitSong = 180000;
    // A template with a %-prefixed placeholder, stored as written; BroadcastTitleFormat below uses
    // the same style.
    QString RelayTitleFormat = QStringLiteral("%relaytitle");
    int RelayPlaylistFadeout = 1000;
    int RelayPlaylistFadeIn = 1000;
    bool RelayNextSongOnEnd = false;
    int RelayFadeIn = 400;
    // A double with a negative default, unlike the integer relay timings around it.
    double RelaySilenceThreshold = -65.0;
    int RelaySilenceDuration = 5000;
    bool RelayStreamCheckSilence = false;
    int RelayPlaylistVolume = 0;
    bool DragNDropSort = true;
    bool GetFileDeleteToRecycleBin = true;
    bool MutePlaybackOnPrelisten = false;
    bool MuteMonitorOnPrelisten = false;
    bool MutePlaybackOnPrelistenSecondary = false;
    bool OpenPlaylistChangeTabFilename = true;
    bool DoNotSendEmptyTitleWhenStopped = false;
    bool SmoothLevelGraph = false;
    bool ConfirmPlaylistDeleteAll = false;
    bool SearchAlwaysVisible = false;
    // Each DoNotRepeat flag pairs with the *Time field after it. All four flags start off with
    // times of 0, so switching a flag on without a time leaves its time at 0.
    bool DoNotRepeatArtist = false;
    int DoNotRepeatArtistTime = 0;
    bool DoNotRepeatTrack = false;
    int DoNotRepeatTrackTime = 0;
    bool DoNotRepeatAlbum = false;
    int DoNotRepeatAlbumTime = 0;
    bool DoNotRepeatTrackTitle = false;
    int DoNotRepeatTrackTitleTime = 0;
    bool SeparateArtists = false;
    // Ten entries, with dotted and undotted forms listed separately and "," as a single-character
    // entry; the whole list is saved as one string list.
    QStringList ArtistSeparator{QStringLiteral("ft"), QStringLiteral("ft."), QStringLiteral("feat"), QStringLiteral("feat."), QStringLiteral("vs"), QStringLiteral("vs."), QStringLiteral("&"), QStringLiteral("and"), QStringLiteral("with"), QStringLiteral(",")};
    bool TrackListCheckLastPlayed = false;
    bool SwDoNotRepeatArtist = false;
    int SwDoNotRepeatArtistTime = 0;
    // Unlike DoNotRepeatTrack, the Sw track rule starts on, with a time of 360, while the Sw
    // artist rule starts off at 0.
    bool SwDoNotRepeatTrack = true;
    int SwDoNotRepeatTrackTime = 360;
    int BroadcastSource = 0;
    bool ShowOnAir = false;
    bool StartPlaybackOnConnect = false;
    int BroadcastTitleUpdateType = 0;
    int BroadcastTitleUpdatePeriod = 30;
    // The title template defaults to the %artist and %title placeholders joined by " - ".
    QString BroadcastTitleFormat = QStringLiteral("%artist - %title");
    bool MakeReport = true;
    // The report folder uses the backslash-framed form, while the two export names below begin
    // with a single backslash and end in a file name.
    QString sReportFolder = QStringLiteral("\\Report\\");
    bool bEnableExport = true;
    int iExportFormat = 2;
    QString XMLExportFileName = QStringLiteral("\\nowplaying.txt");
    QString ArtworkExportFileName = QStringLiteral("\\artwork.png");
    bool IncludeNextTrack = false;
    bool ShowTrackNumberInReport = false;
    bool StoreTrackInfoInReport = true;
    bool bShowVideoWindow = true;
    bool bVideoGoFullscreen = false;
    int iVideoMonitorNum = 0;
    bool bVideoWindowAlwaysTop = false;
    bool HideVideoWindowOnAudioTrack = false;
    // 0 is only the initializer; the constructor replaces it with a random value before any caller
    // sees the object.
    int UID = 0;
    bool bFTPOn = false;
    QString sFTPServer;
    QString sFTPUser;
    // One of the six values listed under SecretKeys, along with RemotePassword, EmailPassword,
    // EmailServiceKey and the two weather API keys.
    QString sFTPPassword;
    int iFTPPort = 21;
    bool bFTPPasv = true;
    QString sFTPDir;
    // An int rather than a bool, so it can hold more than two modes; 0 is the default.
    int FTPUseTLS = 0;
    bool StreamArchiveOn = false;
    bool StreamArchiveMicOnly = false;
    int SASampleRate = 22050;
    QString SAEncoderCmdLine = QStringLiteral("lame -r -x -s %SR -b 64 -a -m m - ::s");
    // Empty here; the constructor sets it from DataFolder plus "Stream Archive/" and a %-pattern.
    QString SAPath;
    bool SASplitOn = true;
    // Splitting starts on, with an interval of 60.
    int SASplitInterval = 60;
    int SASource = 0;
    // Parented to this object, so it is deleted with it; the const pointer is never reseated,
    // which keeps the CONSTANT property truthful.
    THTTPRequests *const HTTPReq = new THTTPRequests(this);
    QString HTTPRequestUserAgent = QStringLiteral("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
    bool HTTPReqForRelay = false;
    bool bHTTPOn = false;
    QString sHTTPURL;
    int HttpEncoding = 0;
    int GenerationTimeout = 1800;
    int ProfileAutosave = 0;
    // Both filters start off; the cut-off values of 15000 and 0 are kept until a filter is
    // switched on.
    bool UseLPF = false;
    int LPFCutOffFreq = 15000;
    bool UseHPF = false;
    int HPFCutOffFreq = 0;
    // The enums come from BaseType; the property declarations name them with the BaseType::
    // prefix, which the property system needs to resolve the type.
    TNPVisMode NowPlayingVis = visSpectrum;
    TNPVisSource VisSource = vsAudioMix;
    int DTMFSource = 0;
    QString DTMFUrl;
    int DTMFPeriod = 5;
    int DTMFPeriodAfter = 5;
    double DTMFThreshold = 0.05;
    double DTMFDelay = 0.0;
    int DTMFChannelMode = 0;
    // The constructor adds the integrated items to DSPList only; MicDSPList starts with whatever
    // TDSPItemsC holds on construction.
    TDSPItemsC *const DSPList = new TDSPItemsC(this);
    TDSPItemsC *const MicDSPList = new TDSPItemsC(this);
    bool RemoteEnable = false;
    // Remote access starts off, on port 9000, with an empty password.
    int RemotePort = 9000;
    QString RemotePassword;
    // Mail starts on port 25 without TLS.
    TEmailServiceType EmailService = esTBY;
    QString EmailHost;
    QString EmailUser;
    QString EmailPassword;
    int EmailPort = 25;
    bool EmailUseTLS = false;
    QString EmailSubject = QStringLiteral("Notification");
    QString EmailFrom;
    QString EmailServiceKey;
    // These labels default to parenthesised text; StrNowPlayingEmpty alone defaults to empty.
    QString StrTimeAnnouncement = QStringLiteral("(Time Announcement)");
    QString StrPlaylist = QStringLiteral("(Playlist)");
    QString StrTrackList = QStringLiteral("(TrackList)");
    QString StrNowPlayingEmpty;
    QString StrTeaser = QStringLiteral("(Teaser)");
    int VOFadeIn = 400;
    int VOMix = 500;
    int VOFadeOut = 300;
    // By default the short bound (50000) lies well below the long one (1200000).
    int VOExcludeShort = 50000;
    int VOExcludeLong = 1200000;
    int SweeperDelta = 30000;
    int SweeperMinTime = 0;
    bool TeaserLog = false;
    // WeatherDataSource selects by number (default 1); each of the two services has its own API
    // key below, and both keys are secret keys.
    int WeatherDataSource = 1;
    QString OpenWeatherMapApiKey;
    QString AccuWeatherApiKey;
    // Held as a plain int, default 12.
    int WeatherValidPeriod = 12;
    // The only folder from which a text-to-speech item may read a text file.
    QString TTSTextFolder = QStringLiteral("\\TTS\\");
    // The devices "send" may write to, as "name=path" (the command names the device; nothing else is opened).
    QStringList SendDevices;
    // The serial ports "set/clr comN:..." may switch, as "comN=path".
    QStringList SerialPorts;
    // The only folders in which "getfile ... /delete" deletes played files.
    QStringList GetfileDeleteFolders;
    // The weather services' base addresses.
    QString WeatherXmlServiceUrl = QStringLiteral("https://api.openweathermap.org/");
    QString WeatherJsonServiceUrl = QStringLiteral("https://dataservice.accuweather.com/");
    // Empty by default, like the other DefaultedKeys entries that have no initializer.
    QString WeatherProxyUrl;
    // Playlist command items may start programs, write to devices, delete files or power off (see
    // OutsideCommandAllowed).
    bool AllowPlaylistSystemCommands = false;
    // The same for commands from the remote interface and from other programs' messages.
    bool AllowRemoteSystemCommands = false;
    // The folders (separated by ";") under which outside input may name files (IsPathAllowed); "%MUSIC%"
    // is the user's music folder, "\Name\" a folder of the data folder.
    QString RemoteAllowedFolders = QStringLiteral("%MUSIC%;\\Playlist\\;\\VoiceTracks\\");
    // The only folder "download" writes into ("\Name\" is a folder of the data folder); see GetDownloadFolder.
    QString DownloadFolder = QStringLiteral("\\Temp\\Downloads\\");
    // The largest file "download" keeps, in MiB; a larger one is dropped whole.
    int DownloadMaxMB = 1024;
    // Further names (";"-separated) the remote interface is reached by; requests naming another host are refused.
    QString RemoteHostNames;

private:
    // Written only through SetTrackListSelectTimeout; the default of 3000 already lies within the
    // setter's range of 0 to 30000.
    int FTrackListSelectTimeout = 3000;
};
