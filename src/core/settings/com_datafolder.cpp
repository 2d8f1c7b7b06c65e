/*
 * Works out where the program keeps its data and derives every data file and folder path from it.
 * InitDataFolderUnit sets ProgramFolder, then ResolveDataFolder picks the data folder. That is the
 * program folder when uid.ini names no installation id, otherwise a per-user or all-users
 * application data folder. It also makes the first-run folders and copies shipped files;
 * SetStateFilePaths then fixes the state file names. The getters read these globals, so they give
 * useful results only after that sequence. The player settings registered with SetPlayerSettings
 * supply configurable paths and the allow-list that IsPathAllowed and OutsideNameAllowed check
 * names against.
 */
#include "core/settings/com_datafolder.h"

#include "core/components/atomic_file.h"
#include "core/components/component_stream.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/outside_names.h"
#include "core/util/control_chars.h"
#include "core/util/ini_file.h"
#include "core/util/mz_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <sys/stat.h>

// Once set, ProgramFolder and DataFolder end with a slash, and the getters append names to them
// directly. For the streamfeed helper, DataFolder is never set.
QString ProgramFolder;
QString InstallationUID;
QString DataFolder;
QString DataFolderInitError;
QString RunIniFileName;
QString LastProfileIniFileName;
QString ResumePlaybackIniFileName;
QString LangFileName;
QString WindowPosIniFileName;

