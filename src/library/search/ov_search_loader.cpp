/*
 * Runs the search page's folder load on its own thread. run walks the folder, AddFile registers
 * and reads each playable file, and a completed walk sends the notice from the main thread.
 * Stopping works through the thread's interruption request or MainWindowDeinitialised, which the
 * walk polls through Terminated. run clears the list once it ends, so the page copies it while
 * handling the notice.
 */
#include "library/search/ov_search_loader.h"

#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/walk/folder_walk.h"

#include "audio/device/audio_devlists.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/items/ov_filetypes.h"
#include "core/util/mz_notice.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/shutdown_flag.h"

namespace {
constexpr int kStopWaitMs = 3000;
} // namespace

TSearchLoadFolderThrd::TSearchLoadFolderThrd(QObject *AWnd, const QString &AFolder) : FFolder(AFolder), FWnd(AWnd) {}

TSearchLoadFolderThrd::~TSearchLoadFolderThrd()
{
    // Stopped before members are destroyed, so run never touches freed state.
    if (isRunning())
        orvanta::StopThread(this, -1);
}

bool TSearchLoadFolderThrd::Stop() { return orvanta::StopThread(this, kStopWaitMs); }

bool TSearchLoadFolderThrd::Terminated() const { return isInterruptionRequested() || MainWindowDeinitialised; }

void TSearchLoadFolderThrd::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("SearchLoadDirThrd"));
    try {
        LoadFolder();
    } catch (const orvanta::EMainThreadCallAborted &) {
        // Stopped while handing the list over: the page no longer wants it.
    } catch (const std::exception &e) {
        qWarning("Folder search of %s ended: %s", qUtf8Printable(FFolder), e.what());
    }
    // Cleared on every exit path, including exceptions, once the page has had its chance to copy
    // the list.
    FList.clear();
}

void TSearchLoadFolderThrd::LoadFolder()
{
    WalkFolder(
        FFolder,
        [this](const QString &AFile) {
            // An extension counts only when the last dot comes after the last slash: "a.b/track"
            // has none.
            const qsizetype dot = AFile.lastIndexOf(QLatin1Char('.'));
            if (dot > AFile.lastIndexOf(QLatin1Char('/')) && IsPlayableExt(AFile.mid(dot)))
                AddFile(AFile);
        },
        [this] { return Terminated(); });
    // A stopped walk sends no notice.
    if (Terminated())
        return;
    RunInMainThread([this] {
        // FWnd is a QPointer, so nothing is sent when the window has already been destroyed.
        if (FWnd)
            orvanta::SendNotice(FWnd.data(), TSearchFolderLoaded{this});
    });
}

void TSearchLoadFolderThrd::AddFile(const QString &AFileName)
{
    using namespace orvanta::library;
    // -1 when there is no database module.
    qint64 id = dmSQLite ? dmSQLite->GetTrackId(AFileName, true) : -1;
    TPlaylistEntry entry;
    entry.Filename = AFileName;
    // A file whose information cannot be read still gets its id and list entry.
    if (!(ReadTrackInfoById(id, entry, rfAddInfo) & trLength))
        GetTrackDuration(AFileName, id >= 0 ? &id : nullptr);
    FFound.fetch_add(1, std::memory_order_relaxed);
    FList.append({id, AFileName});
}
