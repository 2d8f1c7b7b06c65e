/*
 * Receives the advertisement tool's upload and stores it as a package under the data folder's
 * "Temp/AdsRemote/". HandleRemoteUpload checks the body's head, then ProcessSpotPlannerRemote
 * unpacks the archive into a staging folder beside the packages, checks its size, prunes or clears
 * earlier packages, rewrites its events for the final folder, renames the folder into place and
 * hands "Events.sdl" to the installed loader on the main thread. The loader and the limits are
 * function-local statics guarded by one mutex, so setters and uploads on other threads each read a
 * whole copy.
 */
#include "remote/upload/ads_upload.h"

#include "core/settings/com_datafolder.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_thread.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <mutex>
#include <stdexcept>

namespace orvanta::remote {

namespace {

// One lock guards both the loader and the limits; the static is created on first call, before any
// setter or upload can use it.
std::mutex &settingsLock()
{
    static std::mutex m;
    return m;
}

TAdsScheduleLoader &loaderSlot()
{
    static TAdsScheduleLoader l;
    return l;
}

TAdsPackageLimits &limitsSlot()
{
    static TAdsPackageLimits l;
    return l;
}

// Returns a copy taken under the lock, so the loader can be called without holding the lock while
// another thread replaces it.
TAdsScheduleLoader currentLoader()
{
    std::lock_guard g(settingsLock());
    return loaderSlot();
}

[[noreturn]] void uploadFailed(const QString &AMessage)
{
    throw std::runtime_error(AMessage.toStdString());
}

// Sums the sizes of the files below AFolder, counting hidden and system files and skipping
// symbolic links.
qint64 folderBytes(const QString &AFolder)
{
    qint64 total = 0;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Deletes the oldest packages under AStore until ANeeded more bytes fit under ALimit.
void pruneOldPackages(const QString &AStore, qint64 ANeeded, qint64 ALimit)
{
    // QDir::Time sorts newest first, and QDir::Reversed turns that around, so index 0 is the
    // oldest package.
    QFileInfoList old = QDir(AStore).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    qint64 stored = 0;
    QList<qint64> sizes;
    for (const QFileInfo &f : std::as_const(old)) {
        sizes << folderBytes(f.absoluteFilePath());
        stored += sizes.last();
    }
    // Example: sizes 1, 1 and 1.5 GiB (oldest first), 1 GiB needed, 4 GiB limit: 3.5 + 1 > 4
    // deletes the first, then 2.5 + 1 fits and the loop stops. If the list runs out first, the
    // loop ends without raising.
    for (qsizetype i = 0; i < old.size() && stored + ANeeded > ALimit; ++i) {
        if (!DeleteDirectory(old[i].absoluteFilePath() + QLatin1Char('/')))
            uploadFailed(QStringLiteral("cannot delete the old package ") + old[i].absoluteFilePath());
        // The size is subtracted only after the folder was deleted.
        stored -= sizes[i];
    }
}

TRemoteReply badRequest(const QString &AText)
{
    TRemoteReply r = TRemoteReply::Text(AText);
    r.Status = 400;
    return r;
}

} // namespace

void SetAdsScheduleLoader(TAdsScheduleLoader ALoader)
{
    std::lock_guard g(settingsLock());
    loaderSlot() = std::move(ALoader);
}

void SetAdsPackageLimits(const TAdsPackageLimits &ALimits)
{
    std::lock_guard g(settingsLock());
    limitsSlot() = ALimits;
}

TRemoteReply HandleRemoteUpload(TRemoteDispatcher &ADispatcher, const TRemoteRequest &ARequest)
{
    const QByteArrayView body(ARequest.Body);
    const TUploadHead head = ReadUploadHead(body);
    // The password is checked before the type, so a wrong password is answered first whatever the
    // type.
    if (!ADispatcher.CheckUploadPassword(ARequest.ClientAddress, head.Password))
        return badRequest(QStringLiteral("E: Incorrect password"));
    if (head.Type != 1)
        return badRequest(QStringLiteral("E: Incorrect type"));
    ProcessSpotPlannerRemote(body.sliced(head.PackageOffset));
    return TRemoteReply::Empty();
}

QString ProcessSpotPlannerRemote(QByteArrayView APackage)
{
    // Two packages at once would pick the same folder.
    static std::mutex oneAtATime;
    std::lock_guard g(oneAtATime);
    // Checked before anything is written: with no loader the staging folder is not touched.
    if (!currentLoader())
        uploadFailed(QStringLiteral("the scheduler is not running; the package was not stored"));
    // The limits are copied once, so a change during the upload does not affect it.
    TAdsPackageLimits limits;
    {
        std::lock_guard s(settingsLock());
        limits = limitsSlot();
    }
    const QString temp = RunInMainThread([] { return DataFolder; }) + QStringLiteral("Temp/");
    // Beside the packages, not among them: a clearing package deletes "AdsRemote/" only once it is whole.
    const QString staging = temp + QStringLiteral("AdsRemote.incoming/");
    // The result is ignored; mkpath below reports a folder that could not be made.
    DeleteDirectory(staging); // what an interrupted upload left
    if (!QDir().mkpath(staging))
        uploadFailed(QStringLiteral("cannot create the folder ") + staging);
    QString folder;
    bool clear = false;
    try {
        clear = ExtractAdsPackage(APackage, staging, limits).Clear;
        const qint64 size = folderBytes(staging);
        // A package larger than the whole store could never fit, so it is refused before any
        // earlier package is deleted.
        if (size > limits.MaxStoredBytes)
            uploadFailed(QStringLiteral("the package takes %1 bytes, more than all packages may take together (%2)")
                             .arg(size)
                             .arg(limits.MaxStoredBytes));
        // A clearing package prunes nothing, since all of "AdsRemote/" is deleted below.
        if (!clear)
            pruneOldPackages(temp + QStringLiteral("AdsRemote/"), size, limits.MaxStoredBytes);
        // The free number is sought after pruning, so a number freed by pruning can be taken
        // again.
        folder = clear ? temp + QStringLiteral("AdsRemote/00/") : GetFreePackageFolder(temp);
        // The events are rewritten for the final folder before the move, so their paths name where
        // the files will be after the rename.
        RewriteEventsFile(staging + QStringLiteral("Events.sdl"), folder);
    } catch (...) {
        DeleteDirectory(staging);
        throw;
    }
    if (clear && !DeleteDirectory(temp + QStringLiteral("AdsRemote/"))) {
        DeleteDirectory(staging);
        uploadFailed(QStringLiteral("cannot delete the earlier packages in ") + temp + QStringLiteral("AdsRemote/"));
    }
    // mkpath recreates "AdsRemote" after a clear or on the first upload; the rename takes both
    // paths without their trailing "/".
    if (!QDir().mkpath(temp + QStringLiteral("AdsRemote")) || !QDir().rename(staging.chopped(1), folder.chopped(1))) {
        DeleteDirectory(staging);
        uploadFailed(QStringLiteral("cannot move the package to ") + folder);
    }
    const QString events = folder + QStringLiteral("Events.sdl");
    const bool loaded = RunInMainThread([&events, clear] {
        // The loader is fetched again on the main thread: it may have been removed since the check
        // above, and then the stored package is reported as not loaded.
        const TAdsScheduleLoader loader = currentLoader();
        return loader && loader(events, clear);
    });
    if (!loaded)
        uploadFailed(QStringLiteral("the package's events could not be loaded into the scheduler"));
    return folder;
}

} // namespace orvanta::remote