namespace {

// Copies a shipped file; with onlyWhenMissing an existing copy (perhaps changed by the user) is kept.
// Failures are ignored: these files are conveniences, the start goes on without them.
void copyShippedFile(const QString &name, bool onlyWhenMissing)
{
    const QString from = ProgramFolder + name;
    const QString to = DataFolder + name;
    // Nothing is copied when the program ships no such file. An existing target is kept only with
    // onlyWhenMissing; otherwise it is overwritten.
    if (!QFileInfo::exists(from) || (onlyWhenMissing && QFileInfo::exists(to)))
        return;
    QFile src(from);
    if (src.open(QIODevice::ReadOnly))
        orvanta::saveFileAtomically(to, src.readAll());
}

void copyShippedFolder(const QString &name, const QString &errorPrefix)
{
    try {
        CopyDirectory(ProgramFolder + name, DataFolder + name, false, true);
    } catch (const EDirCopyException &e) {
        // Each failure overwrites the previous message, so only the last failed folder copy is
        // reported, with a prefix naming the step.
        DataFolderInitError = errorPrefix + QString::fromStdString(e.what());
    }
}

QString tempFile(const QString &name, bool createFolder)
{
    const QString folder = DataFolder + QStringLiteral("Temp/");
    // Only callers about to write ask for the Temp folder to be made. IsGeneratorPlaylistFile and
    // GetPlaylistWindowFileName only build the name.
    if (createFolder)
        QDir().mkpath(folder);
    return folder + name;
}

QPointer<const QObject> &playerSettings()
{
    // A QPointer clears itself when the registered object is destroyed. playerSetting then falls
    // back to its defaults instead of reading a destroyed object.
    static QPointer<const QObject> object;
    return object;
}

// The first run's folders; on failure DataFolderInitError names the one that could not be made.
// Settings, logs, databases and backups hold secrets: a user's own data folder is made for that user alone.
// A folder for all users, or the program folder of a portable copy, keeps the usual modes.
bool makeFolder(const QString &APath, bool APrivate)
{
    const bool existed = QFileInfo(APath).isDir();
    if (!existed && !QDir().mkpath(APath))
        return false;
    // Permissions are tightened only on a folder this call created; a folder that already existed
    // keeps its mode.
    if (!existed && APrivate)
        ::chmod(QFile::encodeName(APath).constData(), 0700);
    return true;
}

bool createFirstRunFolders(bool APrivate)
{
    // In the shared and portable cases DataFolder is not made on its own here; mkpath on each
    // subfolder creates any missing parents with default modes.
    if (APrivate && !makeFolder(DataFolder, true)) {
        DataFolderInitError = QStringLiteral("Profile init error: Cannot create folder \"%1\"").arg(DataFolder);
        return false;
    }
    // Stops at the first subfolder that fails, so the error names that one and later ones are not
    // attempted.
    for (const char *sub : {"Profile", "Log", "VoiceTracks"}) {
        const QString path = DataFolder + QLatin1String(sub);
        if (!makeFolder(path, APrivate)) {
            DataFolderInitError = QStringLiteral("Profile init error: Cannot create folder \"%1\"").arg(path);
            return false;
        }
    }
    return true;
}

bool isHelperExecutable()
{
    if (!QCoreApplication::instance())
        return false;
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // When the running executable is streamfeed, ResolveDataFolder returns at once and no
    // interrupted saves are removed. Without an application object the name cannot be read, and
    // the answer is false.
    return exe.compare(QLatin1String("streamfeed"), Qt::CaseInsensitive) == 0
           || exe.compare(QLatin1String("streamfeed.exe"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace orvanta {

QString dataFolderFor(const QString &uid, bool allUsers)
{
    const QString base = GetSpecialFolderPath(allUsers ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA);
    // A folder named after the uid under the chosen base, ending in a slash. allUsers selects the
    // common rather than the per-user application data base.
    return base + QStringLiteral("Tamberly/Orvanta_") + uid + QLatin1Char('/');
}

void InitDataFolderUnit(const QString &programFolder)
{
    ProgramFolder = withTrailingSlash(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                              : programFolder);
    // The order is required: the data folder must be known before SetStateFilePaths builds names
    // from it and before interrupted saves are cleaned up there.
    ResolveDataFolder();
    SetStateFilePaths();
    if (!isHelperExecutable() && !DataFolder.isEmpty())
        orvanta::RemoveInterruptedSaves(DataFolder);
}

void SetPlayerSettings(const QObject *PlayerIni)
{
    // Passing nullptr unregisters the object, after which every playerSetting call returns its
    // default.
    playerSettings() = PlayerIni;
}

QString playerSetting(const char *Name, const QString &Default)
{
    const QObject *object = playerSettings();
    if (!object)
        return Default;
    // Any property, static or dynamic, can be read by name. A name the object lacks gives an
    // invalid QVariant and so the default.
    const QVariant value = object->property(Name);
    return value.isValid() ? value.toString() : Default;
}

} // namespace orvanta

void ResolveDataFolder()
{
    // Cleared first, so the result reflects only this call.
    DataFolderInitError.clear();
    if (isHelperExecutable())
        return;

    orvanta::IniFile uid;
    uid.load(ProgramFolder + QStringLiteral("uid.ini"));
    InstallationUID = uid.readString(QStringLiteral("Settings"), QStringLiteral("UID"));
    // Only the exact, case-sensitive value "A" selects the all-users folder; anything else,
    // including no value, means per-user.
    const bool allUsers = uid.readString(QStringLiteral("Settings"), QStringLiteral("Allusers")) == QLatin1String("A");
    if (InstallationUID.isEmpty()) {
        // Portable: the program folder holds the data, so it gets the same folders on its first start. One
        // clear line when it is read-only replaces an error for every file that later fails to save there.
        DataFolder = ProgramFolder;
        // A missing Profile subfolder marks a folder not yet set up. If the folders then cannot be
        // made, this longer message replaces the one createFirstRunFolders set.
        if (!QFileInfo(DataFolder + QStringLiteral("Profile")).isDir() && !createFirstRunFolders(false))
            DataFolderInitError =
                QStringLiteral("The program folder \"%1\" is not writable and uid.ini names no installation id, so "
                               "settings, profiles and logs cannot be saved. Give the program a folder it may write "
                               "to, or an installation id in uid.ini.")
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(ProgramFolder)));
        return;
    }
    DataFolder = orvanta::dataFolderFor(InstallationUID, allUsers);
    // A per-user folder is registered as private; an all-users install passes an empty path
    // instead.
    orvanta::SetPrivateFolder(allUsers ? QString() : DataFolder);

    // Presets are copied only on the first run, and only when every first-run folder was made, so
    // later starts keep the user's changes.
    if (!QFileInfo(DataFolder + QStringLiteral("Profile")).isDir() && createFirstRunFolders(!allUsers))
        copyShippedFolder(QStringLiteral("Presets"), QStringLiteral("Profile init error: "));

    // The line.in files are copied once and then kept. The four style files and the
    // text-conversion example are copied on every start and overwrite edited copies.
    copyShippedFile(QStringLiteral("line.in"), true);
    copyShippedFile(QStringLiteral("line2.in"), true);
    copyShippedFolder(QStringLiteral("Style"), QStringLiteral("Init error: "));
    for (const char *style : {"Light", "Dark", "Flat", "Black"})
        copyShippedFile(QStringLiteral("Style/%1.ovstyle").arg(QLatin1String(style)), false);
    copyShippedFolder(QStringLiteral("Templates"), QStringLiteral("Init error: "));
    copyShippedFile(QStringLiteral("textconversion-example.txt"), false);
}

void SetStateFilePaths()
{
    RunIniFileName = DataFolder + QStringLiteral("Profile/run.ini");
    LastProfileIniFileName = DataFolder + QStringLiteral("Profile/lastprofile.ini");
    ResumePlaybackIniFileName = DataFolder + QStringLiteral("Profile/resumeplayback.ini");
}

QString GetDataFolderInitError()
{
    return DataFolderInitError;
}

QString GetRestartMarkerFileName()
{
    return DataFolder + QStringLiteral("_tmp_restart");
}

namespace {

// The canonical form of a path that may not exist yet: its deepest existing folder resolved, the rest kept.
QString canonicalOf(const QString &APath)
{
    QString rest;
    QString p = QDir::cleanPath(APath);
    // Climbs one level at a time, because canonicalFilePath is empty for a path that does not
    // exist. With only /music existing, "/music/new/a.mp3" resolves /music and gives its canonical
    // form plus "/new/a.mp3".
    while (!p.isEmpty()) {
        const QString c = QFileInfo(p).canonicalFilePath();
        if (!c.isEmpty())
            return rest.isEmpty() ? c : QDir::cleanPath(c + QLatin1Char('/') + rest);
        const qsizetype slash = p.lastIndexOf(u'/');
        if (slash < 0)
            return QString();
        const QString name = p.mid(slash + 1);
        if (name == QLatin1String(".."))
            return QString(); // only reachable when a folder above does not exist
        // rest collects the names that do not exist yet, in their original order.
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        // A slash at position 0 means the parent is the root itself, kept as "/".
        p = slash == 0 ? QStringLiteral("/") : p.left(slash);
        if (p == QLatin1String("/") && QFileInfo(p).canonicalFilePath().isEmpty())
            return QString();
    }
    return QString();
}

} // namespace

QStringList AllowedFolders()
{
    // A semicolon-separated list. The default allows the music folder plus the data folder's
    // Playlist and VoiceTracks subfolders.
    const QString setting = orvanta::playerSetting(
        "RemoteAllowedFolders", QStringLiteral("%MUSIC%;\\Playlist\\;\\VoiceTracks\\"));
    QStringList out;
    for (QString f : setting.split(u';', Qt::SkipEmptyParts)) {
        f = f.trimmed();
        // %MUSIC% is matched case-insensitively and replaced by the user's music folder.
        if (f.compare(QLatin1String("%MUSIC%"), Qt::CaseInsensitive) == 0)
            f = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        // Entries with a single leading backslash become paths under DataFolder.
        f = ResolveDataFolderPath(f);
        const QString c = canonicalOf(f);
        // An entry whose canonical form is empty is dropped from the list.
        if (!c.isEmpty())
            out << c;
    }
    return out;
}

bool IsPathAllowed(const QString &Path, int)
{
    // Rejected before any file-system lookup: an empty path, a relative path, or one with control
    // characters. The int argument is ignored.
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path) || orvanta::HasControlCharacter(Path))
        return false;
    const QString c = canonicalOf(Path);
    if (c.isEmpty())
        return false;
    for (const QString &folder : AllowedFolders())
        if (c == folder || c.startsWith(folder.endsWith(u'/') ? folder : folder + QLatin1Char('/')))
            return true;
    return false;
}

