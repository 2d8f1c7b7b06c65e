// Whole-file writes that never leave a half-written file in place.

#include "core/components/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

QString sysError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolder(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int existingFileMode(const QString &FileName)
{
    struct stat st;
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int(st.st_mode & 07777);
}

QString writeFileAtomicMode(const QString &FileName, const QByteArray &Data, int Mode)
{
    // A settings file that is a link (to shared storage, say) stays a link: the file it points at is replaced.
    const QFileInfo info(FileName);
    const QString path = info.isSymLink() ? info.symLinkTarget() : FileName;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    if (Mode < 0)
        Mode = existingFileMode(path);
    int fd = -1;
    QByteArray tmp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target + ".~" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // A new file gets 0666 less the umask, like any file the program creates.
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode < 0 ? 0666 : Mode & 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, sysError(errno));
    int err = 0;
    if (Mode >= 0 && ::fchmod(fd, mode_t(Mode)) != 0)
        err = errno;
    if (!err && !writeAll(fd, Data))
        err = errno;
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(tmp.constData(), target.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.constData());
        return QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, sysError(err));
    }
    syncFolder(dir);
    return {};
}

QString WriteFileAtomic(const QString &FileName, const QByteArray &Data, FileAccess Access)
{
    return writeFileAtomicMode(FileName, Data, Access == FileAccess::OwnerOnly ? 0600 : -1);
}

QString readWholeFile(const QString &FileName, QByteArray &Data)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString());
    QByteArray d = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, f.errorString());
    Data = std::move(d);
    return {};
}

} // namespace orvanta
