/*
 * Builds one library on its own thread. The constructor finds or creates the library row. run()
 * counts the thread in LibraryBuilderCount and calls Execute. Execute loads the library's track
 * ids into FIds, walks each source (a playlist or a folder) and queues the playable files. The
 * queue is read 64 files at a time. Each read file is analysed as the options ask, written back
 * when changed, added to the library and struck from FIds. After a complete run, the ids still in
 * FIds are deleted from the library. KeepLibrary records a reason that blocks this deletion; only
 * its first reason is kept.
 */
#include "library/build/thrd_baseupdate.h"

#include "library/build/builder_report.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/walk/folder_walk.h"

#include "audio/device/audio_devlists.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_baseini.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/shutdown_flag.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace {

QString playlistReadErrorText(int ACode)
{
    switch (ACode) {
    // Negative codes from ParseM3UPlaylist become text; any other code is shown as its number.
    case M3U_READ_ERROR: return QStringLiteral("read error");
    case M3U_NOT_FOUND: return QStringLiteral("file not found");
    case M3U_TOO_LARGE: return QStringLiteral("playlist too large");
    default: return QString::number(ACode);
    }
}

// A plain function on void*, so it can serve as the stop query {builderStop, this} of the
// analyses. It stops on an interruption request or while the program closes.
bool builderStop(void *AThread) { return static_cast<const QThread *>(AThread)->isInterruptionRequested() || MainWindowDeinitialised; }

// Below normal for the scheduler too: Linux keeps a nice value per thread.
void lowerThisThreadsPriority()
{
    // The nice value is raised by 5 and capped at 19, the Linux maximum; for example, 0 becomes 5
    // and 16 becomes 19.
    const auto tid = id_t(::syscall(SYS_gettid));
    const int now = ::getpriority(PRIO_PROCESS, tid);
    ::setpriority(PRIO_PROCESS, tid, std::min(now + 5, 19));
}

// Read once per builder, in the constructor; without player settings the TPlayerSettings defaults
// are used.
TSilenceThresholds playerThresholds()
{
    if (PlayerIni)
        return {PlayerIni->Threshold, PlayerIni->ThresholdEnd};
    const TPlayerSettings defaults;
    return {defaults.Threshold, defaults.ThresholdEnd};
}

} // namespace

TBaseUpdateThrd::TBaseUpdateThrd(const QString &ALibraryName, const QStringList &ADirs, const TMakeLibraryParams &AParams)
    : FLibraryName(ALibraryName), BaseIni(std::make_unique<TBaseIni>()), FSources(ADirs), FParams(AParams),
      FExt(PlayableTypes()), FThresholds(playerThresholds())
{
    // Without a database FLibraryId stays -1, and Execute then ends the run, keeping the library.
    if (dmSQLite) {
        FLibraryId = dmSQLite->LibraryGetIdByName(FLibraryName);
        if (FLibraryId == -1)
            dmSQLite->LibraryCreate(FLibraryName, FLibraryId);
    }
    if (!BaseIni->Read(true))
        ReportBuilderLine(QStringLiteral("makelibrary: unable to open base.ini settings file: ") + BaseIni->ReadErrorText());
}

TBaseUpdateThrd::~TBaseUpdateThrd()
{
    // Stops and joins the thread first, so the object is never destroyed while run() still uses
    // its members.
    requestInterruption();
    wait();
}

bool TBaseUpdateThrd::Terminated() const { return builderStop(const_cast<TBaseUpdateThrd *>(this)); }

void TBaseUpdateThrd::KeepLibrary(const QString &AReason)
{
    // The first reason wins; later ones are dropped, so KeptReason names the earliest cause.
    if (FKeptReason.isEmpty())
        FKeptReason = AReason;
}

void TBaseUpdateThrd::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("TBaseUpdateThrd"));
    lowerThisThreadsPriority();
    // The count rises for the whole run and falls even when Execute throws a std::exception.
    LibraryBuilderCount.fetch_add(1);
    try {
        Execute();
    } catch (const std::exception &e) {
        ReportBuilderLine(QStringLiteral("makelibrary error: ") + QString::fromUtf8(e.what()));
        // An error leaves the run incomplete, so no unmet track may be deleted.
        KeepLibrary(QStringLiteral("the run ended with an error"));
    }
    // The set is only needed during the run; clearing it frees the memory while the thread object
    // waits to be deleted on the main thread.
    FIds.clear();
    LibraryBuilderCount.fetch_sub(1);
}

