/*
 * Stores and fetches a file's additional-information block, either in an extended attribute or in
 * a hidden sidecar file beside it. Reads fall back to the sidecar when no attribute is found.
 * Writes fall back to the sidecar only when the attribute call fails for lack of support, room or
 * size. After each write just one place holds the block, so a stale copy cannot shadow the new
 * one.
 */
#include "library/info/info_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/xattr.h>

#include <cerrno>

namespace orvanta::library {

namespace {

// An attribute block is small; a larger one in a sidecar is bounded too (the tag's own limits).
constexpr qint64 MaxBlock = 64LL * 1024 * 1024;

// The size query with a null buffer is followed by the real read. ERANGE means the attribute grew
// between the two calls, so the loop asks again, at most three times before failing. A missing
// attribute, or a file system without attributes, gives true with AFound false, which lets the
// caller try the sidecar.
bool readAttribute(const QByteArray &APath, QByteArray &AOut, bool &AFound)
{
    AFound = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = getxattr(APath.constData(), InfoAttributeName, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP;
        AOut.resize(size);
        const ssize_t got = getxattr(APath.constData(), InfoAttributeName, AOut.data(), static_cast<size_t>(size));
        if (got >= 0) {
            AOut.resize(got);
            AFound = true;
            return true;
        }
        if (errno != ERANGE) // changed in between: ask again
            return errno == ENODATA;
    }
    return false;
}

} // namespace

QString InfoSidecarName(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".orvantainfo");
}

// APlace is set to None before anything else, so on failure it reads as None. A missing sidecar is
// not an error: the result is true with an empty block.
bool ReadInfoBlock(const QString &AFileName, QByteArray &ABlock, TInfoPlace *APlace)
{
    ABlock.clear();
    if (APlace)
        *APlace = TInfoPlace::None;
    bool found = false;
    if (!readAttribute(QFile::encodeName(AFileName), ABlock, found))
        return false;
    if (found) {
        if (APlace)
            *APlace = TInfoPlace::Attribute;
        return true;
    }
    QFile side(InfoSidecarName(AFileName));
    if (!side.exists())
        return true;
    // A sidecar larger than MaxBlock is refused without reading it.
    if (!side.open(QIODevice::ReadOnly) || side.size() > MaxBlock)
        return false;
    ABlock = side.readAll();
    if (APlace)
        *APlace = TInfoPlace::Sidecar;
    return side.error() == QFileDevice::NoError;
}

bool WriteInfoBlock(const QString &AFileName, const QByteArray &ABlock, TInfoPlace *APlace)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists() || !fi.isWritable())
        return false;
    const QByteArray path = QFile::encodeName(AFileName);
    const QString sidecar = InfoSidecarName(AFileName);
    if (setxattr(path.constData(), InfoAttributeName, ABlock.constData(), static_cast<size_t>(ABlock.size()), 0) == 0) {
        // The block now lives in the attribute; an old sidecar is deleted to keep a single copy.
        // Failing to delete it fails the whole write.
        if (QFile::exists(sidecar) && !QFile::remove(sidecar))
            return false;
        if (APlace)
            *APlace = TInfoPlace::Attribute;
        return true;
    }
    const int err = errno;
    // Any other error, such as a permission error, fails without creating a sidecar.
    if (err != ENOTSUP && err != ENOSPC && err != E2BIG && err != ERANGE)
        return false;
    // QSaveFile writes to a temporary file and replaces the sidecar only on commit, so a failed
    // write leaves the old sidecar intact.
    QSaveFile out(sidecar);
    if (!out.open(QIODevice::WriteOnly) || out.write(ABlock) != ABlock.size() || !out.commit())
        return false;
    // An older, smaller block in the attribute would be read first.
    if (removexattr(path.constData(), InfoAttributeName) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    if (APlace)
        *APlace = TInfoPlace::Sidecar;
    return true;
}

// The read's result is ignored. A read error leaves whatever place was set before it, None at the
// least.
TInfoPlace InfoBlockPlace(const QString &AFileName)
{
    QByteArray b;
    TInfoPlace p = TInfoPlace::None;
    ReadInfoBlock(AFileName, b, &p);
    return p;
}

} // namespace orvanta::library
