#pragma once

// Named style files in the data folder's "Style" folder: listing, the names allowed and deleting one; the
// playback button styles in its sub-folders.

#include <QString>
#include <QStringList>

// The style names, sorted; a missing or unreadable folder gives none.
QStringList StyleFileNames(const QString &ADataFolder);
// The playback button styles: the Style folder's sub-folders except "UI" (any letter case), sorted.
QStringList ButtonStyleNames(const QString &ADataFolder);
// Empty when AName may be saved or deleted; else the message to show. Reserved names are refused in any
// letter case; a name must stay a plain file name inside the Style folder.
QString StyleNameError(const QString &AName);
// "Light", "Dark", "Flat" or "Black" in any letter case: never overwritten nor deleted.
bool IsReservedStyleName(const QString &AName);
// Removes style AName and its backup; empty on success, else the error.
QString DeleteStyleFile(const QString &ADataFolder, const QString &AName);
