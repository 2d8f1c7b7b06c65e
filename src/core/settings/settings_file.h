#pragma once

// The read and save frame shared by the settings files.
#include <QString>

class QObject;

namespace orvanta {

// What the last Read of a settings object met.
//  - ReadSuccessful True: the file was loaded as it was, or it does not exist and its ".bak" neither
//    (defaults).
//  - ReadSuccessful False with RestoredFromBackup: the file was missing, empty, unreadable or damaged and
//    the values of its ".bak" were loaded and put in its place; nothing is lost since the last good save,
//    but the operator is told. ReadErrorText is one complete sentence ("<file> is damaged (<why>) and was
//    restored from its backup."), so a start-up message must not call these settings unloaded.
//  - ReadSuccessful False without RestoredFromBackup: neither the file nor its ".bak" could be used; the
//    defaults apply, the damaged file is kept as "<file>.damaged", and ReadErrorText ends in "Loading
//    default settings.".
struct SettingsReadState
{
    bool ReadSuccessful = true;
    bool RestoredFromBackup = false;
    QString ReadErrorText;
};

// Restores a missing or empty file from its ".bak", then loads it (see SettingsReadState).
SettingsReadState readSettingsObject(QObject &obj, const QString &fileName);

// Writes the file and its ".bak". ownerOnly: both readable by the owner only (0600). A failure is handed to
// the settings error reporter with errorFormat ("%1" the error text) and false is returned.
bool saveSettingsObject(const QObject &obj, const QString &fileName, const QString &errorFormat, bool ownerOnly);

} // namespace orvanta
