/*
 * Supplies one file at a time for a folder or M3U track-list item: in list order, as a series, or
 * as a weighted random pick that passes tag, date-range and repeat checks. GetNextTrack takes the
 * per-source lock and rescans the source, rebuilding the cached item only when the listing's hash
 * changed. It copies the cached tracks and selector out under the list lock, selects on the copies
 * without holding that lock, and writes them back. The shared TrackListSelectState lets a
 * main-thread take or the final save stop selections that are running. GetNextTrackThrd runs the
 * same work on a detached thread, counted in FRunningThreads, which the destructor waits on.
 */
#include "audio/playlist/tracklist.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_notice.h"
#include "core/items/ov_specialitems.h"

#include "audio/playlist/trim_blanks.h"

#include <QDate>
#include <QLocale>
#include <QPointer>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {


// A list plays in order only when neither the series flag nor the random flag is set.
bool isInOrder(int Flags) { return (Flags & (orvanta::tlfSeries | orvanta::tlfRandom)) == 0; }

// Compares lower-cased names with locale-aware comparison and returns the first match. An empty
// name or no match gives -1, which callers turn into position 0.
int indexOfTrackFile(const TPlaylistEntryArr &Tracks, const QString &FN)
{
    if (FN.isEmpty())
        return -1;
    for (qsizetype i = 0; i < Tracks.size(); ++i)
        if (QString::localeAwareCompare(Tracks[i].Filename.toLower(), FN.toLower()) == 0)
            return int(i);
    return -1;
}

// Read again on every check, so changed player settings apply to the next candidate. Without
// PlayerIni every rule stays off (false, 0 minutes).
orvanta::TRepeatSettings repeatSettings()
{
    orvanta::TRepeatSettings s;
    if (!PlayerIni)
        return s;
    s.DoNotRepeatArtist = PlayerIni->DoNotRepeatArtist;
    s.DoNotRepeatArtistTime = PlayerIni->DoNotRepeatArtistTime;
    s.DoNotRepeatTrack = PlayerIni->DoNotRepeatTrack;
    s.DoNotRepeatTrackTime = PlayerIni->DoNotRepeatTrackTime;
    s.DoNotRepeatAlbum = PlayerIni->DoNotRepeatAlbum;
    s.DoNotRepeatAlbumTime = PlayerIni->DoNotRepeatAlbumTime;
    s.DoNotRepeatTrackTitle = PlayerIni->DoNotRepeatTrackTitle;
    s.DoNotRepeatTrackTitleTime = PlayerIni->DoNotRepeatTrackTitleTime;
    s.TrackListCheckLastPlayed = PlayerIni->TrackListCheckLastPlayed;
    s.SeparateArtists = PlayerIni->SeparateArtists;
    s.ArtistSeparator = PlayerIni->ArtistSeparator;
    return s;
}

void reportWarning(const QString &Warning, const QString &FN)
{
    ReportPlayback(QStringLiteral("TrackList warning: %1. Please check repeat protection rules. [%2]").arg(Warning, FN), 0);
}

// Station "today", for the yearly date ranges.
void stationMonthDay(int &Month, int &Day)
{
    const QDate d = DateTimeToQt(StationNow()).date();
    Month = d.month();
    Day = d.day();
}

} // namespace

// Reaches the static selector callbacks through TTrackSelector::UserData. It lives on
// GetNextTrack's stack for the SelectTrack call only, which is why UserData is reset right after.
struct TTrackList::TSelectorUserData
{
    QString Warning;
    bool IgnoreRepeat = false;
    TPlaylistEntryArr *Tracks = nullptr; // the pick's working copy: tags read during the check stay in it
    TTrackList *Owner = nullptr;
};

TTrackList::TTrackList() = default;

TTrackList::~TTrackList()
{
    // Selection threads capture this, so the object must outlive them.
    WaitForSelections();
}

