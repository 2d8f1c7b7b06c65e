#include "mainwindow/onair/jingle_list.h"

#include "core/util/ansi_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace orvanta {

namespace {

QString decodeListFile(const QByteArray &ABytes)
{
    if (ABytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(ABytes.mid(2));
    if (ABytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(ABytes.mid(2));
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.mid(3));
    return ansiToUnicode(ABytes);
}

} // namespace

TJingleList::TJingleList(const QStringList &AFiles) : FFiles(AFiles.mid(0, kSlots))
{
    while (FFiles.size() < kSlots)
        FFiles << QString();
}

QString TJingleList::SlotNumber(int ASlot)
{
    return QString::number((ASlot + 1) % 10);
}

QString TJingleList::ShownName(int ASlot) const
{
    return QFileInfo(File(ASlot)).fileName();
}

void TJingleList::SetFile(int ASlot, const QString &AFile)
{
    if (ASlot >= 0 && ASlot < kSlots)
        FFiles[ASlot] = AFile;
}

bool TJingleList::Load(const QString &AFileName, QString &AError)
{
    FFiles = TJingleList().FFiles;
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        AError = f.errorString();
        return false;
    }
    QString text = decodeListFile(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The line end after the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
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
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        AError = f.errorString();
        return false;
    }
    return true;
}

} // namespace orvanta
