#pragma once

#include <QString>
#include <QStringList>

class QObject;

// The per-installation data folder and the names of the files and folders in it. Every file the program
// writes lives there; the program folder only holds what ships with the program.
//
// Folders carry a trailing "/". The globals are set once at start-up, on the main thread, before any
// other thread exists, and only read afterwards.

extern QString ProgramFolder;             // folder of the executable
extern QString InstallationUID;           // [Settings] UID of uid.ini; empty: portable installation
extern QString DataFolder;                // the data folder
extern QString DataFolderInitError;       // last error met while preparing the data folder
extern QString RunIniFileName;            // DataFolder + "Profile/run.ini"
extern QString LastProfileIniFileName;    // DataFolder + "Profile/lastprofile.ini"
extern QString ResumePlaybackIniFileName; // DataFolder + "Profile/resumeplayback.ini"
extern QString LangFileName;              // language file name inside a language folder
extern QString WindowPosIniFileName;      // DataFolder + "windowpos.ini": the window-position savers' file

// Finds and prepares DataFolder from ProgramFolder + "uid.ini": creates the folder tree and copies the
// presets on the first run, refreshes line inputs, styles, templates and the text-conversion example on
// every run. Copy errors never stop the start; they are kept in DataFolderInitError.
void ResolveDataFolder();
void SetStateFilePaths();
QString GetDataFolderInitError();

QString GetRestartMarkerFileName();
// Whether outside input (the remote interface, other programs) may name the path: an absolute path that,
// canonicalised (links and ".." resolved), lies under one of the player setting RemoteAllowedFolders
// (default: the user's music folder and the data folder's "Playlist/" and "VoiceTracks/"). Flag is unused.
bool IsPathAllowed(const QString &Path, int Flag);
// The canonical folders of RemoteAllowedFolders that exist.
QStringList AllowedFolders();
QString GetCustomFieldsFileName();
QString GetTagsListFileName();
// The non-blank lines of customfields.lst, at most 5; empty when the file is missing.
QStringList LoadCustomFieldNames();

// A path stored as "\Name\..." (one leading backslash) is relative to the data folder: it becomes
// DataFolder + "Name/...". Any other path is kept. A trailing separator is removed in both cases.
// Settings such as VoiceTracksFolder ("\VoiceTracks\") and sReportFolder ("\Report\") go through this.
QString ResolveDataFolderPath(const QString &Path);

// ResolveDataFolderPath of the player settings VoiceTracksFolder, sReportFolder, XMLExportFileName and
// ArtworkExportFileName, read by name from the object given to orvanta::SetPlayerSettings (their defaults
// "\VoiceTracks\", "\Report\", "\nowplaying.txt" and "\artwork.png" before one is given).
QString GetVoiceTracksFolder();
QString GetReportFolder();
QString GetNowPlayingExportFileName();
QString GetArtworkExportFileName();
// ResolveDataFolderPath of the player setting TTSTextFolder (default "\TTS\").
QString GetTTSTextFolder();
// ResolveDataFolderPath of the player setting DownloadFolder (default "\Temp\Downloads\").
QString GetDownloadFolder();

// DataFolder + "tracks.db", or with AShared "tracks.db" in the data folder's parent folder.
QString GetTrackDatabaseFileName(bool AShared);
// Files in DataFolder + "Temp/"; the first three create the Temp folder.
QString GetUACTempFileName();
QString GetLibraryToolPlaylistFileName();
QString GetGeneratorPlaylistFileName(int N);
bool IsGeneratorPlaylistFile(const QString &FN);
QString GetPlaylistWindowFileName();

namespace orvanta {

// Data folder of an installation id: the per-user ($XDG_DATA_HOME) or all-users (/var/lib) application
// data folder + "Tamberly/Orvanta_" + uid + "/".
QString dataFolderFor(const QString &uid, bool allUsers);

// Start-up of the data folder, called by the settings unit before it creates and reads the settings
// objects: sets ProgramFolder (the executable's folder unless programFolder is given), then
// ResolveDataFolder() and SetStateFilePaths().
void InitDataFolderUnit(const QString &programFolder = QString());

// The player settings object (PlayerIni), whose properties the path helpers and the station time read by
// name; the settings unit passes it once it has created the object, and nullptr before freeing it.
void SetPlayerSettings(const QObject *PlayerIni);
// A string property of the player settings object; Default when none is set or it has no such property.
QString playerSetting(const char *Name, const QString &Default);

} // namespace orvanta