void TTrackList::WaitForSelections()
{
    // Polls every 2 ms; there is no wake-up signal.
    while (FRunningThreads.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void TTrackList::ScanTrackList(const QString &FN, bool NoMsg)
{
    // The listing and its fingerprint are taken under the source lock only, so the main thread's short
    // reads of the cache never wait on a folder scan.
    QStringList files;
    LoadTrackList(FN, files);
    const uint32_t hash = HashTrackList(files);
    QString keep;
    {
        ListLock g(ListMutex());
        if (TTrackListItem *e = FindItem(FN)) {
            // A load in progress, or an unchanged and non-empty listing, keeps the cached item. An
            // empty cached list is always rebuilt, for example an item restored by LoadState,
            // which carries no tracks.
            if (e->Loading || (e->SrcHash == hash && !e->Tracks.isEmpty()))
                return;
            // The remembered file survives a rebuild. If it is still in the new listing, in-order
            // play continues from it; otherwise it resolves to position 0.
            keep = e->LastSelectedFN;
        }
    }
    if (files.isEmpty() && !NoMsg)
        ReportPlayback(QStringLiteral("TrackList: source is empty (%1)").arg(GetTrackListPath(FN)), 0);

    // The rebuilt item replaces the old one whole, so the selector starts fresh, sized to the new
    // track count.
    auto item = std::make_unique<TTrackListItem>();
    item->Tracks.reserve(files.size());
    for (const QString &f : std::as_const(files)) {
        TPlaylistEntry e;
        e.Filename = f;
        item->Tracks.push_back(std::move(e));
    }
    item->Selector().SetTrackCount(int(files.size()));
    item->SrcHash = hash;
    item->LastSelectedFN = keep;
    item->IsTrackSelected = false;
    item->SourceState = stOK;
    ListLock g(ListMutex());
    StoreItem(FN, std::move(item));
}

QString TTrackList::GetNextTrack(const QString &FN, bool Del, bool NoMsg)
{
    if (!IsTrackListItem(FN))
        return {};
    // A taking call on the main thread moves the state from 0 to 1 (never from 2).
    // CheckSelectionTerminate then stops the selection holding this source, so the main thread
    // does not wait long for SourceLock.
    if (Del && orvanta::IsMainThread()) {
        int s = TrackListSelectState.load();
        while (s != 2 && !TrackListSelectState.compare_exchange_weak(s, 1)) {
        }
    }
    if (TrackListSelectState.load() == 2)
        return {};

    TTrackSelector work(stWeighted);
    // Only one selection per source runs at a time; a peek and a take of the same source queue
    // here.
    SourceLock source(*this, FN);
    int one = 1;
    // Once this call holds the source lock, its own request is withdrawn (1 back to 0) so its
    // selection is not cut off. A final-save state of 2 is left in place and ends the call.
    TrackListSelectState.compare_exchange_strong(one, 0);
    if (TrackListSelectState.load() == 2)
        return {};

    ScanTrackList(FN, NoMsg);
    const int flags = GetTrackListFlags(FN);
    const bool ignoreRepeat = flags & orvanta::tlfIgnoreRepeatRules;
    const bool series = flags & orvanta::tlfSeries;
    const bool inOrder = isInOrder(flags);

    TPlaylistEntryArr tracks;
    QString lastSelected;
    bool isSelected = false;
    {
        ListLock g(ListMutex());
        if (TTrackListItem *e = FindItem(FN)) {
            // Tracks and selector are copied so the check callbacks may read tags into them
            // without the list lock.
            tracks = e->Tracks;
            e->LastAccess = StationNow();
            lastSelected = e->LastSelectedFN;
            isSelected = e->IsTrackSelected;
            e->Selector().CloneTo(work);
            // The selector must have one slot per track; the thread wrapper catches this
            // exception.
            if (work.TrackCount() != tracks.size())
                throw std::runtime_error("TL: Selector/list size mismatch.");
        }
    }
    if (tracks.isEmpty())
        return {};

    int index;
    if (inOrder || series) {
        // In-order and series play return the remembered file. An unknown file gives -1, clamped
        // to the first track.
        index = std::max(0, indexOfTrackFile(tracks, lastSelected));
    } else if (isSelected) {
        // A previous peek already chose, so the take returns the same file the peek showed.
        index = work.LastSelected();
        if (!work.LastSelectedWarning().isEmpty() && !NoMsg)
            reportWarning(work.LastSelectedWarning(), FN);
    } else {
        TSelectorUserData data;
        data.IgnoreRepeat = ignoreRepeat;
        data.Tracks = &tracks;
        data.Owner = this;
        work.UserData = &data;
        work.OnCheckTrack = CheckTrackRepeat;
        work.OnWarning = StoreSelectorWarning;
        work.OnCheckTerminate = CheckSelectionTerminate;
        // Random pick: each candidate goes through CheckTrackRepeat. Warnings are collected into
        // data, and the pick aborts once TrackListSelectState is non-zero.
        index = work.SelectTrack(StationNow());
        work.UserData = nullptr;
        if (!data.Warning.isEmpty() && !NoMsg)
            reportWarning(data.Warning, FN);
    }
    // Covers a selector that returned no pick, for example when it was terminated. The report
    // lists index, count and the series, in-order and selected flags, with -1 for true.
    if (index < 0 || index >= tracks.size()) {
        if (!NoMsg) {
            auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
            ReportPlayback(QStringLiteral("TrackList error: Invalid track selected (%1,%2,%3,%4,%5)")
                               .arg(index).arg(tracks.size()).arg(flag(series), flag(inOrder), flag(isSelected)),
                           0);
        }
        return {};
    }
    const QString result = tracks[index].Filename;

    ListLock g(ListMutex());
    if (TTrackListItem *e = FindItem(FN)) {
        // Stores the tags read during checking and the selector's new state, so they are not read
        // or lost again.
        e->Tracks = tracks;
        work.CloneTo(e->Selector());
        e->LastSelectedFN = result;
        // A take in order moves the cursor to the next file. Series positions move only through
        // AdvanceSeries.
        if (inOrder && Del)
            AdvanceListCursor(*e);
        if (Del && !series)
            e->Selector().ResetSelected();
        e->IsTrackSelected = e->Selector().LastSelected() != -1 || inOrder || series;
    }
    return result;
}

QString TTrackList::PeekNextTrack(const QString &FN)
{
    // Before anything is chosen the item name itself comes back. Otherwise the choice is replayed
    // without taking and without messages.
    return TrackSelected(FN) ? GetNextTrack(FN, false, true) : FN;
}

// Returns the first listed file, or FN when the listing is empty or the final save has begun. It
// takes the source lock like GetNextTrack.
QString TTrackList::GetAnyTrack(const QString &FN)
{
    QString result = FN;
    SourceLock source(*this, FN);
    int one = 1;
    TrackListSelectState.compare_exchange_strong(one, 0);
    if (TrackListSelectState.load() == 2)
        return result;
    ScanTrackList(FN, true);
    ListLock g(ListMutex());
    if (const TTrackListItem *e = FindItem(FN); e && !e->Tracks.isEmpty())
        result = e->Tracks.first().Filename;
    return result;
}

void TTrackList::GetNextTrackThrd(QObject *AReceiver, const QString &AFN, bool ARemoveFromList, bool ANoErrMsg)
{
    // Counted before the thread starts so WaitForSelections cannot miss it.
    ++FRunningThreads;
    // The QPointer turns null if the receiver is deleted meanwhile, so no notice goes to a dead
    // object.
    QPointer<QObject> receiver(AReceiver);
    std::thread([this, receiver, AFN, ARemoveFromList, ANoErrMsg] {
        orvanta::SetCurrentThreadName(QStringLiteral("SelectTL"));
        bool done = false;
        try {
            GetNextTrack(AFN, ARemoveFromList, ANoErrMsg);
            done = true;
        } catch (const std::exception &e) {
            // The waiting player falls back on its own time-out.
            qWarning("SelectTL: %s [%s]", e.what(), qPrintable(AFN));
        }
        if (done && receiver)
            orvanta::PostNotice(receiver.data(), TTrackListSelected{});
        --FRunningThreads;
    }).detach();
}

void TTrackList::AdvanceListCursor(TTrackListItem &AItem)
{
    if (AItem.Tracks.isEmpty()) {
        AItem.LastSelectedFN.clear();
        return;
    }
    const int i = indexOfTrackFile(AItem.Tracks, AItem.LastSelectedFN);
    AItem.LastAccess = StationNow();
    // Wraps around: with 3 tracks and the last at index 2, (2+1)%3 selects index 0. An unknown
    // last file gives -1+1, the first track.
    AItem.LastSelectedFN = AItem.Tracks[(i + 1) % AItem.Tracks.size()].Filename;
    AItem.IsTrackSelected = false;
}

void TTrackList::AdvanceSeries(const QString &FN)
{
    ListLock g(ListMutex());
    TTrackListItem *e = FindItem(FN);
    // Skipped while the item loads or its source lock is held, or while the lock map is busy, so a
    // running selection's state is not moved under it.
    if (e && !e->Loading && !InsideTLCS(FN))
        AdvanceListCursor(*e);
}

int TTrackList::GetPositionInList(const QString &FN)
{
    ListLock g(ListMutex());
    const TTrackListItem *e = FindItem(FN);
    return e ? std::max(0, indexOfTrackFile(e->Tracks, e->LastSelectedFN)) : 0;
}

bool TTrackList::SetPositionInList(const QString &FN, int APosition)
{
    if (APosition < 0)
        return false;
    ListLock g(ListMutex());
    TTrackListItem *e = FindItem(FN);
    if (!e || e->Loading || InsideTLCS(FN))
        return false;
    if (e->Tracks.isEmpty()) {
        e->LastSelectedFN.clear();
        return false;
    }
    // Positions wrap: with 5 tracks, position 7 selects index 2. IsTrackSelected makes the next
    // peek return this file.
    e->LastSelectedFN = e->Tracks[APosition % e->Tracks.size()].Filename;
    e->LastAccess = StationNow();
    e->IsTrackSelected = true;
    return true;
}

void TTrackList::PurgeTrackList(const QString &FN)
{
    ListLock g(ListMutex());
    const TTrackListItem *e = FindItem(FN);
    // Under the same guards as AdvanceSeries, so a running selection keeps its item.
    if (e && !e->Loading && !InsideTLCS(FN))
        RemoveItem(FN);
}

bool TTrackList::CheckTrack(TPlaylistEntry &AEntry, bool AIgnoreRepeat)
{
    // Tags are read only when TrackId is -1. When both title and artist are blank after reading,
    // they are taken from the file name instead.
    if (AEntry.TrackId == -1) {
        if (FReadTrackInfo)
            FReadTrackInfo(AEntry);
        if (orvanta::trimBlanks(AEntry.Title).isEmpty() && orvanta::trimBlanks(AEntry.Artist).isEmpty())
            SplitArtistTitle(AEntry.Filename, AEntry.Artist, AEntry.Title);
    }
    // Disabled tracks and tracks outside their yearly date range are refused even when repeat
    // rules are ignored.
    if (AEntry.DisableSong)
        return false;
    int month = 0, day = 0;
    stationMonthDay(month, day);
    if (!IsInYearlyDateRange(AEntry.StartDate, AEntry.EndDate, month, day))
        return false;
    const orvanta::TPlayedHistoryReader *history = FHistory ? FHistory : orvanta::PlayedHistoryReader();
    if (AIgnoreRepeat || !history)
        return true;
    const orvanta::TRepeatTrack candidate{AEntry.Artist, AEntry.Title, AEntry.Album, AEntry.Filename,
                                          AEntry.DateLastPlayed};
    history->BeginRead();
    // The guard calls EndRead on every exit from here, including an exception from the rule check.
    struct EndRead
    {
        const orvanta::TPlayedHistoryReader *h;
        ~EndRead() { h->EndRead(); }
    } endRead{history};
    return orvanta::PassesRepeatRules(candidate, *history, repeatSettings(), StationNow());
}

void TTrackList::CheckTrackRepeat(TTrackSelector *ASender, int AIndex, bool &AResult)
{
    auto *data = static_cast<TSelectorUserData *>(ASender->UserData);
    // Checks the working copy, so tags read here are written back with it.
    AResult = data->Owner->CheckTrack((*data->Tracks)[AIndex], data->IgnoreRepeat);
}

void TTrackList::StoreSelectorWarning(TTrackSelector *ASender, const QString &AMessage)
{
    static_cast<TSelectorUserData *>(ASender->UserData)->Warning = AMessage;
}

void TTrackList::CheckSelectionTerminate(TTrackSelector *, bool &ATerminate)
{
    // Any non-zero state stops the pick: a main-thread take waiting (1) or the final save (2).
    ATerminate = TrackListSelectState.load() != 0;
}

QString ResolveTrackListFile(TTrackListBase &ASource, const QString &FN)
{
    // Takes the file (Del true) with error reports, so each call advances the list.
    return IsTrackListItem(FN) ? ASource.GetNextTrack(FN, true, false) : FN;
}