void TBaseUpdateThrd::Execute()
{
    if (FLibraryName.isEmpty()) {
        KeepLibrary(QStringLiteral("the command names no library"));
        return;
    }
    if (!dmSQLite || FLibraryId == -1) {
        KeepLibrary(QStringLiteral("the track database is not available"));
        return;
    }
    QList<TLibraryTrack> tracks;
    // Without the current track list, no track can be known as unmet, so nothing is removed.
    if (!dmSQLite->LibrarySelect(FLibraryId, tracks)) {
        KeepLibrary(QStringLiteral("the library's tracks could not be read"));
        return;
    }
    for (const TLibraryTrack &t : tracks)
        FIds.insert(t.TrackId);
    for (const QString &source : FSources) {
        if (IsM3UFile(source))
            ProcessPlaylist(source);
        else
            ProcessFolder(source);
        // Reads the last batch of fewer than 64 files before the next source, and before the unmet
        // ids are deleted.
        ProcessQueued();
    }
    if (Terminated())
        KeepLibrary(MainWindowDeinitialised ? QStringLiteral("the program is closing") : QStringLiteral("the run was stopped"));
    // Every file of the sources was read again, so their tags are cached once more.
    if (FKeptReason.isEmpty() && !FSingleFile)
        dmSQLite->SetCachePurged(false);
    // For example, a library of 3 tracks where the run met 2 leaves 1 id in FIds; that track is
    // deleted and FRemoved becomes 1.
    if (!FKeptReason.isEmpty() || FSingleFile || FIds.isEmpty())
        return;
    const QList<qint64> unmet(FIds.cbegin(), FIds.cend());
    if (dmSQLite->LibraryDeleteTracks(FLibraryId, unmet))
        FRemoved = int(unmet.size());
    else
        KeepLibrary(QStringLiteral("the library's tracks could not be removed"));
}

void TBaseUpdateThrd::ProcessFolder(const QString &APath)
{
    if (Terminated())
        return;
    const QFileInfo info(APath);
    // A source that is not a directory is either a playable file, a missing path (which keeps the
    // library) or some other file, which is ignored.
    if (info.isFile() || !info.isDir()) {
        if (info.isFile() && IsExtInList(QLatin1Char('.') + info.suffix(), FExt)) {
            ProcessFile(APath);
            // A single file is no complete picture of the library.
            FSingleFile = true;
        } else if (!info.exists()) {
            KeepLibrary(QStringLiteral("source not found: ") + APath);
        }
        return;
    }
    const TFolderWalkResult walk = WalkFolder(
        APath,
        [this](const QString &AFile) {
            // The dot must come after the last "/", so a dot in a folder name such as
            // /music/a.b/track is not taken for an extension.
            const qsizetype dot = AFile.lastIndexOf(QLatin1Char('.'));
            if (dot > AFile.lastIndexOf(QLatin1Char('/')) && IsExtInList(AFile.mid(dot), FExt))
                ProcessFile(AFile);
        },
        [this] { return Terminated(); });
    // Only the first unreadable folder is named, but any one of them keeps the library.
    if (!walk.Unreadable.isEmpty())
        KeepLibrary(QStringLiteral("folder not readable: ") + walk.Unreadable.first());
}

void TBaseUpdateThrd::ProcessPlaylist(const QString &APath)
{
    TPlaylistEntryArr entries;
    const int code = ParseM3UPlaylist(APath, entries, false);
    if (code < 0) {
        const QString reason = playlistReadErrorText(code);
        ReportBuilderLine(QStringLiteral("makelibrary: unable to read playlist (%1) playlist: \"%2\"").arg(reason, APath));
        KeepLibrary(QStringLiteral("playlist not readable: ") + APath);
        return;
    }
    for (const TPlaylistEntry &e : entries) {
        const QString &fn = e.Filename;
        const qsizetype dot = fn.lastIndexOf(QLatin1Char('.'));
        // Entries without a playable extension and non-file items are passed over and do not count
        // as met.
        if (dot < 0 || !IsExtInList(fn.mid(dot), FExt) || IsNonFileItem(fn))
            continue;
        if (!QFileInfo::exists(fn) && !QFileInfo(fn).dir().exists())
            // The folder itself is gone (a share offline): the entry was not seen, not deleted.
            KeepLibrary(QStringLiteral("folder not found: ") + QFileInfo(fn).path());
        else
            ProcessFile(fn);
        // Checked after each entry, so a stop ends the playlist within one file.
        if (Terminated())
            break;
    }
}

