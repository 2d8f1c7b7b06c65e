#include "audio/dsp/trusted_path.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *AWhy, const QString &AText)
{
    if (AWhy)
        *AWhy = AText;
    return false;
}

} // namespace

bool IsTrustedPath(const QString &APath, QString *AWhy)
{
    // Symbolic links are followed first: what counts is where the code really lies.
    const QString real = QFileInfo(APath).canonicalFilePath();
    if (real.isEmpty())
        return fail(AWhy, QStringLiteral("%1 does not exist").arg(APath));
    const uid_t me = geteuid();
    QString cur = real;
    bool leaf = true;
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(cur).constData(), &st) != 0)
            return fail(AWhy, QStringLiteral("%1 cannot be examined").arg(cur));
        if (st.st_uid != 0 && st.st_uid != me)
            return fail(AWhy, QStringLiteral("%1 belongs to another user").arg(cur));
        const bool groupWritable = (st.st_mode & S_IWGRP) && st.st_gid != 0;
        const bool othersWritable = (st.st_mode & S_IWOTH) != 0;
        // A sticky folder of root's (such as /tmp) lets nobody else replace what lies in it.
        const bool stickyRootFolder = !leaf && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
        if ((groupWritable || othersWritable) && !stickyRootFolder)
            return fail(AWhy, QStringLiteral("%1 is writable by other users").arg(cur));
        if (cur == QLatin1String("/"))
            return true;
        cur = QFileInfo(cur).path();
        leaf = false;
    }
}
