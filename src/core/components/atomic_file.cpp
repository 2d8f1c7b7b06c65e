// Whole-file writes that never leave a half-written file in place.

#include "core/components/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <QDirIterator>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

QString sysError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Loops because write may accept fewer bytes than asked. EINTR is retried; any other error returns
// false with errno left set for the caller to report.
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

// Temporary names are "<file>.~" plus 1 to 7 base-36 digits (a random 32-bit number).
constexpr char kTempMark[] = ".~";
// Seven digits hold any 32-bit value: 36^6 is about 2.18 billion, under the 32-bit maximum of
// about 4.29 billion.
constexpr int kTempDigitsMax = 7;

// True only for 1 to 7 characters of 0-9 or a-z before the terminating zero: "3f9k" passes, an
// empty suffix fails, and an eighth character fails once n reaches 7.
bool isTempSuffix(const char *s)
{
    int n = 0;
    for (; s[n]; ++n)
        if (n >= kTempDigitsMax || !((s[n] >= '0' && s[n] <= '9') || (s[n] >= 'a' && s[n] <= 'z')))
            return false;
    return n > 0;
}

// Temporary files this process is writing right now; a clean-up never takes them.
struct InFlight
{
    std::mutex lock;
    std::set<QByteArray> names;
};

InFlight &inFlight()
{
    static InFlight f;
    return f;
}

bool isInFlight(const QByteArray &path)
{
    InFlight &f = inFlight();
    std::lock_guard<std::mutex> g(f.lock);
    return f.names.count(path) > 0;
}

// Removes the temporary files of interrupted saves of `target` (its own name and its ".bak" never match).
void removeStaleTemps(const QByteArray &target)
{
    // "/data/s.ini" gives folder "/data" and prefix "s.ini.~". "/s.ini" keeps the folder "/"
    // through the max with 1, and a bare "s.ini" searches ".".
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
    const QByteArray prefix = target.mid(slash + 1) + kTempMark;
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return;
    while (const dirent *e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0
            || !isTempSuffix(e->d_name + prefix.size()))
            continue;
        const QByteArray path = dir + '/' + e->d_name;
        struct stat st;
        // lstat does not follow links, so only regular files are removed, and names that a save in
        // this process has registered stay.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && !isInFlight(path))
            ::unlink(path.constData());
    }
    ::closedir(d);
}

// Syncing the folder makes the rename durable; a folder that cannot be opened is skipped silently.
void syncFolder(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::mutex gPrivateLock;
QString gPrivateFolder;

bool inPrivateFolder(const QString &APath)
{
    std::lock_guard<std::mutex> g(gPrivateLock);
    // The trailing "/" set by SetPrivateFolder keeps "/data" from matching "/database/x".
    return !gPrivateFolder.isEmpty() && QFileInfo(APath).absoluteFilePath().startsWith(gPrivateFolder);
}

} // namespace

void SetPrivateFolder(const QString &AFolder)
{
    std::lock_guard<std::mutex> g(gPrivateLock);
    gPrivateFolder = AFolder.isEmpty() ? QString() : QFileInfo(AFolder).absoluteFilePath();
    if (!gPrivateFolder.isEmpty() && !gPrivateFolder.endsWith(QLatin1Char('/')))
        gPrivateFolder += QLatin1Char('/');
}

int existingFileMode(const QString &FileName)
{
    struct stat st;
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // Keeps the permission, setuid, setgid and sticky bits: a file at 0644 yields 420.
    return int(st.st_mode & 07777);
}

QString writeFileAtomicMode(const QString &FileName, const QByteArray &Data, int Mode)
{
    // A settings file that is a link (to shared storage, say) stays a link: the file it points at is replaced.
    const QFileInfo info(FileName);
    const QString path = info.isSymLink() ? info.symLinkTarget() : FileName;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    // Explicit bits win, then those of the existing file, then 0600 inside the private folder,
    // else -1 for the umask default.
    if (Mode < 0)
        Mode = existingFileMode(path);
    if (Mode < 0 && inPrivateFolder(path))
        Mode = 0600;
    removeStaleTemps(target);
    int fd = -1;
    QByteArray tmp;
    // EEXIST only means the random name is taken, so another is tried; any other open error stops
    // the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target + kTempMark + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        {
            // Registered before the file exists, so a clean-up in another thread cannot unlink it
            // before the rename.
            std::lock_guard<std::mutex> g(inFlight().lock);
            inFlight().names.insert(tmp);
        }
        // A new file gets 0666 less the umask, like any file the program creates.
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode < 0 ? 0666 : Mode & 0600);
        if (fd < 0) {
            const int openErr = errno;
            std::lock_guard<std::mutex> g(inFlight().lock);
            inFlight().names.erase(tmp);
            // Restored after the erase so the message below reports the open error.
            errno = openErr;
            if (openErr != EEXIST)
                break;
        }
    }
    if (fd < 0)
        return QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, sysError(errno));
    const auto done = [&tmp] {
        std::lock_guard<std::mutex> g(inFlight().lock);
        inFlight().names.erase(tmp);
    };
    // Each step runs only while err is zero, so err keeps the first failure; close runs in every
    // case.
    int err = 0;
    if (Mode >= 0 && ::fchmod(fd, mode_t(Mode)) != 0)
        err = errno;
    if (!err && !writeAll(fd, Data))
        err = errno;
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    // The old content stays in place until this rename swaps the complete new file in under the
    // target name.
    if (!err && ::rename(tmp.constData(), target.constData()) != 0)
        err = errno;
    if (err)
        ::unlink(tmp.constData());
    done();
    if (err)
        return QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, sysError(err));
    syncFolder(dir);
    return {};
}

void RemoveInterruptedSaves(const QString &Folder)
{
    // Only files older than any save in progress: another instance starting up must not take the running
    // one's temporary file from under it.
    const auto cutoff = std::chrono::system_clock::now() - std::chrono::minutes(1);
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QByteArray name = QFile::encodeName(it.fileName());
        // lastIndexOf takes the final ".~", so "s.ini.~1.~2c" checks "2c"; a name that starts with
        // ".~" is skipped.
        const qsizetype mark = name.lastIndexOf(kTempMark);
        if (mark <= 0 || !isTempSuffix(name.constData() + mark + 2))
            continue;
        const QByteArray path = QFile::encodeName(it.filePath());
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || isInFlight(path))
            continue;
        // A file last written 30 seconds ago survives; one written two minutes ago is removed.
        if (std::chrono::system_clock::from_time_t(st.st_mtime) < cutoff)
            ::unlink(path.constData());
    }
}

QString WriteFileAtomic(const QString &FileName, const QByteArray &Data, FileAccess Access)
{
    // OwnerOnly forces 0600; any other access passes -1, and the mode is derived from the existing
    // file or the folder.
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
    // Data changes only on success; on either error it keeps its content.
    Data = std::move(d);
    return {};
}

} // namespace orvanta
