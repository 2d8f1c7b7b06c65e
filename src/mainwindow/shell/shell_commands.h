#pragma once

// The main window's shell commands that need no window of their own: settings and track-database backup
// and restore, reset to default and clearing the tag cache. The file dialogs and the window's enabled state
// come through TShellEnv, so the commands run headless in tests. Every command that changes stored data asks
// its right itself (showing the refusal), whatever the menu allowed. Main thread only.

#include "core/items/basetype.h"
#include "services/remote/uac.h"

#include <QString>

#include <functional>

namespace orvanta {

struct TShellFileDialog
{
    QString Filter;     // "Description|*.ext;*.ext2"
    QString DefaultExt; // without the dot
    QString Folder;     // where it starts; empty for the dialog's own choice
    QString FileName;   // the proposed name (save dialogs)
};

struct TShellEnv
{
    // Asks a right; shows the refusal itself.
    std::function<bool(TUACPerm)> HasPerm = [](TUACPerm P) { return UACHasPerm(P, true); };
    // The save dialog (asks before overwriting) and the open dialog: the chosen file, empty when cancelled.
    std::function<QString(const TShellFileDialog &)> SaveFile;
    std::function<QString(const TShellFileDialog &)> OpenFile;
    // The main window taken out of use while a backup is written.
    std::function<void(bool AEnabled)> SetWindowEnabled;
    // Ends the program after a successful settings restore so that the guard starts it again with the
    // restored files; empty: the guard's restart.
    std::function<void()> RestartAfterRestore;
};

// What a command did, for the caller's logs and the tests.
enum class TShellResult { Refused, Cancelled, Unavailable, Failed, Done };

// The name a settings backup proposes: the station date as "yyyy-mm-dd".
QString SettingsBackupName(TDateTime AStationDate);

// "Backup settings...": the archive of the data folder. ABackupPath (the profile's SettingsBackupPath) is
// where the dialog starts and becomes the chosen file's folder when the archive was written.
TShellResult BackupSettingsCommand(const TShellEnv &AEnv, QString &ABackupPath, TDateTime AStationDate);
// "Restore settings from backup...": ".7z" or ZIP; on success the program restarts.
TShellResult RestoreSettingsCommand(const TShellEnv &AEnv, QString &ABackupPath);
// "Backup database..." and "Restore database...": the SQLite track database copied into a file, or
// replaced by a file's contents after a question. Nothing happens without a track database module.
TShellResult BackupDatabaseCommand(const TShellEnv &AEnv);
TShellResult RestoreDatabaseCommand(const TShellEnv &AEnv);
// "Clear tag cache" (no right needed): asks, then empties the cache of the track database.
TShellResult ClearTagCacheCommand();
// "Reset to Default": asks, says that a restart is needed, then runs AReset (the built-in profile replaces
// the current one and the program closes).
TShellResult ResetToDefaultCommand(const TShellEnv &AEnv, const std::function<void()> &AReset);

} // namespace orvanta
