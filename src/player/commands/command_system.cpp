/*
 * Carries out the system-level commands: power, playlist generation, library building, the sibling
 * tool, settings backup and download. Each path-taking command checks, for lines not from the
 * operator, that the named files stay inside their allowed folder before any work starts.
 * Generation numbers come from a function-local list, so two generator runs close together never
 * get the same output file. Units that are not installed make their command report unavailable.
 */
#include "player/commands/command_parts.h"

#include "core/items/ov_macros.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_files.h"
#include "services/library/library_commands.h"
#include "player/backup/settings_backup.h"
#include "player/download/thrd_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <deque>

namespace {

// Generator playlists handed out lately: two runs close together never share a file.
std::deque<int> &recentGeneratorNumbers()
{
    // A function-local static: created on first call and shared by all later calls.
    static std::deque<int> numbers;
    return numbers;
}

// Draws numbers until one is neither among the recent numbers nor names an existing generator
// playlist file.
int newGeneratorNumber()
{
    auto &recent = recentGeneratorNumbers();
    int n = 0;
    do {
        // bounded(1, 1000000) yields 1 to 999999; the upper bound is excluded.
        n = QRandomGenerator::global()->bounded(1, 1000000);
    } while (std::find(recent.begin(), recent.end(), n) != recent.end() ||
             QFile::exists(GetGeneratorPlaylistFileName(n)));
    recent.push_back(n);
    // Keeps at most the last 1000 numbers; older ones may be drawn again if their file no longer
    // exists.
    if (recent.size() > 1000)
        recent.pop_front();
    return n;
}

} // namespace

void TCommandExecutor::RunSystem(TCmd &X)
{
    switch (X.Kind) {
    case ckPowerOff:
    case ckReboot: {
        QString error;
        // The flag picks restart for "reboot". A failure gives, for example, "reboot failed: "
        // followed by the error text.
        if (!PowerOff(X.Kind == ckReboot, &error))
            X.Res.ErrMsg = X.Keyword() + QStringLiteral(" failed: ") + error;
        break;
    }
    case ckGenerate:
        Generate(X);
        break;
    case ckMakeLibrary:
        MakeLibrary(X);
        break;
    case ckAdsUpdate:
    case ckAdsRemote:
        // Both kinds start the same tool; only the remote kind adds "-remote".
        StartSiblingTool(X, X.Kind == ckAdsRemote);
        break;
    case ckCreateBackup:
        CreateBackup(X);
        break;
    case ckDownload:
        Download(X);
        break;
    default:
        break;
    }
}

void TCommandExecutor::StartSiblingTool(TCmd &X, bool ARemote)
{
    // The program is named inside ProgramFolder; RunProgram returns the reason when it cannot
    // start.
    const QString program = ProgramFolder + QStringLiteral("SpotPlanner");
    QStringList args{QStringLiteral("-player=") + MainWindowHandle, QStringLiteral("-hidden")};
    if (ARemote)
        args << QStringLiteral("-remote");
    // An empty text from RunProgram means the start succeeded.
    const QString error = RunProgram(program, args);
    if (!error.isEmpty())
        X.Res.ErrMsg = QStringLiteral("Cannot start %1: %2").arg(program, error);
}

// Builds the generator job from the preset argument and hands it to the hook, which returns at
// once.
void TCommandExecutor::Generate(TCmd &X)
{
    if (!StartPlaylistGenerator) {
        X.Unavailable();
        return;
    }
    TPlaylistGeneratorJob job;
    job.Preset = X.Args();
    // Drops a leading "[pro] " in any case: "[PRO] Morning " keeps Preset "Morning ", and the
    // argument becomes "-preset=Morning".
    if (job.Preset.toLower().startsWith(QLatin1String("[pro] ")))
        job.Preset = job.Preset.mid(6);
    // The number decides the output file, so the same number serves both fields.
    job.Number = newGeneratorNumber();
    job.OutFile = GetGeneratorPlaylistFileName(job.Number);
    job.Program = ProgramFolder + QStringLiteral("ListWeaverPro");
    // The preset is one argument whatever it holds.
    job.Args = {QStringLiteral("-preset=") + job.Preset.trimmed(), QStringLiteral("-out=") + job.OutFile,
                QStringLiteral("-player=") + MainWindowHandle};
    job.EventIdx = X.EventIdx;
    // Only the remote interface marks the job remote; other non-operator origins do not.
    job.Remote = X.Origin == coRemote;
    StartPlaylistGenerator(job);
}

