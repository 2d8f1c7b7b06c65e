#pragma once

// The read and save frame shared by the settings files.
#include <QString>

class QObject;

namespace orvanta {

struct SettingsReadState
{
    bool ReadSuccessful = true;
    QString ReadErrorText;
};

// Restores a missing or empty file from its ".bak", then loads it. A missing file keeps the defaults and
// counts as success; a file that could not be read, or that was damaged and replaced by its ".bak", is
// reported through ReadSuccessful False and the error text.
SettingsReadState readSettingsObject(QObject &obj, const QString &fileName);

// Writes the file and its ".bak". ownerOnly: both readable by the owner only (0600). A failure is handed to
// the settings error reporter with errorFormat ("%1" the error text) and false is returned.
bool saveSettingsObject(const QObject &obj, const QString &fileName, const QString &errorFormat, bool ownerOnly);

} // namespace orvanta
