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

// The file side of a settings object kept in a file of its own (player.ini, system.ini, base.ini, a
// profile): where it lives, reading with the restore from ".bak", writing with the ".bak", and what the
// last read met. The settings object derives from it beside its QObject base and hands itself in.
class TSettingsFile
{
public:
    struct TKind
    {
        // The file an empty name stands for; nullptr: every caller names the file.
        QString (*DefaultFileName)() = nullptr;
        // Handed to the settings error reporter when a save fails; "%1" the error text.
        const char *SaveErrorFormat = "";
        // The file and its ".bak" readable by the owner only (0600): they hold passwords.
        bool OwnerOnly = false;
    };

    TSettingsFile(const TSettingsFile &) = delete;
    TSettingsFile &operator=(const TSettingsFile &) = delete;

    // False also after a restore from ".bak", whose values were then loaded: ReadRestoredFromBackup tells
    // the two apart (SettingsReadState).
    bool ReadSuccessful() const { return FRead.ReadSuccessful; }
    bool ReadRestoredFromBackup() const { return FRead.RestoredFromBackup; }
    QString ReadErrorText() const { return FRead.ReadErrorText; }

protected:
    TSettingsFile(QObject &AObject, const TKind &AKind) : FObject(AObject), FKind(AKind) {}
    ~TSettingsFile() = default;

    // fileName, or the default file when it is empty.
    QString FileNameOr(const QString &fileName) const;
    // Loads the file (see readSettingsObject) and keeps what the read met.
    const SettingsReadState &ReadFile(const QString &fileName);
    // Writes the file, with its ".bak" unless AWithBackup is false; a failure goes to the settings error
    // reporter and returns false.
    bool SaveFile(const QString &fileName, bool AWithBackup = true) const;

private:
    QObject &FObject;
    const TKind FKind;
    SettingsReadState FRead;
};

} // namespace orvanta
