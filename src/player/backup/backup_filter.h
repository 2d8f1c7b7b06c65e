#pragma once

// Which files of the data folder a settings backup holds, and the archive names they get.

#include <QString>
#include <QStringList>

namespace orvanta {

// False for the lock and bookkeeping files and ".bak" copies lying directly in the data folder, bug
// reports, the Temp, Log and EdgeData folders and the track database (backed up separately).
bool IsFileInSettingsBackup(const QString &AFileName, const QString &ADataFolder);

// Every file below ADataFolder that passes the filter, as paths relative to it with "/" separators, sorted.
// AExclude (the archive being written, when it lies there) is left out.
QStringList ListSettingsBackupFiles(const QString &ADataFolder, const QString &AExclude = {});

// An archive entry's name as a path below the data folder: "\" read as "/", a trailing "/" kept. Empty when
// the name is absolute, names a drive or climbs out with "..".
QString SafeEntryPath(const QString &AEntryName);

} // namespace orvanta