bool IsStreamAddress(const QString &Name)
{
    if (!IsURL(Name) || orvanta::HasControlCharacter(Name) || Name.contains(u' '))
        return false;
    const QUrl url(Name, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

bool OutsideNameAllowed(const QString &Name)
{
    // A name is accepted if it is either a well-formed stream address or an existing or future
    // path inside the allow-list.
    return IsStreamAddress(Name) || IsPathAllowed(Name, 0);
}

QString GetCustomFieldsFileName()
{
    return DataFolder + QStringLiteral("customfields.lst");
}

QString GetTagsListFileName()
{
    return DataFolder + QStringLiteral("tagslist.lst");
}

QStringList LoadCustomFieldNames()
{
    QStringList out;
    QFile f(GetCustomFieldsFileName());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Split on LF with a trailing CR removed, so both line-ending styles read the same. Blank
    // lines are skipped; other lines are kept untrimmed.
    const QStringList lines = orvanta::decodeTextFile(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        out.append(line);
        // At most five names are returned; the rest of the file is ignored.
        if (out.size() == 5)
            break;
    }
    return out;
}

QString ResolveDataFolderPath(const QString &Path)
{
    QString p = Path;
    // A single leading backslash means relative to the data folder, while a double one is left
    // alone. With DataFolder "/d/", "\VoiceTracks\" becomes "/d/VoiceTracks/" here and
    // "/d/VoiceTracks" after the trailing separator is removed below.
    if (p.startsWith(QLatin1Char('\\')) && !p.startsWith(QLatin1String("\\\\"))) {
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString base = DataFolder;
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        p = base + p;
    }
    // One trailing separator is removed, but a lone "/" is kept because the size must exceed one.
    if (p.size() > 1 && (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/'))))
        p.chop(1);
    return p;
}

QString GetVoiceTracksFolder()
{
    return ResolveDataFolderPath(orvanta::playerSetting("VoiceTracksFolder", QStringLiteral("\\VoiceTracks\\")));
}

QString GetReportFolder()
{
    return ResolveDataFolderPath(orvanta::playerSetting("sReportFolder", QStringLiteral("\\Report\\")));
}

QString GetNowPlayingExportFileName()
{
    return ResolveDataFolderPath(orvanta::playerSetting("XMLExportFileName", QStringLiteral("\\nowplaying.txt")));
}

QString GetArtworkExportFileName()
{
    return ResolveDataFolderPath(orvanta::playerSetting("ArtworkExportFileName", QStringLiteral("\\artwork.png")));
}

QString GetTTSTextFolder()
{
    return ResolveDataFolderPath(orvanta::playerSetting("TTSTextFolder", QStringLiteral("\\TTS\\")));
}

QString GetDownloadFolder()
{
    return ResolveDataFolderPath(orvanta::playerSetting("DownloadFolder", QStringLiteral("\\Temp\\Downloads\\")));
}

QString GetTrackDatabaseFileName(bool AShared)
{
    // The shared database sits in the parent of the data folder, so installations under the same
    // parent share it. For example, "/a/b/" gives "/a/tracks.db".
    if (!AShared)
        return DataFolder + QStringLiteral("tracks.db");
    QString folder = DataFolder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return orvanta::withTrailingSlash(QFileInfo(folder).path()) + QStringLiteral("tracks.db");
}

QString GetUACTempFileName()
{
    return tempFile(QStringLiteral("ptemp.dat"), true);
}

QString GetLibraryToolPlaylistFileName()
{
    return tempFile(QStringLiteral("TVTemp.m3u8"), true);
}

QString GetGeneratorPlaylistFileName(int N)
{
    // N is zero-padded to six digits, so 42 gives "LWTemp_000042.m3u8".
    return tempFile(QStringLiteral("LWTemp_%1.m3u8").arg(N, 6, 10, QLatin1Char('0')), true);
}

bool IsGeneratorPlaylistFile(const QString &FN)
{
    constexpr int numberAndExtension = 11; // "000000.m3u8"
    if (FN.size() < numberAndExtension)
        return false;
    const QString pattern = tempFile(QStringLiteral("LWTemp_000000.m3u8"), false);
    // Only the part before the last 11 characters is compared, case-insensitively, against the
    // Temp folder path plus "LWTemp_". For example, ".../Temp/LWTemp_000042.m3u8" matches.
    return FN.left(FN.size() - numberAndExtension)
               .compare(pattern.left(pattern.size() - numberAndExtension), Qt::CaseInsensitive) == 0;
}

QString GetPlaylistWindowFileName()
{
    return tempFile(QStringLiteral("PlaylistWindow.m3u8"), false);
}
