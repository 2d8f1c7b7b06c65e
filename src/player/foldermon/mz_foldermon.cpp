/*
 * Implements folder watches with inotify. Each TMonThrd owns an inotify descriptor and polls it
 * together with an eventfd that Terminate signals, so a stop wakes the blocked thread at once. A
 * process-wide registry keyed by the sub-folder flag and the lower-cased path owns the threads
 * under one mutex. Stopping a watch terminates its thread and waits before freeing it. Once the
 * registry's destructor has run, Alive is false and new starts are refused.
 */
#include "player/foldermon/mz_foldermon.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Only names appearing, vanishing or moving count as changes; writes to a file's contents are not
// watched.
constexpr std::uint32_t kFmNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

struct FmRegistry
{
    std::mutex Lock;
    std::map<QString, std::unique_ptr<TMonThrd>> Watches;
    bool Alive = true;

    ~FmRegistry()
    {
        std::lock_guard<std::mutex> g(Lock);
        // Stops every watch under the lock, then marks the registry dead so a racing start gives
        // up.
        StopAllLocked();
        Alive = false;
    }
    void StopAllLocked()
    {
        for (auto &w : Watches)
            StopThread(*w.second);
        Watches.clear();
    }
    static void StopThread(TMonThrd &T)
    {
        // Terminate, then wait: the thread must have left run before its owner deletes it.
        T.Terminate();
        T.wait();
    }
};

FmRegistry &fmRegistry()
{
    // Created on first use and destroyed at program exit.
    static FmRegistry r;
    return r;
}

QString fmKeyOf(const QString &Path, bool Recurse)
{
    // ("/Music", true) gives "1/music", so one folder watched with and without sub-folders takes
    // two keys.
    return (Recurse ? QStringLiteral("1") : QStringLiteral("0")) + QLocale().toLower(Path);
}

// Adds a watch on ADir and, when asked, on every folder below it; false when ADir itself cannot be watched.
bool fmAddWatches(int AFd, const QString &ADir, bool ARecurse, std::unordered_map<int, QString> &AWatches)
{
    const int wd = inotify_add_watch(AFd, QFile::encodeName(ADir).constData(), kFmNameEvents | IN_ONLYDIR);
    if (wd < 0)
        return false;
    AWatches[wd] = ADir;
    if (ARecurse) {
        // Symbolic links to folders are not followed; hidden folders are included. A sub-folder
        // that cannot be watched is skipped.
        QDirIterator it(ADir, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString sub = it.next();
            const int swd = inotify_add_watch(AFd, QFile::encodeName(sub).constData(), kFmNameEvents | IN_ONLYDIR);
            if (swd >= 0)
                AWatches[swd] = sub;
        }
    }
    return true;
}

} // namespace

TMonThrd::TMonThrd(const QString &APath, bool ARecurse, TFolderChangeCallback ACallback)
    : FCallback(ACallback), FPath(APath), FRecurse(ARecurse), FTermEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    setObjectName(QStringLiteral("FolderMon"));
}

TMonThrd::~TMonThrd()
{
    Terminate();
    wait();
    if (FTermEvent >= 0)
        ::close(FTermEvent);
}

void TMonThrd::Terminate()
{
    FTerminated = true;
    if (FTermEvent >= 0) {
        const std::uint64_t one = 1;
        // Adding 1 makes the eventfd readable, which ends the poll in run.
        [[maybe_unused]] const auto n = ::write(FTermEvent, &one, sizeof one);
    }
}

void TMonThrd::run()
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    std::unordered_map<int, QString> watches;
    // When the root cannot be watched the thread ends, but the registry keeps its entry.
    if (FTermEvent < 0 || !fmAddWatches(fd, FPath, FRecurse, watches)) {
        ::close(fd);
        return;
    }
    // Aligned so each event header can be read in place.
    alignas(inotify_event) char buf[16384];
    while (!FTerminated) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {FTermEvent, POLLIN, 0}};
        // Waits with no time-out; a signal interruption is retried.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (FTerminated || (fds[1].revents & POLLIN))
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        // Everything queued so far is one change: a burst gives one call.
        bool changed = false;
        // Reads until the non-blocking descriptor is empty, so one burst of events gives one
        // callback.
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t off = 0; off < n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(buf + off);
                // Each event carries a name of len bytes after its header, so the offset steps
                // over both.
                off += ssize_t(sizeof(inotify_event) + ev->len);
                if (ev->mask & kFmNameEvents)
                    changed = true;
                // IN_IGNORED means the watch was removed, for example because its folder was
                // deleted.
                if (ev->mask & IN_IGNORED)
                    watches.erase(ev->wd);
                // A folder created or moved in below a recursive watch is watched too.
                if (FRecurse && (ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO)) && ev->len) {
                    const auto parent = watches.find(ev->wd);
                    if (parent != watches.end())
                        fmAddWatches(fd, parent->second + QLatin1Char('/') + QFile::decodeName(ev->name), true, watches);
                }
            }
        }
        // The callback runs on this thread with the watch's own path and flag.
        if (changed && !FTerminated && FCallback)
            FCallback(FPath, FRecurse);
    }
    ::close(fd);
}

void StartFolderMonitor(const QString &Path, bool Recurse, TFolderChangeCallback Callback)
{
    FmRegistry &r = fmRegistry();
    {
        std::lock_guard<std::mutex> g(r.Lock);
        // Refused once the registry has been destroyed.
        if (!r.Alive)
            return;
    }
    // Called with the lock released, because StopFolderMonitor takes the non-recursive mutex
    // itself.
    StopFolderMonitor(Path, Recurse);
    auto t = std::make_unique<TMonThrd>(Path, Recurse, Callback);
    t->start();
    std::lock_guard<std::mutex> g(r.Lock);
    // If the registry died while the thread was starting, the new thread is stopped and dropped.
    if (!r.Alive) {
        FmRegistry::StopThread(*t);
        return;
    }
    auto &slot = r.Watches[fmKeyOf(Path, Recurse)];
    // Two starts racing for one key: the later one stays, as if it had stopped the other.
    if (slot)
        FmRegistry::StopThread(*slot);
    slot = std::move(t);
}

void StopFolderMonitor(const QString &Path, bool Recurse)
{
    FmRegistry &r = fmRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    const auto it = r.Watches.find(fmKeyOf(Path, Recurse));
    if (it == r.Watches.end())
        return;
    // Moved out before erasing, so the thread is stopped and then freed at scope end, still under
    // the lock.
    std::unique_ptr<TMonThrd> t = std::move(it->second);
    r.Watches.erase(it);
    FmRegistry::StopThread(*t);
}

void StopAllFolderMonitors()
{
    FmRegistry &r = fmRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    r.StopAllLocked();
}

int FolderMonitorCount()
{
    FmRegistry &r = fmRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    return int(r.Watches.size());
}
