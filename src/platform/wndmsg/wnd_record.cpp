/*
 * Defines the wire form of a window record: a 28-byte header, then the data block. The header
 * holds a magic, the message number, the two 64-bit parameters and the data length, all integers
 * little-endian. TakeWndRecord parses records one at a time from the front of a growing receive
 * buffer. The remaining functions derive each key's socket path in the runtime folder, require
 * that folder to be private to this user, and read a process's executable from /proc.
 */
#include "platform/wndmsg/wnd_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {
constexpr char kMagic[4] = {'O', 'V', 'W', 'M'};
// Magic 4, Msg 4, WParam 8, LParam 8 and data length 4, which makes 28 bytes.
constexpr qsizetype kHeaderSize = 4 + 4 + 8 + 8 + 4;
} // namespace

QByteArray EncodeWndRecord(const TWndRecord &ARecord)
{
    QByteArray out(kHeaderSize, Qt::Uninitialized);
    char *p = out.data();
    std::memcpy(p, kMagic, 4);
    qToLittleEndian<quint32>(ARecord.Msg, p + 4);
    qToLittleEndian<qint64>(ARecord.WParam, p + 8);
    qToLittleEndian<qint64>(ARecord.LParam, p + 16);
    qToLittleEndian<quint32>(quint32(ARecord.Data.size()), p + 24);
    out += ARecord.Data;
    return out;
}

// Checks the magic and the length as soon as the header is in, so bad bytes are reported without
// waiting for data that may never arrive. A whole record is removed together with its data,
// leaving any following bytes for the next call.
std::optional<TWndRecord> TakeWndRecord(QByteArray &ABuffer, bool &AError)
{
    AError = false;
    if (ABuffer.size() < kHeaderSize)
        return std::nullopt;
    const char *p = ABuffer.constData();
    const quint32 len = qFromLittleEndian<quint32>(p + 24);
    if (std::memcmp(p, kMagic, 4) != 0 || len > MaxWndRecordData) {
        AError = true;
        return std::nullopt;
    }
    if (ABuffer.size() < kHeaderSize + qsizetype(len))
        return std::nullopt;
    TWndRecord r;
    r.Msg = qFromLittleEndian<quint32>(p + 4);
    r.WParam = qFromLittleEndian<qint64>(p + 8);
    r.LParam = qFromLittleEndian<qint64>(p + 16);
    r.Data = ABuffer.mid(kHeaderSize, len);
    ABuffer.remove(0, kHeaderSize + len);
    return r;
}

QString WndServerPath(const QString &AKey)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The first 24 hex digits of the SHA-256 of the key's UTF-8, so any key gives a short file
    // name of fixed length.
    const QByteArray hash = QCryptographicHash::hash(AKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(dir).filePath(QStringLiteral("orvanta/%1.wnd").arg(QString::fromLatin1(hash)));
}

bool PrepareWndServerFolder(const QString &APath, QString *AError)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(APath).absolutePath());
    // EEXIST is accepted; an existing entry then goes through the same check below as a new
    // folder.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        if (AError)
            *AError = QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(folder), qt_error_string(errno));
        return false;
    }
    struct stat st{};
    // Another user's folder, a link or a folder others may enter would let them reach or replace the socket.
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0) {
        if (AError)
            *AError = QStringLiteral("%1 is not a folder of this user only").arg(QFile::decodeName(folder));
        return false;
    }
    return true;
}

QString ProcessExecutable(qint64 APid)
{
    // Non-positive ids give an empty name without touching /proc.
    if (APid <= 0)
        return {};
    char buf[4096];
    const QByteArray link = "/proc/" + QByteArray::number(APid) + "/exe";
    // One byte is kept spare. readlink writes no terminator, so the name is built from the
    // returned length n.
    const ssize_t n = ::readlink(link.constData(), buf, sizeof(buf) - 1);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buf, int(n)));
}

} // namespace orvanta
