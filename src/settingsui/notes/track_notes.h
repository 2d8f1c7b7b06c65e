#pragma once

// The per-track notes: each track file may have a note file in the data folder's "Txt/", shown while the
// track plays. Names are the track's canonical path made into one file name, so no two tracks share a note;
// contents are UTF-16LE with a byte-order mark and CR LF line ends, written through a temporary file.

#include <QString>

#include <functional>

namespace orvanta {

// The note file of ATrack under ADataFolder (ending in "/"): "Txt/" and the canonical path with "%" and "/"
// percent-encoded, plus ".txt"; a name over 255 bytes becomes the path's SHA-256 in hex. Empty when the
// track file does not exist.
QString NoteFileName(const QString &ADataFolder, const QString &ATrack);

// The note bound to the playing track, as the notes window keeps it. Main thread.
class TTrackNotes
{
public:
    // Milliseconds of a steady clock.
    using TClock = std::function<qint64()>;
    static constexpr qint64 AutoSaveMs = 10000;

    TTrackNotes(QString ADataFolder, TClock AClock);

    // The current note's file (empty: none).
    QString TxFile() const { return FTxFile; }

    // Writes AText to the current note: nothing without one, the file deleted when AText is empty. The
    // "Txt" folder is made first. False with AError when it could not be written.
    bool Save(const QString &AText, QString &AError);

    struct TLoaded
    {
        bool Exists = false; // the note file exists: the window shows it
        QString Text;        // the note's text (empty when it does not exist)
        QString SaveError;   // the previous note could not be saved
        QString ReadError;   // the note exists but could not be read
    };
    // Saves ACurrentText to the current note, then makes AFile the current note and reads it.
    TLoaded Load(const QString &AFile, const QString &ACurrentText);

    // The text was edited: saves when more than AutoSaveMs passed since the last load or automatic save.
    // True when it saved (AError set on failure).
    bool TextChanged(const QString &AText, QString &AError);

private:
    QString FDataFolder;
    TClock FClock;
    QString FTxFile;
    qint64 FLastSave = 0;
};

} // namespace orvanta
