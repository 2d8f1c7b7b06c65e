#pragma once

// Component text and binary forms of streamable objects (classes.h), and the settings file sequence with
// ".bak" copies. Nothing here throws: every operation returns a TStreamResult.
//
// Value kinds by property type:
//   bool                         True / False
//   int, uint, qint64            decimal
//   double, float                fixed point, "." separator, 18 decimals (0.5 -> 0.500000000000000000)
//   QString                      quoted text with #nnn escapes, split into 64-character lines
//   QStringList                  Path.Strings = ( 'a' 'b' )
//   QByteArray                   binary data in hex { ... }
//   Q_ENUM type                  the member identifier
//   Q_FLAG (QFlags) type         [a, b]   (moc needs READ and WRITE functions for these, not MEMBER)
//   integer key named in Q_CLASSINFO("IdentKeys", "Color:TColor,...")
//                                the registered name of its value (clWindow), else decimal
//   TCollection* (read only)     < item ... end >
//   other QObject* (read only)   its keys with dotted paths: Font.Name
//
// Which keys are written, compared with a fresh instance of the class (its Q_INVOKABLE constructor):
//   strings, string lists, binary data: when not empty; always when the default is not empty
//   floating point: when not 0; always when the default is not 0
//   bool, integers, enums, sets: always, unless named in Q_CLASSINFO("DefaultedKeys", "A,B") of the class
//     or a base class; those are written when they differ from the default
//   collections: always;  STORED false properties: never
// A class without an invokable constructor has every key written. The writer builds one fresh instance per
// save, so that constructor must have no side effects beyond the object itself.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QObject;

namespace orvanta {

// Who may read a written file. OwnerOnly (0600) is for settings files that hold passwords.
enum class FileAccess { Default, OwnerOnly };

struct TStreamResult
{
    enum State {
        Ok,                 // done; Warnings may list handled reading problems
        Missing,            // load: neither the file nor its ".bak" exists; the object keeps its defaults
        RestoredFromBackup, // load: the file was missing, empty, unreadable or damaged and its ".bak" was
                            // loaded and copied over it; Error says what was wrong with the file
        Failed,             // nothing was applied / written; Error says why
    };
    State Status = Ok;
    QString Error;        // operator-readable text; empty for Ok and Missing
    QStringList Warnings; // keys skipped while reading: unknown to the class or of the wrong kind

    bool ok() const { return Status == Ok || Status == Missing; }
    explicit operator bool() const { return ok(); }
};

} // namespace orvanta

// --- In memory ---------------------------------------------------------------------------------------
// Text: CR LF line ends, ASCII (UTF-8 with a byte-order mark only when a name is not ASCII).
orvanta::TStreamResult ComponentToText(const QObject *Component, QByteArray &Text);
// Reads into the existing Component. A syntax error anywhere applies nothing. Keys the class lacks and
// values of the wrong kind are skipped (listed in Warnings); the class name in the text is not compared.
orvanta::TStreamResult TextToComponent(const QByteArray &Text, QObject *Component);
// Binary form ("TPF0"), little-endian.
orvanta::TStreamResult ComponentToBinary(const QObject *Component, QByteArray &Data);
orvanta::TStreamResult BinaryToComponent(const QByteArray &Data, QObject *Component);
// Conversions between the two forms without an object.
orvanta::TStreamResult ObjectTextToBinary(const QByteArray &Text, QByteArray &Data);
orvanta::TStreamResult ObjectBinaryToText(const QByteArray &Data, QByteArray &Text);

// --- Files -------------------------------------------------------------------------------------------
// Every write goes to a temporary file in the same folder, is flushed to disk and renamed over the old file,
// so a failed save leaves the old file in place. An existing file keeps its permission bits.
orvanta::TStreamResult SaveComponentToTextFile(const QObject *Component, const QString &FileName,
                                               orvanta::FileAccess Access = orvanta::FileAccess::Default);
orvanta::TStreamResult LoadComponentFromTextFile(QObject *Component, const QString &FileName);
orvanta::TStreamResult SaveComponentToBinaryFile(const QObject *Component, const QString &FileName,
                                                 orvanta::FileAccess Access = orvanta::FileAccess::Default);
orvanta::TStreamResult LoadComponentFromBinaryFile(QObject *Component, const QString &FileName);

// Copies FileName to FileName + ".bak" (atomically). Failure: Error "Copy failed: %s (%s)".
orvanta::TStreamResult MakeBackupCopy(const QString &FileName);
// Before a load: a missing, empty or unreadable file is replaced by its ".bak" when that exists
// (RestoredFromBackup). Failure: Error "Unable to load file %s (%s). Failed to restore file from backup.
// Loading default settings." A readable, non-empty file is left alone.
orvanta::TStreamResult RestoreFromBackup(const QString &FileName);

// The sequences every settings file uses (also for plain INI files through the helpers below).
// Save: write the file (atomically), then refresh its ".bak" from the bytes just written. A failed write
// leaves both the file and the ".bak" untouched (Failed); a failed ".bak" copy is Failed with the
// "Copy failed" text although the file itself was saved.
orvanta::TStreamResult SaveSettingsFile(const QObject *Component, const QString &FileName,
                                        orvanta::FileAccess Access = orvanta::FileAccess::Default);
// Load: RestoreFromBackup, then read the text. A file that fails to parse is kept as FileName + ".damaged",
// restored from its ".bak" and loaded from it (RestoredFromBackup, Error names the fault). When that fails
// too, the file is still kept as FileName + ".damaged" (so the next save cannot erase the only copy), and
// the result is Failed with "Unable to load file %s (%s). Failed to restore file from backup. Loading
// default settings." and nothing is applied. A missing file with no ".bak" is Missing.
orvanta::TStreamResult LoadSettingsFile(QObject *Component, const QString &FileName);

namespace orvanta {
// Names for values of an integer type (colours such as clWindow, font character sets), used for the keys
// that name the type in Q_CLASSINFO("IdentKeys", ...). Thread-safe; register at start-up.
void RegisterIntegerIdents(const QString &TypeName, const QList<QPair<QString, qint64>> &Idents);

// Writes Data to FileName through a flushed temporary file renamed over it. Returns an empty string on
// success, else the error text.
QString WriteFileAtomic(const QString &FileName, const QByteArray &Data, FileAccess Access = FileAccess::Default);
// Removes what interrupted saves left in Folder and below ("<file>.~<random>" files more than a minute old);
// the start-up does this for the data folder. Each save removes those of its own file anyway.
void RemoveInterruptedSaves(const QString &Folder);
} // namespace orvanta
