/*
 * Keeps a fixed number of jingle file slots and reads and writes them as a text file with one path
 * per line. The constructor and Load keep exactly kSlots entries, and SetFile never changes the
 * count. Load clears every slot before reading, so a failed or short file leaves empty slots
 * rather than old ones. Save writes UTF-16LE with a byte-order mark and CRLF line ends.
 */
#include "mainwindow/onair/jingle_list.h"

#include "core/components/atomic_file.h"
#include "core/util/ansi_text.h"
#include "core/util/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace orvanta {

namespace {

// A byte-order mark names the encoding; a file without one is in the ANSI code page.
QString decodeListFile(const QByteArray &ABytes)
{
    const bool marked = ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF") || ABytes.startsWith("\xEF\xBB\xBF");
    return marked ? decodeTextFile(ABytes) : ansiToUnicode(ABytes);
}

} // namespace

// Names beyond kSlots are dropped, and missing ones are padded with empty strings.
TJingleList::TJingleList(const QStringList &AFiles) : FFiles(AFiles.mid(0, kSlots))
{
    while (FFiles.size() < kSlots)
        FFiles << QString();
}

QString TJingleList::SlotNumber(int ASlot)
{
    // Slot 0 shows "1" and slot 9 shows "0".
    return QString::number((ASlot + 1) % 10);
}

QString TJingleList::ShownName(int ASlot) const
{
    return QFileInfo(File(ASlot)).fileName();
}

void TJingleList::SetFile(int ASlot, const QString &AFile)
{
    // A slot outside the range is ignored.
    if (ASlot >= 0 && ASlot < kSlots)
        FFiles[ASlot] = AFile;
}

bool TJingleList::Load(const QString &AFileName, QString &AError)
{
    // A default-constructed list supplies kSlots empty names, clearing the old entries before any
    // read can fail.
    FFiles = TJingleList().FFiles;
    QByteArray bytes;
    AError = orvanta::readWholeFile(AFileName, bytes);
    if (!AError.isEmpty())
        return false;
    QString text = decodeListFile(bytes);
    // CRLF becomes LF before the split; a lone CR stays part of the name.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The line end after the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Lines beyond kSlots are ignored, and a blank line in the middle leaves its slot empty.
    for (int i = 0; i < kSlots && i < lines.size(); ++i)
        FFiles[i] = lines.at(i);
    return true;
}

bool TJingleList::Save(const QString &AFileName, QString &AError) const
{
    QString text;
    for (const QString &f : FFiles)
        text += f + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    bytes += QByteArray(utf16.encode(text));
    return saveFileAtomically(AFileName, bytes, &AError);
}

} // namespace orvanta