// Builds the track library from the parameters, after checking its sources for lines from outside.
void TCommandExecutor::MakeLibrary(TCmd &X)
{
    ILibraryCommands *lib = orvanta::LibraryCommands();
    if (!lib) {
        X.Unavailable();
        return;
    }
    // The same parameter text is used for the source check and for the run.
    const QString params = X.Args();
    // Like "load": from outside the operator's hands, the library reads only under the allowed folders.
    if (!IsOperatorOrigin(X.Origin))
        for (const QString &source : lib->MakeLibrarySources(params))
            if (!IsPathAllowed(source, 0)) {
                // The first source outside the allowed folders refuses the whole command, and
                // nothing is built.
                X.Res.ErrMsg = QStringLiteral("makelibrary: refused, \"%1\" lies outside the allowed folders").arg(source);
                return;
            }
    lib->ProcessMakeLibraryCommand(params);
}

// Writes the settings archive, then, for the APE or SQLite info storage, a database copy beside
// it.
void TCommandExecutor::CreateBackup(TCmd &X)
{
    if (!CreateSettingsBackup) {
        X.Unavailable();
        return;
    }
    // Date macros are expanded before the extension check, so a macro may supply the extension.
    QString fn = ExpandDateMacros(X.Args(), false, false);
    // "backup.tar" becomes "backup.zip" and "settings" becomes "settings.zip"; "x.ZIP" is kept.
    if (!fn.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        fn = orvanta::cmd::ChangeFileExt(fn, QStringLiteral(".zip"));
    // A name from outside the operator's hands writes only into the settings backup folder.
    if (!IsOperatorOrigin(X.Origin)) {
        const QString folder = orvanta::SettingsBackupFolder();
        // A relative name lands inside the folder. An absolute one stays absolute and must then
        // pass IsPathInside.
        fn = QDir(folder).absoluteFilePath(fn);
        // The folder is created before the check. A failure to create it gives the same refusal
        // message.
        if (!QDir().mkpath(folder) || !IsPathInside(fn, folder)) {
            X.Res.ErrMsg = QStringLiteral("createbackup: refused, \"%1\" lies outside the backup folder %2")
                               .arg(X.Args(), folder);
            return;
        }
    }
    QString error;
    if (!CreateSettingsBackup(fn, error)) {
        X.Res.ErrMsg = QStringLiteral("createbackup failed: ") + error;
        return;
    }
    // With no system settings, or another storage kind, the command ends once the archive is
    // written.
    if (!SystemIni || (SystemIni->AdditionalInfoStorage != aiAPE && SystemIni->AdditionalInfoStorage != aiSQLite))
        return;
    ILibraryCommands *lib = orvanta::LibraryCommands();
    // The database copy takes the archive's name with ".db": "nightly.zip" gives "nightly.db".
    const QString db = orvanta::cmd::ChangeFileExt(fn, QStringLiteral(".db"));
    if (!lib)
        X.Res.ErrMsg = QStringLiteral("createbackup: the track database is not available");
    else if (!lib->DatabaseBackup(db, error))
        X.Res.ErrMsg = QStringLiteral("createbackup failed: ") + error;
}

// Checks the download target, then restarts the download thread with a rebuilt command line.
void TCommandExecutor::Download(TCmd &X)
{
    if (!StartDownload) {
        X.Unavailable();
        return;
    }
    // Parses the whole original line, so the URL and file name keep their case.
    orvanta::TDownloadRequest r = orvanta::ParseDownloadCommand(X.Text);
    // Without a file name nothing is checked, and the thread gets the URL alone.
    if (!r.FileName.isEmpty()) {
        // The target lies in the download folder, links and ".." resolved; a bare name is a file there.
        const QString folder = GetDownloadFolder();
        if (!QDir().mkpath(folder)) {
            X.Res.ErrMsg = QStringLiteral("download: cannot create the download folder %1").arg(folder);
            return;
        }
        // A bare name such as "news.mp3" becomes a file directly inside the download folder.
        const QString target = QDir(folder).absoluteFilePath(r.FileName);
        // A link is refused even when it points inside: it may point elsewhere by the time the file is written.
        if (QFileInfo(target).isSymLink() || !IsPathInside(target, folder) ||
            orvanta::resolvedPath(target) == orvanta::resolvedPath(folder)) {
            X.Res.ErrMsg = QStringLiteral("download: refused, \"%1\" lies outside the download folder %2")
                               .arg(r.FileName, folder);
            return;
        }
        // The thread gets the resolved path, not the name as typed.
        r.FileName = orvanta::resolvedPath(target);
    }
    StartDownload(QStringLiteral("download ") + (r.Podcast ? QStringLiteral("podcast ") : QString()) + r.Url +
                  (r.FileName.isEmpty() ? QString() : QLatin1Char(' ') + r.FileName));
}
