/*
 * Fills in a playlist's track data on a background thread, once over the list, through reader
 * functions installed under a shared mutex. Each step picks the next unloaded item on the main
 * thread, reads its file on the worker thread, then stores the result on the main thread after
 * checking that the item's ItemId still sits at that index. A mismatch or an interruption ends the
 * run; running out of items reports index -1 to the playlist.
 */
#include "audio/playlist/trackinfoloader.h"

#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"

#include <mutex>

namespace {

const QString SelectTrackMarker = QStringLiteral("?TL_Select_Track");

// Guards the three installed functions; callers copy them under the lock and call the copy after
// releasing it.
std::mutex ReadersLock;
TReadTrackInfoFn ReadTrackInfo;
TTrackDurationFn GetTrackDuration;
TWriteTrackInfoFn WriteTrackInfo;

} // namespace

namespace orvanta {
void setTrackInfoReaders(TReadTrackInfoFn AReadTrackInfo, TTrackDurationFn AGetTrackDuration)
{
    std::lock_guard<std::mutex> g(ReadersLock);
    ReadTrackInfo = std::move(AReadTrackInfo);
    GetTrackDuration = std::move(AGetTrackDuration);
}

void setTrackInfoWriter(TWriteTrackInfoFn AWriteTrackInfo)
{
    std::lock_guard<std::mutex> g(ReadersLock);
    WriteTrackInfo = std::move(AWriteTrackInfo);
}

int readTrackInfo(const QString &AFileName, TPlaylistEntry &AEntry)
{
    const TReadTrackInfoFn read = trackInfoReader();
    return read ? read(AFileName, AEntry) : 0;
}

bool writeTrackInfo(const QString &AFileName, const TPlaylistEntry &AEntry)
{
    TWriteTrackInfoFn write;
    {
        std::lock_guard<std::mutex> g(ReadersLock);
        write = WriteTrackInfo;
    }
    return write && write(AFileName, AEntry);
}

TReadTrackInfoFn trackInfoReader()
{
    std::lock_guard<std::mutex> g(ReadersLock);
    return ReadTrackInfo;
}
} // namespace orvanta

TTrackInfoLoader::TTrackInfoLoader(TPlaylist *APlaylist, TTrackListBase *ATrackList)
    : FPlaylist(APlaylist)
    , FCount(APlaylist->Count())
    , FTrackList(ATrackList)
{
}

void TTrackInfoLoader::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("TrackInfoLoad"));
    setPriority(QThread::LowPriority);
    TReadTrackInfoFn readInfo;
    TTrackDurationFn duration;
    {
        std::lock_guard<std::mutex> g(ReadersLock);
        readInfo = ReadTrackInfo;
        duration = GetTrackDuration;
    }
    int steps = 0;
    try {
        while (!Terminated()) {
            if (!Step())
                break;
            // The work on FT happens here, off the main thread.
            if (FT.SkipReport && FTrackList)
                FT.Filename = FTrackList->GetNextTrack(FT.Filename, false, true);
            int flags = 0;
            // The reader resets the entry it fills, its file name too: it gets a copy.
            const QString fileName = FT.Filename;
            if (!Terminated() && readInfo)
                flags = readInfo(fileName, FT);
            if (!Terminated()) {
                // A playlist file gets M3UTotalSeconds times 1000 as its length in ms; for other
                // files flag 4 means the tag cache already set the length, so the duration service
                // is skipped.
                if (IsM3UFile(FT.Filename))
                    FT.Duration = M3UTotalSeconds(FT.Filename) * 1000;
                else if (!(flags & 4))
                    FT.Duration = duration ? duration(FT.Filename, FT.TrackId) : 0;
            }
            if (!Terminated())
                RunInMainThread([this] { ApplyLoadedInfo(); });
            // Pauses 1 ms after each step and 50 ms more after every 100th, e.g. after steps 100
            // and 200.
            ++FIndex;
            msleep(1);
            if (++steps % 100 == 0)
                msleep(50);
        }
    } catch (const orvanta::EMainThreadCallAborted &) {
        // Stopped while waiting for the main thread: nothing more to do.
    } catch (const std::exception &e) {
        qWarning("TrackInfoLoad: %s", e.what());
    }
}

