/*
 * Keeps the played-track history newest first in FList, guarded by the shared mutex FLock.
 * AddPlayedTrack, UpdateNewestTitle and Load take it exclusively, and the readers take it shared.
 * Save copies up to kFileEntries of the newest entries into a TPlayedTracksStorage and writes them
 * as component text. Load appends the file's entries in file order, skipping those older than
 * kKeepDays or more than a day ahead. Save and Load return an empty string on success, otherwise a
 * message.
 */
#include "broadcast/reports/played_tracks.h"

#include "broadcast/reports/played_storage.h"
#include "core/components/component_stream.h"
#include "core/settings/com_datafolder.h"

#include <QDir>
#include <QLocale>

#include <cmath>
#include <mutex>

namespace {

// Beyond this a time stamp cannot be a real start (a clock set back by a day or more, a damaged value).
constexpr double kFutureSlackDays = 1.0;

} // namespace

QString GetPlayedTracksFileName()
{
    return DataFolder + QStringLiteral("Temp/PlayedTracks4.dat");
}

// New entries go to the front; once the list exceeds kMaxEntries, the oldest kTrimCount at the
// back are dropped. Returns the running count of additions.
int TPlayedHistory::AddPlayedTrack(std::unique_ptr<TPlayedTrack> ATrack)
{
    {
        std::unique_lock lock(FLock);
        FList.push_front(std::move(ATrack));
        if (FList.size() > std::size_t(kMaxEntries))
            FList.erase(FList.end() - kTrimCount, FList.end());
    }
    return ++FAdditions;
}

void TPlayedHistory::UpdateNewestTitle(const TPlaylistItem *AItem, const QString &ATitle)
{
    std::unique_lock lock(FLock);
    // Changes only the newest entry, and only when it came from AItem; a null AItem or another
    // newest entry changes nothing.
    if (!FList.empty() && AItem && FList.front()->PlaylistItem == AItem)
        FList.front()->Title = ATitle;
}

int TPlayedHistory::Count()
{
    std::shared_lock lock(FLock);
    return int(FList.size());
}

QString TPlayedHistory::Save(const QString &AFileName)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    TPlayedTracksStorage storage;
    {
        std::shared_lock lock(FLock);
        // Entries go in list order, so the file is newest first as well.
        const std::size_t n = std::min<std::size_t>(FList.size(), kFileEntries);
        for (std::size_t i = 0; i < n; ++i) {
            const TPlayedTrack &t = *FList[i];
            TPlayedTrackColItem *item = storage.C->Add();
            item->Artist = t.T.Artist;
            item->Title = t.T.Title;
            item->Album = t.T.Album;
            item->CastTitle = t.Title;
            item->Filename = t.T.Filename;
            item->TitleSent = t.TitleSent;
            item->TS = t.TS.isValid() ? DateTimeFromQt(t.TS) : 0;
            item->Duration = t.T.Duration;
        }
    }
    const orvanta::TStreamResult r = SaveComponentToTextFile(&storage, AFileName);
    return r.ok() ? QString() : r.Error;
}

QString TPlayedHistory::Load(const QString &AFileName, TDateTime ANow)
{
    TPlayedTracksStorage storage;
    // A missing file is not an error and loads nothing.
    if (!QFileInfo::exists(AFileName))
        return {};
    const orvanta::TStreamResult r = LoadComponentFromTextFile(&storage, AFileName);
    if (!r.ok())
        return QStringLiteral("Played history \"%1\" cannot be read: %2").arg(AFileName, r.Error);
    int future = 0;
    {
        std::unique_lock lock(FLock);
        const int n = std::min(storage.C->Count(), kFileEntries);
        for (int i = 0; i < n; ++i) {
            const TPlayedTrackColItem *item = storage.C->Items(i);
            // With ANow 100.0, an item at 101.5 is 1.5 days ahead and counted as future, while one
            // at 100.9 is kept. Items older than kKeepDays are dropped without a note.
            if (ANow - item->TS > kKeepDays)
                continue;
            if (item->TS - ANow > kFutureSlackDays) {
                ++future;
                continue;
            }
            auto t = std::make_unique<TPlayedTrack>();
            t->T.Artist = item->Artist;
            t->T.Title = item->Title;
            t->T.Album = item->Album;
            t->T.Filename = item->Filename;
            t->T.Duration = item->Duration;
            t->Title = item->CastTitle;
            t->TitleSent = item->TitleSent;
            t->TS = DateTimeToQt(item->TS);
            FList.push_back(std::move(t));
        }
    }
    QStringList notes;
    if (!r.Warnings.isEmpty())
        notes << QStringLiteral("unreadable values skipped: %1").arg(r.Warnings.join(QLatin1String(", ")));
    if (future > 0)
        notes << QStringLiteral("%1 entries dated in the future skipped").arg(future);
    // Warnings and the future count are joined with "; ", and the result is empty when there is
    // neither.
    return notes.isEmpty() ? QString() : QStringLiteral("Played history \"%1\": %2").arg(AFileName, notes.join(QLatin1String("; ")));
}

QString TPlayedHistory::GetPlayedHistoryText(int ACount)
{
    std::shared_lock lock(FLock);
    QString out;
    // last is min(ACount, size - 1), so up to ACount + 1 entries are read: ACount 5 with 3 entries
    // gives last 2, and an empty list gives -1 and no lines.
    const int last = std::min(ACount, int(FList.size()) - 1);
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    for (int i = 0; i <= last; ++i) {
        const TPlayedTrack &t = *FList[std::size_t(i)];
        // Entries with a blank PlaylistTitle are skipped, but each line shows the cast title,
        // Title.
        if (t.PlaylistTitle.trimmed().isEmpty())
            continue;
        // An entry with no valid start prints "() " before its title.
        const QString time = t.TS.isValid() ? QLocale::system().toString(t.TS.time(), format) : QString();
        out += QStringLiteral("(%1) %2\r\n").arg(time, t.Title);
    }
    return out;
}

const TPlayedTrack *TPlayedHistory::GetLastPlayedTrack(bool AIncludeCurrent, bool APlaying) const
{
    // Takes no lock; GetLastPlayedTitle holds the shared lock around it. Skips the newest entry
    // when the current track is excluded while playing, and gives nullptr when the list is too
    // short.
    const std::size_t idx = !AIncludeCurrent && APlaying ? 1 : 0;
    return idx < FList.size() ? FList[idx].get() : nullptr;
}

QString TPlayedHistory::GetLastPlayedTitle(bool AIncludeCurrent, bool APlaying)
{
    std::shared_lock lock(FLock);
    const TPlayedTrack *t = GetLastPlayedTrack(AIncludeCurrent, APlaying);
    return t ? t->PlaylistTitle : QString();
}
