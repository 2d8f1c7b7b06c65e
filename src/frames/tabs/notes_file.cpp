/*
 * Saves and loads notepad files. Writing stores the text as UTF-8 through saveFileAtomically.
 * Reading takes all the bytes, fails on an open or read error with the file's error string, and
 * lets decodeTextFile choose the encoding.
 */
#include "frames/tabs/notes_file.h"

#include "core/util/ini_file.h"

#include <QFile>

bool WriteNotesFile(const QString &AName, const QString &AText, QString &AError)
{
    return orvanta::saveFileAtomically(AName, AText.toUtf8(), &AError);
}

bool ReadNotesFile(const QString &AName, QString &AText, QString &AError)
{
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    // readAll reports no failure of its own, so the device's error state is checked to catch a
    // read that stopped partway.
    if (f.error() != QFileDevice::NoError) {
        AError = f.errorString();
        return false;
    }
    AText = orvanta::decodeTextFile(data);
    return true;
}