void TBaseUpdateThrd::ProcessFile(const QString &AFileName)
{
    const bool video = IsVideoFile(AFileName);
    // base.ini decides whether video and audio files are taken at all; files left out are not
    // added and stay in FIds.
    if (!IsPlayableExt(QLatin1Char('.') + QFileInfo(AFileName).suffix()) || (video ? !BaseIni->IncludeVideo : !BaseIni->IncludeAudio))
        return;
    if (Terminated())
        return;
    // Files are read many at a time: the database work of a share takes two round trips, not two per file.
    FQueued << AFileName;
    // Batches of 64 let ReadTrackInfoMany do the database work for many files at once.
    if (FQueued.size() >= 64)
        ProcessQueued();
}

void TBaseUpdateThrd::ProcessQueued()
{
    using namespace orvanta::library;
    // The queue is emptied even when the builder is stopped; those files are then dropped unread.
    const QStringList files = std::exchange(FQueued, {});
    if (files.isEmpty() || Terminated())
        return;
    QList<TPlaylistEntry> entries;
    QList<int> results;
    ReadTrackInfoMany(files, entries, results, rfAddInfo);
    // entries[k] and results[k] are used for files[k], so the read must give one of each per file,
    // in the same order.
    for (qsizetype k = 0; k < files.size() && !Terminated(); ++k)
        ProcessRead(files[k], entries[k], results[k]);
}

void TBaseUpdateThrd::ProcessRead(const QString &AFileName, TPlaylistEntry &AEntry, int ARead)
{
    using namespace orvanta::library;
    try {
        if (AEntry.TrackId == -1)
            return; // gone since it was listed
        // Struck from the unmet set before the analyses, so a file that then fails to decode still
        // counts as met: it stays in the library but is not added again.
        FIds.remove(AEntry.TrackId);
        // When the read did not report a length, it is measured from the file under the same track
        // id.
        if (!(ARead & trLength)) {
            qint64 id = AEntry.TrackId;
            AEntry.Duration = GetTrackDuration(AFileName, &id);
        }
        // An audio file with no positive length is reported through EStreamError, caught below,
        // and the builder goes on with the next file.
        if (AEntry.Duration <= 0 && IsExtInList(QLatin1Char('.') + QFileInfo(AFileName).suffix(), AudioExtensions()))
            throw EStreamError(QStringLiteral("%1: the file cannot be decoded").arg(AFileName).toStdString());
        bool changed = false;
        if (FParams.Valid) {
            // Analyses run only when the command had an options block.
            const TAnalyseOutcome outcome = AnalyseTrack(AEntry, FParams, FThresholds, {builderStop, this});
            // A stopped analysis writes nothing and does not add the track.
            if (outcome.Stopped)
                return;
            changed = outcome.Changed;
        }
        // A track gets its date added only once, in local time; a later run keeps the first date.
        if (AEntry.DateAdded.trimmed().isEmpty()) {
            AEntry.DateAdded = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            changed = true;
        }
        if (changed)
            WriteTrackInfo(AFileName, AEntry, wfAddInfoOnly);
        // After every 50 files the thread sleeps 1 ms to give way to other work.
        if (++FPassed % 50 == 0)
            QThread::msleep(1);
        // A stop after the write-back still keeps the track out of the library for this run.
        if (!Terminated())
            dmSQLite->LibraryAddTrack(FLibraryId, AEntry.TrackId, AFileName);
    } catch (const EStreamError &e) {
        ReportBuilderLine(QStringLiteral("makelibrary error: ") + QString::fromUtf8(e.what()));
    }
}
