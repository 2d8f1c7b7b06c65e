/*
 * Carries out the main window's settings and database backup and restore, tag-cache clearing and
 * profile reset commands. Each command checks the needed right, asks for a file or a confirmation,
 * then calls the settings-backup or track-database module. It reports the outcome as a
 * TShellResult. The backup folder passed in is updated only after a settings backup succeeds or a
 * restore restarts, so the next dialog opens there.
 */
#include "mainwindow/shell/shell_commands.h"

#include "core/settings/com_lang.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/library/library_commands.h"
#include "player/backup/settings_backup.h"

#include <QFileInfo>

namespace orvanta {

namespace {

// The backup is written only as zip, while a restore also accepts 7z archives.
const QString SettingsArchiveFilter = QStringLiteral("Orvanta Settings Backup Archive|*.zip");
const QString SettingsRestoreFilter = QStringLiteral("Orvanta Settings Backup Archive|*.zip;*.7z");

QString folderOf(const QString &AFileName)
{
    return QFileInfo(AFileName).absolutePath();
}

// The track database module, or nullptr when there is none.
ILibraryCommands *trackDatabase()
{
    ILibraryCommands *lib = LibraryCommands();
    // A library module without a database counts as none, so the callers report Unavailable.
    return lib && lib->HasDatabase() ? lib : nullptr;
}

// Restores the window's state when the scope ends, also when a backup raises.
class TWindowDisabled
{
public:
    explicit TWindowDisabled(const std::function<void(bool)> &ASet) : FSet(ASet)
    {
        if (FSet)
            FSet(false);
    }
    ~TWindowDisabled()
    {
        if (FSet)
            FSet(true);
    }
    TWindowDisabled(const TWindowDisabled &) = delete;
    TWindowDisabled &operator=(const TWindowDisabled &) = delete;

private:
    // Holds a reference to the caller's function, which must outlive this object. An empty
    // function leaves the window's state untouched.
    const std::function<void(bool)> &FSet;
};

} // namespace

QString SettingsBackupName(TDateTime AStationDate)
{
    // The default backup file name is the station date as year-month-day.
    return DateTimeToQt(AStationDate).date().toString(QStringLiteral("yyyy-MM-dd"));
}

TShellResult BackupSettingsCommand(const TShellEnv &AEnv, QString &ABackupPath, TDateTime AStationDate)
{
    if (!AEnv.HasPerm(ucAdmin))
        return TShellResult::Refused;
    const QString fn = AEnv.SaveFile({SettingsArchiveFilter, QStringLiteral("zip"), ABackupPath,
                                      SettingsBackupName(AStationDate)});
    if (fn.isEmpty())
        return TShellResult::Cancelled;
    TBackupResult r;
    {
        // The window is disabled only while the archive is written. It is enabled again by the
        // destructor, even when the backup raises.
        TWindowDisabled off(AEnv.SetWindowEnabled);
        r = SettingsBackupCreate(fn, false);
    }
    if (!r.Ok)
        return TShellResult::Failed;
    ABackupPath = folderOf(fn);
    return TShellResult::Done;
}

TShellResult RestoreSettingsCommand(const TShellEnv &AEnv, QString &ABackupPath)
{
    if (!AEnv.HasPerm(ucAdmin))
        return TShellResult::Refused;
    const QString fn = AEnv.OpenFile({SettingsRestoreFilter, QStringLiteral("zip"), ABackupPath, QString()});
    if (fn.isEmpty())
        return TShellResult::Cancelled;
    // The restore reports its own failure and leaves the data folder as it was; it restarts only on success.
    bool restored = false;
    TRestoreOptions options;
    // Restart runs only when the restore succeeded, so restored is what tells success from
    // failure. Without a window-supplied restart, the guard restart is used.
    options.Restart = [&] {
        restored = true;
        ABackupPath = folderOf(fn);
        if (AEnv.RestartAfterRestore)
            AEnv.RestartAfterRestore();
        else
            RestartThroughGuard();
    };
    SettingsBackupRestore(fn, options);
    return restored ? TShellResult::Done : TShellResult::Failed;
}

namespace {

// The start both database commands share: the right, the module, the file. Nothing is returned in AResult
// when the command goes on with AFile.
ILibraryCommands *databaseCommandFile(const TShellEnv &AEnv, bool ASave, QString &AFile, TShellResult &AResult)
{
    // AResult is set before each check, so whichever check stops the command leaves its reason:
    // Refused, then Unavailable, then Cancelled when no file was chosen.
    AResult = TShellResult::Refused;
    if (!AEnv.HasPerm(ucAdmin))
        return nullptr;
    AResult = TShellResult::Unavailable;
    ILibraryCommands *db = trackDatabase();
    if (!db)
        return nullptr;
    // Saving asks for a new db file and restoring asks for an existing one; neither dialog starts
    // in a remembered folder.
    AFile = ASave ? AEnv.SaveFile({QStringLiteral("Database Files|*.db"), QStringLiteral("db"), QString(), QString()})
                  : AEnv.OpenFile({QStringLiteral("Database file|*.db"), QStringLiteral("db"), QString(), QString()});
    AResult = TShellResult::Cancelled;
    return AFile.isEmpty() ? nullptr : db;
}

// The closing message: AOk's text with the information icon, else the other with the error icon.
TShellResult databaseCommandEnd(bool AOk, const QString &ACaption, const QString &AOkText, const QString &AFailText)
{
    MyMessageBox(AOk ? AOkText : AFailText, ACaption, AOk ? MB_ICONINFORMATION : MB_ICONERROR);
    return AOk ? TShellResult::Done : TShellResult::Failed;
}

} // namespace

TShellResult BackupDatabaseCommand(const TShellEnv &AEnv)
{
    QString fn, error;
    TShellResult result = TShellResult::Failed;
    ILibraryCommands *db = databaseCommandFile(AEnv, true, fn, result);
    if (!db)
        return result;
    // The copy is written beside the file and renamed over it: an older backup of that name stays until the
    // new one is whole.
    return databaseCommandEnd(db->DatabaseBackup(fn, error), QStringLiteral("Database backup"),
                              QStringLiteral("Backup created successfully."), QStringLiteral("Unable to create backup."));
}

TShellResult RestoreDatabaseCommand(const TShellEnv &AEnv)
{
    QString fn, error;
    TShellResult result = TShellResult::Failed;
    ILibraryCommands *db = databaseCommandFile(AEnv, false, fn, result);
    if (!db)
        return result;
    // Nothing is overwritten unless the user answers Yes.
    if (MyMessageBox(QStringLiteral("Are you sure you want to load this backup file? This will overwrite the current "
                                    "database contents."),
                     QStringLiteral("Database"), MB_YESNO | MB_ICONWARNING) != IDYES)
        return TShellResult::Cancelled;
    return databaseCommandEnd(db->DatabaseRestore(fn, error), QStringLiteral("Database"),
                              QStringLiteral("Database successfull restored."),
                              QStringLiteral("An error occurred. Backup can not be restored."));
}

TShellResult ClearTagCacheCommand()
{
    // No right is checked here. The confirmation comes before the module check, so Unavailable is
    // reported only after Yes.
    if (MyMessageBox(LangStrings[31], QStringLiteral("Clear cache"), MB_YESNO | MB_ICONWARNING) != IDYES)
        return TShellResult::Cancelled;
    ILibraryCommands *db = trackDatabase();
    if (!db)
        return TShellResult::Unavailable;
    db->CachePurge();
    MyMessageBox(QStringLiteral("Operation complete."), QStringLiteral("Clear cache"), MB_ICONINFORMATION);
    return TShellResult::Done;
}

TShellResult ResetToDefaultCommand(const TShellEnv &AEnv, const std::function<void()> &AReset)
{
    if (!AEnv.HasPerm(ucAdmin))
        return TShellResult::Refused;
    if (MyMessageBox(LangStrings[31], QStringLiteral("Reset profile to default"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return TShellResult::Cancelled;
    // The restart notice is shown before AReset runs, and an empty AReset still returns Done.
    MyMessageBox(QStringLiteral("Please restart Orvanta."), QStringLiteral("Reset"), MB_OK | MB_ICONWARNING);
    if (AReset)
        AReset();
    return TShellResult::Done;
}

} // namespace orvanta
