/*
 * Rewrites a file as its own first AKeep bytes followed by a new tail, through a QSaveFile that
 * writes a temporary copy in the same folder and renames it over the file on commit. Before any
 * bytes go out, the copy gets the original's permission bits and its "user." extended attributes.
 * The kept bytes are then streamed in 1 MiB chunks from the start of the still-open original. On
 * any failure cancelWriting discards the copy, so the original stays as it was.
 */
#include "library/info/file_rewrite.h"

#include <QSaveFile>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <vector>

namespace orvanta::library {

namespace {

bool copyAttributes(int AFrom, int ATo)
{
    // With a null buffer flistxattr returns the size of the name list; no attributes (0) or an
    // error there counts as nothing to copy.
    const ssize_t len = flistxattr(AFrom, nullptr, 0);
    if (len <= 0)
        return true;
    std::vector<char> names(static_cast<size_t>(len));
    const ssize_t got = flistxattr(AFrom, names.data(), names.size());
    if (got < 0)
        return false;
    // The list is names each ended by a NUL, so i steps over the name and its terminator: for
    // "user.a\0x.b\0" the names start at 0 and 7.
    for (ssize_t i = 0; i < got;) {
        const char *name = names.data() + i;
        i += static_cast<ssize_t>(qstrlen(name)) + 1;
        if (qstrncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t size = fgetxattr(AFrom, name, nullptr, 0);
        if (size < 0)
            return false;
        std::vector<char> value(static_cast<size_t>(size));
        // The value read must have the size measured just before; a value that changed in between
        // fails the whole copy.
        if (fgetxattr(AFrom, name, value.data(), value.size()) != size
            || fsetxattr(ATo, name, value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

bool RewriteFileTail(QFile &AFile, qint64 AKeep, const QByteArray &ATail)
{
    struct stat st {};
    // fstat gives the mode to copy, and seek(0) makes the kept bytes come from the start whatever
    // the caller read before.
    if (AKeep < 0 || AKeep > AFile.size() || fstat(AFile.handle(), &st) != 0 || !AFile.seek(0))
        return false;
    QSaveFile out(AFile.fileName());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, which fchmod does not take.
    if (fchmod(out.handle(), st.st_mode & 07777) != 0 || !copyAttributes(AFile.handle(), out.handle())) {
        out.cancelWriting();
        return false;
    }
    constexpr qint64 Chunk = 1 << 20;
    for (qint64 left = AKeep; left > 0;) {
        const QByteArray part = AFile.read(qMin(left, Chunk));
        // An empty read before AKeep bytes are copied means end of file or a read error.
        if (part.isEmpty() || out.write(part) != part.size()) {
            out.cancelWriting();
            return false;
        }
        left -= part.size();
    }
    if (out.write(ATail) != ATail.size()) {
        out.cancelWriting();
        return false;
    }
    // The caller's file is closed here whether or not the commit then succeeds.
    AFile.close();
    return out.commit();
}

} // namespace orvanta::library
