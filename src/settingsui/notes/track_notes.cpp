/*
 * Maps a track file to a note file and keeps the current note in step with the notes window. Load
 * saves the text of the note being left, switches FTxFile and reads the new note. TextChanged
 * saves at most once per AutoSaveMs, and Save writes UTF-16LE text with CR LF line ends, or
 * deletes the file when the text is empty.
 */
#include "settingsui/notes/track_notes.h"

#include "core/util/ini_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace orvanta {

// Encoding '%' as well as '/' keeps paths apart: "/m/50%/a" becomes "%2Fm%2F50%25%2Fa.txt", which
// no other path can produce.
QString NoteFileName(const QString &ADataFolder, const QString &ATrack)
{
    const QFileInfo track(ATrack);
    if (ATrack.isEmpty() || !track.isFile())
        return {};
    // The canonical path resolves links, so a track reached through a link shares its note.
    const QString path = track.canonicalFilePath();
    QString name;
    name.reserve(path.size() + 16);
    for (const QChar c : path) {
        if (c == u'%')
            name += QStringLiteral("%25");
        else if (c == u'/')
            name += QStringLiteral("%2F");
        else
            name += c;
    }
    name += QStringLiteral(".txt");
    if (name.toUtf8().size() > 255)
        name = QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex())
               + QStringLiteral(".txt");
    return ADataFolder + QStringLiteral("Txt/") + name;
}

TTrackNotes::TTrackNotes(QString ADataFolder, TClock AClock)
    : FDataFolder(std::move(ADataFolder)), FClock(std::move(AClock))
{
}

bool TTrackNotes::Save(const QString &AText, QString &AError)
{
    // The folder is made even when there is no current note.
    QDir().mkpath(FDataFolder + QStringLiteral("Txt"));
    if (FTxFile.isEmpty())
        return true;
    if (AText.isEmpty()) {
        QFile f(FTxFile);
        if (f.exists() && !f.remove()) {
            AError = f.errorString();
            return false;
        }
        return true;
    }
    QString lines = AText;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Converting to LF first keeps existing CR LF from doubling: "a CR LF b" becomes "a LF b",
    // then "a CR LF b", and one CR LF is appended.
    lines.replace(u'\n', QStringLiteral("\r\n"));
    lines += QStringLiteral("\r\n");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray data = utf16.encode(lines);
    return saveFileAtomically(FTxFile, data, &AError);
}

TTrackNotes::TLoaded TTrackNotes::Load(const QString &AFile, const QString &ACurrentText)
{
    TLoaded r;
    // The previous note is saved first; its error goes to SaveError and does not stop the switch.
    Save(ACurrentText, r.SaveError);
    FTxFile = AFile;
    // Loading restarts the autosave interval.
    FLastSave = FClock();
    QFile f(FTxFile);
    if (FTxFile.isEmpty() || !f.exists())
        return r;
    r.Exists = true;
    if (!f.open(QIODevice::ReadOnly)) {
        r.ReadError = f.errorString();
        return r;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.ReadError = f.errorString();
        return r;
    }
    r.Text = decodeTextFile(data);
    r.Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Save appended one line end; dropping it here gives back the text as it was saved.
    if (r.Text.endsWith(u'\n'))
        r.Text.chop(1);
    return r;
}

bool TTrackNotes::TextChanged(const QString &AText, QString &AError)
{
    const qint64 now = FClock();
    // Nothing is written until more than 10000 ms have passed; at exactly 10000 it still waits.
    // The result is true even when the write failed, and AError then holds the reason.
    if (now - FLastSave <= AutoSaveMs)
        return false;
    FLastSave = now;
    Save(AText, AError);
    return true;
}

} // namespace orvanta
