#pragma once

// Named style files in the data folder's "Style" folder: listing, the names allowed, saving the profile's
// look under a name and deleting one.

#include <QString>
#include <QStringList>

class TProfile;

// The style names, sorted; a missing or unreadable folder gives none.
QStringList StyleFileNames(const QString &ADataFolder);
// Empty when AName may be saved or deleted; else the message to show. Reserved names are refused in any
// letter case; a name must stay a plain file name inside the Style folder.
QString StyleNameError(const QString &AName);
// Writes the profile's look as style AName (through a temporary file); a playing or played background or
// an active-tab colour equal to its base colour is stored as none. Empty on success, else the error.
QString SaveProfileStyle(const TProfile &AProfile, const QString &ADataFolder, const QString &AName);
// Removes style AName and its backup; empty on success, else the error.
QString DeleteStyleFile(const QString &ADataFolder, const QString &AName);
