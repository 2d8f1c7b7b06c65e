#pragma once

// Settings backup and restore: the data folder saved into one ZIP archive and restored from one (or from a
// 7-Zip archive), then the program restarted through its guard so that the restored files take effect.
// Main thread only.

#include <QString>

#include <functional>

namespace orvanta {

struct TBackupResult
{
    bool Ok = false; // the archive was written (perhaps without some files)
    QString Error;   // the reported text, empty when all went well
};

// Writes the archive to a temporary file beside AFileName and renames it over AFileName only when whole,
// so a failed backup leaves an older archive in place. Interactive (not ASilent): a progress window and a
// closing message; silent: failures are one event-log line each.
TBackupResult SettingsBackupCreate(const QString &AFileName, bool ASilent);

// The profile's settings backup folder, else the data folder's "Backup".
QString SettingsBackupFolder();

// Removes what interrupted backups left in AFolder: libzip's temporary archives ("<name>.zip.XXXXXX").
void RemoveBackupLeftovers(const QString &AFolder);

// "Backup error: " + AText: silent, one event-log line (line breaks become blanks); else a message box.
void ReportBackupError(const QString &AText, bool ASilent, bool AWarning);

struct TRestoreOptions
{
    // Ends the program and lets the guard start it again; replaced by tests.
    std::function<void()> Restart;
};

// ".7z" (any case) restores with the 7-Zip extractor, anything else as ZIP. Every entry is checked and
// extracted into a staging folder first; the data folder changes only when all of them succeeded, and only
// then does the program restart.
void SettingsBackupRestore(const QString &AFileName, const TRestoreOptions &AOptions = {});
void RestoreSettingsFromZip(const QString &AFileName, const TRestoreOptions &AOptions = {});
void RestoreSettingsWith7za(const QString &AFileName, const TRestoreOptions &AOptions = {});

// Ends the running guard, starts "orvanta_guard --restart <pid> <program>" and ends the process at once
// with exit code 0 (no orderly shutdown, so nothing saved on exit overwrites the restored files). Raises
// when the guard cannot be started.
[[noreturn]] void RestartThroughGuard();

} // namespace orvanta