// The main-thread part of one step; false when the loader is done.
bool TTrackInfoLoader::Step()
{
    if (FIndex >= FCount) {
        if (!Terminated())
            RunInMainThread([this] { FinishLoading(); });
        return false;
    }
    if (!Terminated())
        RunInMainThread([this] { PickNextItem(); });
    // PickNextItem leaves FItemId at -1 when no unloaded item remains or the loader was stopped,
    // which ends the run.
    if (FItemId == -1) {
        if (!Terminated())
            RunInMainThread([this] { FinishLoading(); });
        return false;
    }
    return true;
}

// Other items, or no track list, keep their own name; a selected track list yields its next track;
// for the next track an unselected list gives the marker, else any of its tracks.
QString TTrackInfoLoader::ResolveName(const TPlaylistItem &AItem, bool AIsNextTrack) const
{
    if (!IsTrackListItem(AItem.FN) || !FTrackList)
        return AItem.FN;
    if (FTrackList->TrackSelected(AItem.FN))
        return FTrackList->GetNextTrack(AItem.FN, false, true);
    if (AIsNextTrack)
        return SelectTrackMarker;
    return FTrackList->GetAnyTrack(AItem.FN);
}

void TTrackInfoLoader::PickNextItem()
{
    FItemId = -1;
    if (Terminated())
        return;
    const TPlaylistPlayer *player = FPlaylist->Playback();
    // Bounded by FCount, the count at construction, and by the live count, as items may have gone
    // since; URLs, comments and loaded items are just marked loaded.
    for (int i = FIndex; i < FCount && i < FPlaylist->Count() && !Terminated(); ++i) {
        TPlaylistItem *item = FPlaylist->GetPlaylistItem(i);
        if (item->InfoLoaded || IsURL(item->FN) || !item->Playable()) {
            item->InfoLoaded = true;
            continue;
        }
        const bool isNext = player && player->NextTrack() == item;
        // An item that is both the player's next track and the current one loses its old
        // NextTrackT before being read again.
        if (isNext && FPlaylist->CurrentTrack() == item)
            item->FreeNextTrackT();
        FT = TPlaylistEntry();
        FT.Filename = ResolveName(*item, isNext);
        // The marker sets SkipReport and restores the item's own name, so run resolves the next
        // track off the main thread before reading.
        if (FT.Filename == SelectTrackMarker) {
            FT.SkipReport = true;
            FT.Filename = item->FN;
        }
        FItemId = item->ItemId;
        FIndex = i;
        return;
    }
}

void TTrackInfoLoader::ApplyLoadedInfo()
{
    if (Terminated())
        return;
    // Identity is checked by ItemId at FIndex, since the index alone could now name another item;
    // interrupting stops this loader.
    if (FIndex >= FPlaylist->Count() || FPlaylist->GetPlaylistItem(FIndex)->ItemId != FItemId) {
        // The playlist changed meanwhile: a new loader follows its change.
        requestInterruption();
        return;
    }
    TPlaylistItem *item = FPlaylist->GetPlaylistItem(FIndex);
    item->InfoLoaded = true;
    const TPlaylistPlayer *player = FPlaylist->Playback();
    // For an item that is both next and current, the result goes to NextTrackT and T stays as it
    // is; otherwise T is replaced, and LastPlayed changes only when DateLastPlayed parses as ISO
    // text.
    if (player && player->NextTrack() == item && FPlaylist->CurrentTrack() == item) {
        if (!item->NextTrackT)
            item->NextTrackT = std::make_unique<TPlaylistEntry>();
        *item->NextTrackT = FT;
    } else {
        item->T = FT;
        TDateTime lp = 0;
        if (TryStrToDateTimeISO(item->T.DateLastPlayed, lp))
            item->LastPlayed = lp;
    }
    if (!Terminated())
        FPlaylist->InfoLoadTrackUpdated(FIndex);
}

void TTrackInfoLoader::FinishLoading()
{
    if (!Terminated())
        FPlaylist->InfoLoadTrackUpdated(-1);
}
